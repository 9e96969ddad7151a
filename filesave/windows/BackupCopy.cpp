/*
 * Keeps a copy of a file's bytes beside it when the caller's test asks for one. The bytes go to a
 * temporary file first, and MovedCopies then gives KeepCopyBeside the folder's names, a move that
 * refuses taken names, and a comparison with what a name already holds. Filling the temporary
 * before any move keeps half-written bytes from appearing under a copy's name.
 */
#include "windows/BackupCopy.h"

#include "CopyName.h"
#include "FileHandle.h"
#include "KeepCopy.h"
#include "TemporaryName.h"
#include "windows/TemporaryFile.h"
#include "windows/WindowsErrorText.h"
#include "windows/WriteNewFile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

#include <windows.h>

#include <aclapi.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

// A handle closed on scope exit.
class Handle {
public:
    // Takes ownership of the handle. Only INVALID_HANDLE_VALUE, CreateFileW's failure value,
    // counts as not open, so a null handle must be ruled out before it gets here.
    explicit Handle(HANDLE handle)
        : m_handle(handle) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() {
        if (IsOpen()) {
            CloseHandle(m_handle);
        }
    }

    [[nodiscard]] HANDLE Get() const { return m_handle; }
    [[nodiscard]] bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// Whether the user this program runs as owns the open `file`. Where that
// cannot be told (a drive that keeps no owners), it does not.
bool OwnedByThisUser(HANDLE file) {
    // `owner` will point into the block that `security` receives, so that block may be freed only
    // after EqualSid has run.
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR security = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &security) != ERROR_SUCCESS) {
        return false;
    }
    bool own = false;
    HANDLE opened = nullptr;
    if (owner != nullptr && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened) != 0) {
        const Handle token(opened);
        DWORD size = 0;
        // Called without a buffer, this fails but sets `size` to the bytes needed; if it stays 0,
        // the test below ends before the buffer is used.
        GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
        const auto user = std::make_unique<char[]>(size);
        own = size > 0 &&
              GetTokenInformation(token.Get(), TokenUser, user.get(), size, &size) != 0 &&
              EqualSid(owner, reinterpret_cast<const TOKEN_USER *>(user.get())->User.Sid) != 0;
    }
    LocalFree(security);
    return own;
}

// Opened without following a link, and read only when it is a regular file of
// the player's of that size.
bool HoldsExactly(const fs::path &path, std::string_view bytes) {
    // READ_CONTROL is what lets OwnedByThisUser read the owner through this handle. Sharing reads,
    // writes and deletes lets the open succeed beside other programs' handles.
    const Handle file(CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    constexpr DWORD kNotRegular =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    BY_HANDLE_FILE_INFORMATION information{};
    // The order matters: `information` is filled only once the handle is known to be open. The
    // size comes in two halves: high 1 and low 5 make 4294967301.
    if (!file.IsOpen() || GetFileInformationByHandle(file.Get(), &information) == 0 ||
        (information.dwFileAttributes & kNotRegular) != 0 ||
        ((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
         information.nFileSizeLow) != bytes.size() ||
        !OwnedByThisUser(file.Get())) {
        return false;
    }
    // One byte more than expected, so that growth after the size check shows: for 10 bytes the
    // buffer takes 11, and a count of 11 compares unequal.
    std::string held(bytes.size() + 1, '\0');
    std::size_t count = 0;
    DWORD read = 0;
    // ReadFile may return less than asked, hence the loop; it reports the end of the file as
    // success with 0 bytes. Capping each request at 1 MiB keeps the cast to DWORD from cutting off
    // a large size.
    while (count < held.size() &&
           ReadFile(file.Get(), held.data() + count,
                    static_cast<DWORD>(std::min<std::size_t>(held.size() - count, 1 << 20)), &read,
                    nullptr) != 0 &&
           read > 0) {
        count += read;
    }
    return std::string_view(held.data(), count) == bytes;
}

// Whether anything at all stands at `path`: a file, a folder or a link.
bool Taken(const fs::path &path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    // Any other error, such as a denied access, counts as taken, since something may stand there.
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

    FolderNames NamesBeside() override {
        FolderNames there;
        // A bare file name has an empty parent path, which directory_iterator could not open.
        const fs::path folder =
            m_temporary.has_parent_path() ? m_temporary.parent_path() : fs::path(".");
        std::error_code error;
        for (auto it = fs::directory_iterator(folder, error);
             !error && it != fs::directory_iterator(); it.increment(error)) {
            there.names.push_back(it->path().filename());
        }
        // The names gathered before an error stay in the list beside the failure.
        if (error) {
            there.failure = Failure{error.message(), FailureCode::Other};
        }
        return there;
    }

    CopyPut PutAt(const fs::path &name) override {
        if (MoveFileExW(m_temporary.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
            return {CopyPut::Result::Made, {}};
        }
        // Read before Taken, whose own calls would overwrite it.
        const DWORD error = GetLastError();
        if (!Taken(name)) {
            return {CopyPut::Result::Failed, WindowsFailure(error)};
        }
        return {CopyPut::Result::Taken, {}};
    }

    bool HoldsTheCopy(const fs::path &name) override { return HoldsExactly(name, m_bytes); }

private:
    // Neither the path nor the bytes are owned: both must outlive this object.
    const fs::path &m_temporary;
    std::string_view m_bytes;
};

// Writes `bytes` to a new temporary file beside `file` and flushes it; then
// keeps it as the copy (KeepCopyBeside).
KeptCopy WriteBackupCopy(const fs::path &file, std::string_view bytes) {
    // The first copy name stands in until KeepCopyBeside answers, so that an earlier failure still
    // has a name to report.
    KeptCopy copy{CopyNameBeside(file, 1), false, std::nullopt};
    NewTemporaryFile created = CreateTemporaryFile(CopysTemporaryTarget(file));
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
    // After the move the temporary name is no longer this object's to remove; without a move, it
    // stays in charge of the file.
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
    // Set before the failure is looked at, so the caller learns the name either way.
    kept = written.name;
    if (written.failure) {
        return CopyFailure{CopyFailure::Step::Copying, std::move(written.failure->reason), kept,
                           written.failure->code};
    }
    // A copy not made by this call is never put under RemoveUnlessKept; `copy` then stays as the
    // caller passed it.
    if (written.made) {
        copy.emplace(kept);
    }
    return std::nullopt;
}

} // namespace varnholt
