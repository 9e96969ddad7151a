// Feeds arbitrary bytes to the menu reader. Beyond not crashing, it checks that
// every slot comes back empty or at a real position of the catalogue found,
// that how the text is chunked does not change its lines, and that writing the
// result and reading it again gives the same choices.
#include "MenuLines.h"
#include "MenuScript.h"
#include "ReadRadioMenu.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<std::string, std::size_t>>;

Lines Split(std::string_view text, std::size_t chunkSize) {
    Lines lines;
    const auto collect = [&](const varnholt::MenuLine &line) {
        lines.emplace_back(line.head, line.length);
    };
    varnholt::MenuLineSplitter splitter;
    for (std::size_t at = 0; at < text.size(); at += chunkSize) {
        splitter.Feed(text.substr(at, chunkSize), collect);
    }
    splitter.Finish(collect);
    return lines;
}

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    const varnholt::MenuChoices choices = varnholt::ParseRadioMenu(text);
    const int catalogueSize = varnholt::CatalogueOf(choices.catalogue).Size();
    for (const int position : choices.positions) {
        Require(position >= 0 && position <= catalogueSize);
    }

    const std::size_t chunkSize = size == 0 ? 1 : 1 + data[0] % 17;
    Require(Split(text, chunkSize) == Split(text, size == 0 ? 1 : size));

    Require(varnholt::ParseRadioMenu(varnholt::RenderRadioMenu(choices)) == choices);
    return 0;
}
