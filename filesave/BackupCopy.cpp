/*
 * Keeps a copy of a file's bytes beside it before the file is replaced. KeepCopyIfNeeded asks the
 * caller's test first, then checks whether the backup already holds these bytes, and only then
 * writes one. The bytes go to a temporary name that is moved to the final one, so a failed write
 * leaves nothing under the backup's name.
 */
#include "BackupCopy.h"

#include "FileHandle.h"
#include "TemporaryName.h"
#include "WindowsErrorText.h"
#include "WriteNewFile.h"

#include <cerrno>
#include <random>
#include <system_error>

#include <windows.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

fs::path BackupPathOf(const fs::path &file) {
    fs::path backup = file;
    backup += ".bak";
    return backup;
}

bool HoldsExactly(const fs::path &path, std::string_view bytes) {
    OpenedFile opened = OpenRegularFile(path);
    if (opened.status != OpenedFile::Status::Opened) {
        return false;
    }
    std::string held;
    char buffer[64 * 1024];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, opened.file.get())) {
        held.append(buffer, count);
        // A backup longer than `bytes` cannot match, so a huge one is given up at most one buffer
        // past that length.
        if (held.size() > bytes.size()) {
            return false;
        }
    }
    return std::ferror(opened.file.get()) == 0 && held == bytes;
}

std::optional<Failure> WriteBackupCopy(const fs::path &backup, std::string_view bytes) {
    std::random_device seed;
    std::minstd_rand numbers(seed());
    fs::path temporaryPath;
    FileHandle file;
    // Only a taken name is worth another try. After 100 taken names errno is still EEXIST, which
    // the check below reports.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temporaryPath = TemporaryNameBeside(backup, numbers());
        file = CreateNewFile(temporaryPath);
        if (!file && errno != EEXIST) {
            return LastFailure();
        }
    }
    if (!file) {
        return LastFailure();
    }
    // Set up only now that the file is this call's own, so a stranger's file of that name is not
    // removed.
    RemoveUnlessKept temporary(temporaryPath);
    if (auto failure = WriteNewFile(std::move(file), bytes)) {
        return failure;
    }
    // Without MOVEFILE_REPLACE_EXISTING: an existing copy is never replaced.
    if (MoveFileExW(temporaryPath.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            errno = EEXIST; // in the same words as everywhere else
            return LastFailure();
        }
        return WindowsFailure(error);
    }
    temporary.Keep();
    return std::nullopt;
}

} // namespace

std::optional<CopyFailure> KeepCopyIfNeeded(const fs::path &file, std::string_view bytes,
                                            const NeedsCopyTest &needsCopy,
                                            std::optional<RemoveUnlessKept> &copy) {
    if (!needsCopy(bytes)) {
        return std::nullopt;
    }
    const fs::path path = BackupPathOf(file);
    // `copy` stays empty here, so the caller cannot remove a backup that an earlier save made.
    if (HoldsExactly(path, bytes)) {
        return std::nullopt;
    }
    if (auto failure = WriteBackupCopy(path, bytes)) {
        return CopyFailure{CopyFailure::Step::Copying, failure->reason, path, failure->code};
    }
    copy.emplace(path);
    return std::nullopt;
}

} // namespace varnholt
