#include "WriteRadioMenu.h"

#include "BackupCopy.h"
#include "CreateNewDirectory.h"
#include "FollowLinks.h"
#include "GameFolder.h"
#include "MenuFormat.h"
#include "MenuScript.h"
#include "RemoveUnlessKept.h"
#include "ReplaceFile.h"
#include "ShownPath.h"
#include "TemporaryName.h"
#include "WhyFolderIsMissing.h"

#include <optional>
#include <string>
#include <system_error>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

SaveOutcome Failed(const std::string &reason,
                   ReplaceFailure::Left left = ReplaceFailure::Left::Unchanged) {
    std::string message =
        "Could not save " + menu_format::MenuFile().string() + ": " + reason + ".";
    switch (left) {
    case ReplaceFailure::Left::Unchanged:
        message += "\nThe radio menu was not changed.";
        break;
    case ReplaceFailure::Left::NewNotOnDisk:
        message += "\nThe new radio menu is in place but may not survive a power cut.";
        break;
    case ReplaceFailure::Left::Damaged:
        message += "\nThe radio menu may be damaged.";
        break;
    }
    return {SaveOutcome::Result::Failed, std::move(message)};
}

// On Windows the box also names the folder that lacks the game, since a
// shortcut's "Start in" or a command prompt decides it out of sight.
std::string NotGameFolderMessage([[maybe_unused]] const fs::path &gameFolder) {
    std::string message = "Error! Place this program in SoFII folder";
#ifdef _WIN32
    std::error_code error;
    const fs::path folder =
        gameFolder.empty() ? fs::current_path(error) : fs::absolute(gameFolder, error);
    if (!error) {
        const std::u8string name = folder.u8string();
        message.append("\n").append(menu_format::kGameExecutable).append(" is not in ");
        message.append(name.begin(), name.end()).append(".");
    }
#endif
    return message;
}

} // namespace

SaveOutcome WriteRadioMenu(const MenuChoices &choices, const fs::path &gameFolder) {
    if (!GameFolderPresent(gameFolder)) {
        return {SaveOutcome::Result::NotGameFolder, NotGameFolderMessage(gameFolder)};
    }

    auto directory = (gameFolder / menu_format::MenuDirectory()).native();
    CreateNewDirectory(directory);
    if (auto missing = WhyFolderIsMissing(gameFolder, menu_format::MenuDirectory())) {
        return Failed(*missing);
    }

    const LinkTarget menu = FollowLinks(gameFolder / menu_format::MenuFile(), gameFolder);
    if (menu.problem) {
        return Failed(*menu.problem);
    }
    // Refused before a copy is made, so that a refusal leaves nothing behind.
    if (auto refused = WhyNotReplaceable(menu.file)) {
        return Failed(*refused);
    }
    std::optional<RemoveUnlessKept> backup;
    if (auto failure = KeepCopyOfForeignMenu(menu.file, gameFolder, backup)) {
        return Failed(*failure);
    }
    if (auto failure = ReplaceFile(menu.file, RenderRadioMenu(choices))) {
        if (failure->left != ReplaceFailure::Left::Unchanged && backup) {
            backup->Keep(); // the copy is all that is left of the old menu
        }
        return Failed(failure->reason, failure->left);
    }
    RemoveLeftoverTemporaries(menu.file);

    std::string message = "Radio Menu is now changed";
    if (backup) {
        message +=
            "\nThe old menu was kept as " + ShownPath(backup->Path(), gameFolder).string() + ".";
        backup->Keep();
    }
    return {SaveOutcome::Result::Saved, std::move(message)};
}

} // namespace varnholt
