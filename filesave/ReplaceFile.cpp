#include "ReplaceFile.h"

#include "FileHandle.h"
#include "MoveIntoPlace.h"
#include "RemoveUnlessKept.h"
#include "TemporaryName.h"
#include "WriteNewFile.h"

#include <cerrno>
#include <random>
#include <system_error>

#ifndef _WIN32
#include "FolderFlush.h"
#include "InPlaceSave.h"

#include <fcntl.h>
#include <unistd.h>
#endif

namespace varnholt {

namespace {

namespace fs = std::filesystem;

constexpr fs::perms kAnyWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Creates a new temporary file beside `target`; never reuses an existing one.
FileHandle CreateTemporaryBeside(const fs::path &target, fs::path &created) {
    std::random_device seed;
    std::minstd_rand numbers(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = TemporaryNameBeside(target, numbers());
        if (FileHandle file = CreateNewFile(candidate)) {
            created = std::move(candidate);
            return file;
        }
        // Only a taken name is worth another try; a different error would probably meet the next
        // name too.
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

// Root may write anything, so a file without any write bit counts as read-only
// for everyone: replacing it would undo a player's explicit protection.
// Otherwise the system says whether this process may write it, and why not: a
// read-only file system is not a read-only file.
std::optional<std::string> WhyNotWritable([[maybe_unused]] const fs::path &target,
                                          fs::perms permissions) {
    if ((permissions & kAnyWrite) == fs::perms::none) {
        return "the file is read-only";
    }
#ifndef _WIN32 // Windows' read-only attribute shows as missing write bits
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return LastErrorText();
    }
#endif
    return std::nullopt;
}

ReplaceFailure Unchanged(std::string reason) {
    return {std::move(reason), ReplaceFailure::Left::Unchanged};
}

} // namespace

std::optional<std::string> WhyNotReplaceable(const fs::path &target) {
    std::error_code error;
    const fs::file_status old = fs::status(target, error);
    if (!fs::exists(old)) {
        return std::nullopt;
    }
    if (fs::is_directory(old)) {
        return "a folder of that name is in the way";
    }
    if (!fs::is_regular_file(old)) {
        return "it is not a regular file";
    }
    return WhyNotWritable(target, old.permissions());
}

std::optional<ReplaceFailure> ReplaceFile(const fs::path &target, std::string_view bytes) {
    if (auto reason = WhyNotReplaceable(target)) {
        return Unchanged(std::move(*reason));
    }
    std::error_code error;
    const bool replacing = fs::exists(target, error);

    fs::path temporaryPath;
    FileHandle file = CreateTemporaryBeside(target, temporaryPath);
    if (!file) {
#ifndef _WIN32
        // The folder takes no new file, yet the file itself may be written.
        if (replacing && (errno == EACCES || errno == EPERM)) {
            return SaveInPlace(target, bytes);
        }
#endif
        return Unchanged(LastErrorText());
    }
    RemoveUnlessKept temporary(temporaryPath);
    if (auto failure = WriteNewFile(std::move(file), bytes, replacing ? target : fs::path())) {
        return Unchanged(std::move(*failure));
    }
    if (auto failure = MoveIntoPlace(temporary.Path(), target)) {
        return Unchanged(std::move(*failure));
    }
    temporary.Keep();
#ifndef _WIN32
    if (auto failure = FlushFolder(target.parent_path())) {
        return ReplaceFailure{std::move(*failure), ReplaceFailure::Left::NewNotOnDisk};
    }
#endif
    return std::nullopt;
}

} // namespace varnholt
