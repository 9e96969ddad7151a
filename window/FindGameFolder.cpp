#include "FindGameFolder.h"

#include "FoundGamePicker.h"
#include "RememberedGameFolder.h"
#include "ThisSystemsGamePlaces.h"

#include <utility>

namespace varnholt {

GameSearchApart StartFindingGame() {
    return GameSearchApart::Start(ThisSystemsGamePlaces(), RememberedGameFolder());
}

FoundGame FindGameFolder(GameSearchApart search, QWidget *parent) {
    FoundGame found;
    FoundApart apart = search.Wait();
    if (std::optional<std::filesystem::path> &remembered = apart.remembered) {
        if (apart.rememberedHoldsGame.value_or(false)) {
            found.folder = std::move(remembered);
            return found;
        }
        found.hints.gone = std::move(remembered);
        found.hints.goneAnswered = apart.rememberedHoldsGame.has_value();
    }
    GameSearchResult &result = apart.search;
    found.hints.places = std::move(result.roots);
    if (result.gameFolders.size() == 1) {
        found.folder = std::move(result.gameFolders.front());
        return found;
    }
    if (result.gameFolders.size() > 1) {
        FoundGameChoice choice =
            PickFoundGameFolder(OrderedForChoosing(result, found.hints.gone), parent);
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
    return FindGameFolder(StartFindingGame(), parent);
}

} // namespace varnholt
