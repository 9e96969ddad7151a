#pragma once

#include "GameSearchApart.h"

#include <filesystem>
#include <vector>

class QWidget;

namespace varnholt {

// What the player took from the list of game folders found.
struct FoundGameChoice {
    enum class Answer { Folder, OtherFolder, Cancel };

    Answer answer = Answer::Cancel;
    // The folder taken, for Answer::Folder.
    std::filesystem::path folder;
};

// Lists `folders` in their order with their full paths (elided in the middle
// where too long, whole in the tooltip), the first selected, for the player
// to take one (Enter takes the selection) or ask for another folder.
[[nodiscard]] FoundGameChoice PickFoundGameFolder(const std::vector<std::filesystem::path> &folders,
                                                  QWidget *parent = nullptr);

// The same while `search` goes on: says where it is still looking and adds
// each copy as it is found, below the player's choice; the player may take
// one, or ask for another folder, at any moment. Once the search is over, as
// when it is quick: none found answers OtherFolder, one found is taken,
// several stay listed.
[[nodiscard]] FoundGameChoice PickWhileSearching(GameSearchApart &search,
                                                 QWidget *parent = nullptr);

} // namespace varnholt
