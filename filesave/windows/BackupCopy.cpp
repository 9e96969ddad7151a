#include "windows/BackupCopy.h"

#include "CopyName.h"
#include "FileHandle.h"
#include "KeepCopy.h"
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

// A flushed temporary file holding the copy, moved to each name in turn until
// one is free: without MOVEFILE_REPLACE_EXISTING, a move never replaces
// anything.
class MovedCopies final : public CopyPlaces {
public:
    MovedCopies(const fs::path &temporary, std::string_view bytes)
        : m_temporary(temporary)
        , m_bytes(bytes) {}

    CopyPut PutAt(const fs::path &name) override {
        if (MoveFileExW(m_temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
            return {CopyPut::Result::Made, {}};
        }
        const DWORD error = GetLastError();
        if (!Taken(name)) {
            return {CopyPut::Result::Failed, WindowsFailure(error)};
        }
        return {CopyPut::Result::Taken, {}};
    }

    bool HoldsTheCopy(const fs::path &name) override { return HoldsExactly(name, m_bytes); }

private:
    const fs::path &m_temporary;
    std::string_view m_bytes;
};

// Writes `bytes` to a new temporary file beside `file` and flushes it; then
// keeps it as the copy (KeepCopyBeside).
KeptCopy WriteBackupCopy(const fs::path &file, std::string_view bytes) {
    KeptCopy copy{CopyNameBeside(file, 1), false, std::nullopt};
    NewTemporaryFile created = CreateTemporaryFile(file);
    if (!created.file) {
        copy.failure = std::move(created.failure);
        return copy;
    }
    TemporaryFile &temporary = *created.file;
    if (auto failure = WriteNewFile(std::move(created.writer), bytes)) {
        copy.failure = std::move(failure);
        return copy;
    }
    MovedCopies places(temporary.Path(), bytes);
    copy = KeepCopyBeside(file, places);
    if (copy.made) {
        temporary.Placed();
    }
    return copy;
}

} // namespace

std::optional<CopyFailure> KeepCopyIfNeeded(const fs::path &file, std::string_view bytes,
                                            const NeedsCopyTest &needsCopy,
                                            std::optional<RemoveUnlessKept> &copy, fs::path &kept) {
    if (!needsCopy(bytes)) {
        return std::nullopt;
    }
    KeptCopy written = WriteBackupCopy(file, bytes);
    kept = written.name;
    if (written.failure) {
        return CopyFailure{CopyFailure::Step::Copying, std::move(written.failure->reason), kept,
                           written.failure->code};
    }
    if (written.made) {
        copy.emplace(kept);
    }
    return std::nullopt;
}

} // namespace varnholt
