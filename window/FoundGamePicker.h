#pragma once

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

} // namespace varnholt
