#include "windows/BackupCopy.h"

#include "CopyName.h"
#include "FileHandle.h"
#include "windows/TemporaryFile.h"
#include "windows/WindowsErrorText.h"
#include "windows/WriteNewFile.h"

#include <system_error>

#include <windows.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

bool HoldsExactly(const fs::path &path, std::string_view bytes) {
    OpenedFile opened = OpenRegularFile(path);
    if (opened.status != OpenedFile::Status::Opened) {
        return false;
    }
    std::string held;
    char buffer[64 * 1024];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, opened.file.get())) {
        held.append(buffer, count);
        if (held.size() > bytes.size()) {
            return false;
        }
    }
    return std::ferror(opened.file.get()) == 0 && held == bytes;
}

// Whether anything at all stands at `path`: a file, a folder or a link.
bool Taken(const fs::path &path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// Writes `bytes` to a new temporary file beside `file` and flushes it; then
// moves it to the first of the copies' names where nothing stands yet, never
// replacing anything. A name holding exactly these bytes counts as the copy.
// `kept` is then the copy's path, `made` whether it was made here.
std::optional<Failure> WriteBackupCopy(const fs::path &file, std::string_view bytes, fs::path &kept,
                                       bool &made) {
    kept = CopyNameBeside(file, 1); // named in a failure before any try
    fs::path temporaryPath;
    FileHandle handle = CreateTemporaryBeside(file, temporaryPath);
    if (!handle) {
        return LastFailure();
    }
    RemoveUnlessKept temporary(temporaryPath);
    if (auto failure = WriteNewFile(std::move(handle), bytes)) {
        return failure;
    }
    for (int number = 1; number <= kMostCopies; ++number) {
        kept = CopyNameBeside(file, number);
        // Without MOVEFILE_REPLACE_EXISTING: an existing copy is never replaced.
        if (MoveFileExW(temporaryPath.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
            temporary.Keep();
            made = true;
            return std::nullopt;
        }
        const DWORD error = GetLastError();
        if (!Taken(kept)) {
            return WindowsFailure(error);
        }
        if (HoldsExactly(kept, bytes)) {
            return std::nullopt;
        }
    }
    return Failure{kEveryCopyNameTaken};
}

} // namespace

std::optional<CopyFailure> KeepCopyIfNeeded(const fs::path &file, std::string_view bytes,
                                            const NeedsCopyTest &needsCopy,
                                            std::optional<RemoveUnlessKept> &copy, fs::path &kept) {
    if (!needsCopy(bytes)) {
        return std::nullopt;
    }
    bool made = false;
    if (auto failure = WriteBackupCopy(file, bytes, kept, made)) {
        return CopyFailure{CopyFailure::Step::Copying, failure->reason, kept, failure->code};
    }
    if (made) {
        copy.emplace(kept);
    }
    return std::nullopt;
}

} // namespace varnholt
