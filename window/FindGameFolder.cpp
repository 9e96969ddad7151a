/*
 * Settles the game folder step by step: the search gets a short head start and is shown if it is
 * still running, then come the remembered folder, a single copy found, the player's pick among
 * several and last the folder chooser. The first step to give a folder, or a cancel, ends it.
 */
#include "FindGameFolder.h"

#include "FoundGamePicker.h"
#include "RememberedGameFolder.h"
#include "ThisSystemsGamePlaces.h"
#include "Waits.h"

#include <chrono>
#include <optional>
#include <utility>

namespace varnholt {

GameSearchApart StartFindingGame() {
    return GameSearchApart::Start(ThisSystemsGamePlaces(), RememberedGameFolder());
}

FoundGame FindGameFolder(GameSearchApart search, QWidget *parent) {
    FoundGame found;
    std::optional<FoundGameChoice> choice;
    // A search that takes longer is shown as it goes on.
    (void)search.Follow(std::chrono::steady_clock::now() + kShowSearchAfter);
    if (!search.Settled()) {
        choice = PickWhileSearching(search, parent);
    }
    const FoundApart &apart = search.Found();
    if (apart.remembered) {
        // A remembered folder that holds the game wins even over a pick made during the search.
        if (apart.rememberedHoldsGame.value_or(false)) {
            found.folder = apart.remembered;
            return found;
        }
        found.hints.gone = apart.remembered;
        // False means the look gave no answer, not that the game was missing.
        found.hints.goneAnswered = apart.rememberedHoldsGame.has_value();
    }
    const GameSearchResult &result = apart.search;
    found.hints.places = result.roots;
    if (!choice && result.gameFolders.size() == 1) {
        found.folder = result.gameFolders.front();
        return found;
    }
    if (!choice && result.gameFolders.size() > 1) {
        choice = PickFoundGameFolder(OrderedForChoosing(result, found.hints.gone), parent);
    }
    if (choice && choice->answer == FoundGameChoice::Answer::Folder) {
        found.folder = std::move(choice->folder);
        return found;
    }
    if (choice && choice->answer == FoundGameChoice::Answer::Cancel) {
        return found;
    }
    // Also reached when the picker's answer is neither Folder nor Cancel.
    found.folder = ChooseGameFolder(parent, found.hints);
    return found;
}

FoundGame FindGameFolder(QWidget *parent) {
    return FindGameFolder(StartFindingGame(), parent);
}

} // namespace varnholt
