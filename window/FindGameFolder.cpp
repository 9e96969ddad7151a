#include "FindGameFolder.h"

#include "FoundGamePicker.h"
#include "GameSearch.h"
#include "HoldsGameWithin.h"
#include "RememberedGameFolder.h"
#include "ThisSystemsGamePlaces.h"

#include <utility>

namespace varnholt {

FoundGame FindGameFolder(const GamePlaces &places, QWidget *parent) {
    FoundGame found;
    if (std::optional<std::filesystem::path> remembered = RememberedGameFolder()) {
        // The same time as the search gives each place.
        const std::optional<bool> holdsGame = HoldsGameWithin(*remembered, kRootTimeBudget);
        if (holdsGame.value_or(false)) {
            found.folder = std::move(remembered);
            return found;
        }
        found.hints.gone = std::move(remembered);
        found.hints.goneAnswered = holdsGame.has_value();
    }
    GameSearchResult search = SearchForGame(places);
    found.hints.places = std::move(search.roots);
    if (search.gameFolders.size() == 1) {
        found.folder = std::move(search.gameFolders.front());
        return found;
    }
    if (search.gameFolders.size() > 1) {
        FoundGameChoice choice = PickFoundGameFolder(search.gameFolders, parent);
        if (choice.answer == FoundGameChoice::Answer::Folder) {
            found.folder = std::move(choice.folder);
            return found;
        }
        if (choice.answer == FoundGameChoice::Answer::Cancel) {
            return found;
        }
    }
    found.folder = ChooseGameFolder(parent, found.hints);
    return found;
}

FoundGame FindGameFolder(QWidget *parent) {
    return FindGameFolder(ThisSystemsGamePlaces(), parent);
}

} // namespace varnholt
