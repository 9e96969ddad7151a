#include "ReadRadioMenu.h"

#include "FileInUse.h"
#include "ForeignMenu.h"
#include "MenuFormat.h"
#include "MenuLines.h"
#include "MenuScript.h"
#include "ReadFileBelow.h"
#include "RecognisedLines.h"

#include <array>
#include <optional>
#include <string>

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
        // Command lines beyond the last slot are counted but not stored, which keeps the index
        // within m_ids.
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
            // A slot without a command line, with one that is not whole, or with an id the
            // catalogue does not know ends at position 0.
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
        // A line that is only the prefix has no last character to drop, and the subtraction below
        // would wrap around. With ab" after the prefix, the length is idStart + 3 and the id is
        // the two characters ab.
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

std::string ReadFailureReason(FailureCode code, const std::string &reason) {
    if (code == FailureCode::InUse) {
        return std::string(kInUseByAnotherProgram) + "; close it and start Varnholt again";
    }
    return reason;
}

MenuChoices ParseRadioMenu(std::string_view bytes) {
    ChoicesCollector collector;
    MenuLineSplitter lines;
    lines.Feed(bytes, collector);
    // Must come before Choices, since Finish can still hand a line to the collector.
    lines.Finish(collector);
    return collector.Choices();
}

namespace {

// What the start must say of the menu as it was read.
LoadedMenu LoadedFrom(const ReadOutcome &read) {
    const std::string name = menu_format::MenuFile().string();
    const auto unreadable = [&name, &read](const std::string &reason) {
        return LoadedMenu{{},
                          "Could not read " + name + ": " + reason +
                              ".\nThe lists start without choices.",
                          read.State()};
    };
    switch (read.status) {
    case ReadOutcome::Status::Absent:
        return {};
    case ReadOutcome::Status::TooLarge:
        return unreadable(std::string(menu_format::kTooLarge));
    case ReadOutcome::Status::Failed:
        return unreadable(ReadFailureReason(read.code, read.reason));
    case ReadOutcome::Status::Read:
        break;
    }
    LoadedMenu loaded{ParseRadioMenu(read.bytes), std::nullopt, read.State()};
    if (read.restored) {
        loaded.problem = "A save of " + name +
                         " was cut short and left it damaged, so the menu it replaced was put "
                         "back.";
    }
    if (read.journalDropped) {
        loaded.problem = "A save of " + name + std::string(menu_format::kJournalDropped);
    }
    return loaded;
}

} // namespace

LoadedMenu ReadRadioMenu(const std::filesystem::path &gameFolder) {
    const ReadOutcome read = ReadFileBelow(gameFolder, menu_format::MenuFile(),
                                           menu_format::kLargestMenu, IsForeignLeftover);
    LoadedMenu loaded = LoadedFrom(read);
    for (const std::filesystem::path &copy : read.keptLeftovers) {
        std::string told = std::string(menu_format::kLeftoverKeptAs) + copy.string() + ".";
        loaded.problem = loaded.problem ? *loaded.problem + "\n" + told : told;
    }
    return loaded;
}

} // namespace varnholt
