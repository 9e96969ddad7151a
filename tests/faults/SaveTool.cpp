// The real save and the real start-up read, one per process, for tests and
// measurements that kill or race them from outside:
//   varnholt_save_tool save GAME_FOLDER VARIANT [COUNT]  saves COUNT times (1)
//   varnholt_save_tool start GAME_FOLDER                 what the window does first
//   varnholt_save_tool print VARIANT                     the menu VARIANT saves
// A save prints nothing when it succeeds; anything else goes to standard error
// and the status is 1. Variants differ in catalogue and in length, so that a
// shorter menu over a longer one shows a torn write.
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string_view>

namespace {

using namespace varnholt;

bool ParseNumber(std::string_view text, int &number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() && number >= 0;
}

MenuChoices ChoicesFor(int variant) {
    MenuChoices choices;
    choices.catalogue = variant % 2 == 0 ? CatalogueKind::Default : CatalogueKind::VoiceManager;
    choices.transparent = variant % 3 != 0;
    const int size = CatalogueOf(choices.catalogue).Size();
    // Odd variants fill every slot, even ones every other: the lengths differ.
    for (int slot = 0; slot < KeySlot::kCount; ++slot) {
        if (variant % 2 == 1 || slot % 2 == 0) {
            choices.positions[static_cast<std::size_t>(slot)] = (variant * 7 + slot * 3) % size + 1;
        }
    }
    return choices;
}

int Save(const char *gameFolder, int variant, int count) {
    const MenuChoices choices = ChoicesFor(variant);
    int failures = 0;
    for (int round = 0; round < count; ++round) {
        const SaveOutcome outcome = WriteRadioMenu(choices, gameFolder);
        if (outcome.result != SaveOutcome::Result::Saved) {
            std::cerr << outcome.message << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int Start(const char *gameFolder) {
    const LoadedMenu loaded = ReadRadioMenu(gameFolder);
    if (loaded.problem) {
        std::cerr << *loaded.problem << '\n';
    }
    return 0;
}

int Print(int variant) {
    const std::string bytes = RenderRadioMenu(ChoicesFor(variant));
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}

int Usage() {
    std::cerr << "usage: varnholt_save_tool save GAME_FOLDER VARIANT [COUNT]\n"
                 "       varnholt_save_tool start GAME_FOLDER\n"
                 "       varnholt_save_tool print VARIANT\n";
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    int variant = 0;
    int count = 1;
    if (command == "save" && (argc == 4 || argc == 5) && ParseNumber(argv[3], variant) &&
        (argc == 4 || ParseNumber(argv[4], count))) {
        return Save(argv[2], variant, count);
    }
    if (command == "start" && argc == 3) {
        return Start(argv[2]);
    }
    if (command == "print" && argc == 3 && ParseNumber(argv[2], variant)) {
        return Print(variant);
    }
    return Usage();
}
