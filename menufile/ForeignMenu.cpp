#include "ForeignMenu.h"

#include "MenuScript.h"
#include "ReadRadioMenu.h"

#include <algorithm>
#include <cstddef>

namespace varnholt {

namespace {

// The unit in which the kernel copies a write into a file, and so the
// granularity at which a killed write stops.
constexpr std::size_t kPage = 4096;

std::size_t CommonStart(std::string_view a, std::string_view b) {
    const std::size_t length = std::min(a.size(), b.size());
    return static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(length), b.begin()).first -
        a.begin());
}

// Whether `bytes` are the start of a menu this program writes for some
// choices. A key's lines come after every earlier key's and decide nothing
// before them, so each key's command is settled in turn as the one whose menu
// agrees with `bytes` the longest.
bool StartsAMenuOfOurs(std::string_view bytes) {
    for (const CatalogueKind kind : {CatalogueKind::Default, CatalogueKind::VoiceManager}) {
        for (const bool transparent : {true, false}) {
            MenuChoices choices{kind, {}, transparent};
            const int commands = CatalogueOf(kind).Size();
            for (int &position : choices.positions) {
                int best = 0;
                std::size_t longest = 0;
                for (position = 0; position <= commands; ++position) {
                    const std::size_t agreed = CommonStart(RenderRadioMenu(choices), bytes);
                    if (agreed == bytes.size()) {
                        return true;
                    }
                    if (agreed > longest) {
                        longest = agreed;
                        best = position;
                    }
                }
                position = best;
            }
        }
    }
    return false;
}

} // namespace

bool IsForeignMenu(std::string_view bytes) {
    if (bytes.empty()) {
        return false;
    }
    // The reader does not restore the panel, so both forms are tried.
    MenuChoices choices = ParseRadioMenu(bytes);
    for (const bool transparent : {true, false}) {
        choices.transparent = transparent;
        if (RenderRadioMenu(choices) == bytes) {
            return false;
        }
    }
    return true;
}

bool IsForeignLeftover(std::string_view bytes) {
    return IsForeignMenu(bytes) && (bytes.size() % kPage != 0 || !StartsAMenuOfOurs(bytes));
}

} // namespace varnholt
