#include "WriteRadioMenu.h"

#include "ForeignMenu.h"
#include "FullPath.h"
#include "GameFolder.h"
#include "MenuFormat.h"
#include "MenuScript.h"
#ifdef _WIN32
#include "CreateNewDirectory.h"
#include "ProtectedFolder.h"
#include "windows/MakeFolderBelow.h"
#endif
#include "ReadRadioMenu.h"
#include "ReplaceFileBelow.h"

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
    case ReplaceFailure::Left::NotReadBack:
        message += "\nThe new radio menu is in place, but it could not be read back to see that no "
                   "other program wrote it meanwhile.";
        break;
    }
    return {SaveOutcome::Result::Failed, std::move(message), std::nullopt};
}

std::string CopyFailureReason(const CopyFailure &failure) {
    const std::string reason = SaveFailureReason(failure.code, failure.reason);
    switch (failure.step) {
    case CopyFailure::Step::Reading:
        // A menu another program holds is all the player need know: no copy
        // was asked for, and closing that program is what helps.
        if (failure.code == FailureCode::InUse) {
            return reason;
        }
        return "the current menu could not be read to see whether to keep a copy (" + reason + ")";
    case CopyFailure::Step::Copying:
        break;
    }
    return "the current menu was not written by this program, and it could not be kept as " +
           failure.copy.string() + " (" + reason + ")";
}

} // namespace

// On Windows the box also names the folder that lacks the game, since a
// shortcut's "Start in" or a command prompt decides it out of sight.
std::string NotGameFolderMessage([[maybe_unused]] const fs::path &gameFolder) {
    std::string message = "Error! Place this program in SoFII folder";
#ifdef _WIN32
    std::error_code error;
    const fs::path folder = FullPath(gameFolder, error);
    // If the full path cannot be worked out, the player gets the first line alone.
    if (!error) {
        const std::u8string name = folder.u8string();
        message.append("\n").append(menu_format::kGameExecutable).append(" is not in ");
        // Appended through iterators because a u8string does not convert to std::string.
        message.append(name.begin(), name.end()).append(".");
    }
#endif
    return message;
}

std::string SaveFailureReason(FailureCode code, const std::string &reason) {
#ifdef _WIN32
    // On Windows the holder is a program the player runs, most often the game
    // itself; the read-only mark is cleared where Explorer shows it.
    if (code == FailureCode::InUse) {
        return reason + "; close the program holding it (such as the game) and press OK again";
    }
    if (code == FailureCode::ReadOnly) {
        return reason +
               "; clear \"Read-only\" in its Properties (right-click it in File Explorer) and "
               "press OK again";
    }
#else
    if (code == FailureCode::InUse) {
        return reason + "; close it and press OK again";
    }
#endif
    return reason;
}

SaveOutcome WriteRadioMenu(const MenuChoices &choices, const fs::path &gameFolder,
                           const std::optional<FileState> &expected) {
    if (!GameFolderPresent(gameFolder)) {
        return {SaveOutcome::Result::NotGameFolder, NotGameFolderMessage(gameFolder), std::nullopt};
    }

#ifdef _WIN32
    // Each level is made below the game folder, where links are not followed.
    // On POSIX the save's own walk down to the menu makes the levels that are
    // missing, through the folders it holds open: made by path, each level
    // would be looked up again from the game folder, and a folder made
    // through someone else's link on the way would go wherever it leads.
    auto directory = menu_format::MenuDirectory().native();
    CreateNewDirectory(directory, [&gameFolder](const fs::path &level) {
        static_cast<void>(MakeFolderBelow(gameFolder, level));
    });
#endif
    const ReplaceOutcome replaced =
        ReplaceFileBelow(gameFolder, menu_format::MenuFile(), RenderRadioMenu(choices),
                         ReplacePolicy{.keepCopyFirst = IsForeignMenu,
                                       .leftoverNeedsCopy = IsForeignLeftover,
                                       .largestFile = menu_format::kLargestMenu,
                                       .expected = expected});
    if (replaced.changed) {
        return {SaveOutcome::Result::MenuChanged,
                "Did not save " + menu_format::MenuFile().string() +
                    ": it was changed since it was read.\nThe radio menu was not changed.",
                replaced.changed};
    }
    if (replaced.tooLarge) {
        return Failed(std::string(menu_format::kTooLarge));
    }
    if (replaced.copyFailure) {
        return Failed(CopyFailureReason(*replaced.copyFailure));
    }
    std::string keptAs = replaced.keptCopy.empty()
                             ? std::string()
                             : "\nThe old menu was kept as " + replaced.keptCopy.string() + ".";
    for (const fs::path &leftover : replaced.keptLeftovers) {
        keptAs += "\n" + std::string(menu_format::kLeftoverKeptAs) + leftover.string() + ".";
    }
    if (replaced.changedWhileSaving) {
        return {SaveOutcome::Result::ChangedWhileSaving,
                "Did not save " + menu_format::MenuFile().string() +
                    ": it was changed by another program while saving.\nThe radio menu holds "
                    "what that program wrote, or parts of both where they wrote at the same "
                    "moment." +
                    keptAs,
                std::nullopt};
    }
    if (replaced.failure) {
        SaveOutcome failed =
            Failed(SaveFailureReason(replaced.failure->code, replaced.failure->reason),
                   replaced.failure->left);
        failed.message += keptAs;
        failed.menu = replaced.placed;
#ifdef _WIN32
        if (RefusedInProtectedFolder(gameFolder, replaced.failure->code)) {
            failed.message.append("\n").append(ProtectedFolderAdvice(gameFolder));
        }
#endif
        return failed;
    }

    std::string message = "Radio Menu is now changed";
    message += keptAs;
    for (const std::string &lost : replaced.notKept) {
        message += "\nThe old menu's " + lost + " could not be kept.";
    }
    if (replaced.journalDropped) {
        message += "\nAn earlier save" + std::string(menu_format::kJournalDropped);
    }
    return {SaveOutcome::Result::Saved, std::move(message), replaced.placed};
}

} // namespace varnholt
