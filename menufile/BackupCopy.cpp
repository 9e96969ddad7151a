/*
 * Decides whether the menu about to be replaced needs a copy, and makes one if so. The menu is
 * opened once, and that same handle serves first for classifying its content and then, rewound, as
 * the source of the copy. An absent, empty or recognised menu returns success with `copy` left
 * untouched, while a failed read or copy returns a message for the user.
 */
#include "BackupCopy.h"

#include "FileHandle.h"
#include "RecognisedLines.h"
#include "ShownPath.h"
#include "WriteNewFile.h"

#include <cstdio>
#include <system_error>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

// Appends to the whole name instead of replacing the extension: "ingame_radio.menu" becomes
// "ingame_radio.menu.bak".
fs::path BackupPathOf(const fs::path &file) {
    fs::path backup = file;
    backup += ".bak";
    return backup;
}

// Creates `backup` exclusively, so that an existing file or link of that name
// fails with "File exists", and fills it from `source`.
std::optional<std::string> WriteBackupCopy(const fs::path &backup, const fs::path &original,
                                           std::FILE *source) {
    FileHandle file = CreateNewFile(backup);
    if (!file) {
        return LastErrorText();
    }
    // Set up only after the creation succeeded, so that a backup which already existed is not
    // removed when creating it fails. From here on, a failed copy takes its partial file away
    // again.
    RemoveUnlessKept created(backup);
    if (auto failure = CopyIntoNewFile(std::move(file), source, original)) {
        return failure;
    }
    created.Keep();
    return std::nullopt;
}

enum class OldMenu { Empty, Recognised, Foreign };

// Reads `file` until it shows a line that the reader acts on. On failure,
// returns the reason in the operating system's words.
std::optional<std::string> Classify(std::FILE *file, OldMenu &kind) {
    RecognisedLineFinder finder;
    char buffer[64 * 1024];
    bool empty = true;
    while (!finder.Found()) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
        if (count == 0) {
            break;
        }
        empty = false;
        finder.Feed(std::string_view(buffer, count));
    }
    // A count of zero ends the loop both at the end of the file and on a read error; without this
    // test an unreadable menu could pass for an empty one.
    if (std::ferror(file) != 0) {
        return LastErrorText();
    }
    // Finish is asked only when nothing was found so far, as the last line may lack a line end and
    // still be one that counts.
    kind = empty                               ? OldMenu::Empty
           : finder.Found() || finder.Finish() ? OldMenu::Recognised
                                               : OldMenu::Foreign;
    return std::nullopt;
}

} // namespace

std::optional<std::string> KeepCopyOfForeignMenu(const fs::path &menu, const fs::path &gameFolder,
                                                 std::optional<RemoveUnlessKept> &copy) {
    const auto unreadable = [](const std::string &reason) {
        return "the current menu could not be read to see whether to keep a copy (" + reason + ")";
    };
    OpenedFile opened = OpenRegularFile(menu);
    if (opened.status == OpenedFile::Status::Absent) {
        return std::nullopt;
    }
    if (opened.status == OpenedFile::Status::Failed) {
        return unreadable(LastErrorText());
    }
    FileHandle file = std::move(opened.file);
    OldMenu kind = OldMenu::Empty;
    if (auto failure = Classify(file.get(), kind)) {
        return unreadable(*failure);
    }
    if (kind != OldMenu::Foreign) {
        return std::nullopt;
    }
    // Classifying has already consumed part or all of the file, and the copy has to start at its
    // first byte.
    std::rewind(file.get());
    const fs::path path = BackupPathOf(menu);
    if (auto failure = WriteBackupCopy(path, menu, file.get())) {
        return "the current menu was not written by this program, and it could not be kept as " +
               ShownPath(path, gameFolder).string() + " (" + *failure + ")";
    }
    // Hands the removal duty to the caller, who must keep the copy once it is to stay.
    copy.emplace(path);
    return std::nullopt;
}

} // namespace varnholt
