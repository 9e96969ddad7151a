#include "FindGameFolder.h"

#include "FoundGamePicker.h"
#include "GameFolder.h"
#include "GameSearch.h"
#include "RememberedGameFolder.h"
#include "ThisSystemsGamePlaces.h"

namespace varnholt {

FoundGame FindGameFolder(const GamePlaces &places, QWidget *parent) {
    FoundGame found;
    if (std::optional<std::filesystem::path> remembered = RememberedGameFolder()) {
        if (GameFolderPresent(*remembered)) {
            found.folder = std::move(remembered);
            return found;
        }
        found.hints.gone = std::move(remembered);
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
