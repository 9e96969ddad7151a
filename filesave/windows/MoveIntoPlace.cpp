#include "windows/MoveIntoPlace.h"

#include "windows/WindowsErrorText.h"

#include <windows.h>

namespace varnholt {

namespace {

// The marks a player or the game may have put on the old file and that the
// new one keeps. Read-only never gets this far: such a file is not replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Virus scanners and indexers open a new file for a moment; a replace that
// meets one is tried again for about half a second before it gives up.
constexpr int kAttempts = 10;
constexpr DWORD kPauseMilliseconds = 50;

bool Transient(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_ACCESS_DENIED;
}

// Whether another program holds `to` open without letting it be deleted or
// renamed. ReplaceFileW would then fail, and wine's leaves a temporary file of
// its own (rfXXXX.tmp) beside the file at each try: the replace is not tried.
bool HeldAgainstReplacing(const std::filesystem::path &to) {
    const HANDLE probe =
        CreateFileW(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(probe);
    return false;
}

// ReplaceFileW keeps what the old file carried: attributes, ACL, creation
// time, short name, named streams. It leaves the old file in place when it
// fails before the swap, which is every failure without a backup name.
bool ReplaceExisting(const std::filesystem::path &from, const std::filesystem::path &to,
                     DWORD oldAttributes) {
    if (HeldAgainstReplacing(to)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    // Also set on the new file first, for a replace that keeps the new file's
    // own (wine's does).
    if ((oldAttributes & kKeptAttributes) != 0) {
        SetFileAttributesW(from.c_str(), oldAttributes & kKeptAttributes);
    }
    return ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                        REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS |
                            REPLACEFILE_IGNORE_ACL_ERRORS,
                        nullptr, nullptr) != 0;
}

} // namespace

std::optional<Failure> MoveIntoPlace(const std::filesystem::path &from,
                                     const std::filesystem::path &to) {
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            Sleep(kPauseMilliseconds);
        }
        const DWORD oldAttributes = GetFileAttributesW(to.c_str());
        const bool moved =
            oldAttributes == INVALID_FILE_ATTRIBUTES
                ? MoveFileExW(from.c_str(), to.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
                : ReplaceExisting(from, to, oldAttributes);
        if (moved) {
            return std::nullopt;
        }
        error = GetLastError();
        if (!Transient(error)) {
            break;
        }
    }
    return WindowsFailure(error);
}

} // namespace varnholt
