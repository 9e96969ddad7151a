#include "ReadRadioMenu.h"

#include "FileHandle.h"
#include "GameFolder.h"
#include "MenuFormat.h"
#include "MenuLines.h"
#include "RecognisedLines.h"

#include <memory>
#include <utility>

namespace varnholt {

namespace {

// Collects what the choices depend on in one pass: whether any line is the
// voice manager marker, and the ids of the first ten command lines. Which
// catalogue they are looked up in is only known at the end.
class ChoicesCollector {
public:
    void operator()(const MenuLine &line) {
        if (IsVoiceManagerMarker(line)) {
            m_voiceManager = true;
        }
        if (!IsCommandLine(line)) {
            return;
        }
        if (m_commandCount < KeySlot::kCount) {
            m_ids[m_commandCount] = CommandId(line);
        }
        ++m_commandCount;
    }

    [[nodiscard]] MenuChoices Choices() const {
        MenuChoices choices;
        choices.catalogue = m_voiceManager ? CatalogueKind::VoiceManager : CatalogueKind::Default;
        const VoiceCatalogue &catalogue = CatalogueOf(choices.catalogue);
        for (std::size_t slot = 0; slot < KeySlot::kCount; ++slot) {
            choices.positions[slot] =
                m_ids[slot] ? catalogue.PositionOf(*m_ids[slot]).value_or(0) : 0;
        }
        return choices;
    }

private:
    // Everything after the prefix but the last character, which a saved file
    // closes with a quote. Nothing else is trimmed.
    static std::optional<std::string> CommandId(const MenuLine &line) {
        if (!line.IsWhole()) {
            return std::nullopt; // longer than any command id
        }
        const std::size_t idStart = menu_format::kCommandLinePrefix.size();
        if (line.length <= idStart) {
            return std::string();
        }
        return std::string(line.head.substr(idStart, line.length - idStart - 1));
    }

    bool m_voiceManager = false;
    std::size_t m_commandCount = 0;
    std::array<std::optional<std::string>, KeySlot::kCount> m_ids;
};

} // namespace

MenuChoices ParseRadioMenu(std::string_view bytes) {
    ChoicesCollector collector;
    MenuLineSplitter lines;
    lines.Feed(bytes, collector);
    lines.Finish(collector);
    return collector.Choices();
}

LoadedMenu ReadRadioMenu(const std::filesystem::path &gameFolder) {
    const std::filesystem::path path = gameFolder / menu_format::MenuFile();
    // Checked by path as well, so that a device of that name is never opened:
    // opening some has effects of their own.
    if (!IsPlainFile(path)) {
        return {};
    }
    const auto unreadable = [] {
        return LoadedMenu{{},
                          "Could not read " + menu_format::MenuFile().string() + ": " +
                              LastErrorText() + ".\nThe lists start without choices."};
    };

    OpenedFile opened = OpenRegularFile(path);
    if (opened.status == OpenedFile::Status::Absent) {
        return {};
    }
    if (opened.status == OpenedFile::Status::Failed) {
        return unreadable();
    }
    const FileHandle file = std::move(opened.file);
    // Unbuffered, so that reads go straight into our own buffer.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    constexpr std::size_t kBufferSize = 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    ChoicesCollector collector;
    MenuLineSplitter lines;
    while (const std::size_t count = std::fread(buffer.get(), 1, kBufferSize, file.get())) {
        lines.Feed(std::string_view(buffer.get(), count), collector);
    }
    if (std::ferror(file.get()) != 0) {
        return unreadable();
    }
    lines.Finish(collector);
    return {collector.Choices(), std::nullopt};
}

} // namespace varnholt
