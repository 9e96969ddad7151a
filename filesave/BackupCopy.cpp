#include "BackupCopy.h"

#include "FileHandle.h"
#include "WriteNewFile.h"

#include <cstdio>
#include <system_error>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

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
    RemoveUnlessKept created(backup);
    if (auto failure = CopyIntoNewFile(std::move(file), source, original)) {
        return failure;
    }
    created.Keep();
    return std::nullopt;
}

// Reads what is left of `file`. On failure, returns the reason in the
// operating system's words.
std::optional<std::string> ReadRest(std::FILE *file, std::string &bytes) {
    char buffer[64 * 1024];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file)) {
        bytes.append(buffer, count);
    }
    if (std::ferror(file) != 0) {
        return LastErrorText();
    }
    return std::nullopt;
}

} // namespace

std::optional<CopyFailure> KeepCopyIfNeeded(const fs::path &file, const NeedsCopyTest &needsCopy,
                                            std::optional<RemoveUnlessKept> &copy) {
    const auto unreadable = [](const std::string &reason) {
        return CopyFailure{CopyFailure::Step::Reading, reason, {}};
    };
    OpenedFile opened = OpenRegularFile(file);
    if (opened.status == OpenedFile::Status::Absent) {
        return std::nullopt;
    }
    if (opened.status == OpenedFile::Status::Failed) {
        return unreadable(LastErrorText());
    }
    FileHandle source = std::move(opened.file);
    std::string bytes;
    if (auto failure = ReadRest(source.get(), bytes)) {
        return unreadable(*failure);
    }
    if (!needsCopy(bytes)) {
        return std::nullopt;
    }
    std::rewind(source.get());
    const fs::path path = BackupPathOf(file);
    if (auto failure = WriteBackupCopy(path, file, source.get())) {
        return CopyFailure{CopyFailure::Step::Copying, *failure, path};
    }
    copy.emplace(path);
    return std::nullopt;
}

} // namespace varnholt
