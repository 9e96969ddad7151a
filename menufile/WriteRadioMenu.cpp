#include "WriteRadioMenu.h"

#include "CreateNewDirectory.h"
#include "GameFolder.h"
#include "MenuFormat.h"
#include "MenuScript.h"
#include "ReplaceFile.h"

namespace varnholt {

SaveOutcome WriteRadioMenu(const MenuChoices &choices, const std::filesystem::path &gameFolder) {
    if (!GameFolderPresent(gameFolder)) {
        return {SaveOutcome::Result::NotGameFolder, "Error! Place this program in SoFII folder"};
    }

    auto directory = (gameFolder / menu_format::MenuDirectory()).native();
    CreateNewDirectory(directory);

    if (const auto failure =
            ReplaceFile(gameFolder / menu_format::MenuFile(), RenderRadioMenu(choices))) {
        return {SaveOutcome::Result::Failed, "Could not save " + menu_format::MenuFile().string() +
                                                 ": " + *failure +
                                                 ".\nThe radio menu was not changed."};
    }
    return {SaveOutcome::Result::Saved, "Radio Menu is now changed"};
}

} // namespace varnholt
