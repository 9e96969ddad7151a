#include "windows/TemporaryFile.h"

#include "TemporaryName.h"
#include "windows/WindowsErrorText.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <windows.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

// Reading, so that an open without any sharing fails while it is held; sharing
// everything, so that the save that holds it may still write, move and remove
// it.
HANDLE Hold(const fs::path &path) {
    return CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Opened without any sharing, which fails while anyone else has it open, and
// without following a link; a folder is never opened so.
void RemoveIfNobodyHasItOpen(const fs::path &path) {
    const HANDLE file = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    constexpr DWORD kNotRegular =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information) != 0 &&
        (information.dwFileAttributes & kNotRegular) == 0) {
        FILE_DISPOSITION_INFO removal{TRUE};
        SetFileInformationByHandle(file, FileDispositionInfo, &removal, sizeof removal);
    }
    CloseHandle(file);
}

} // namespace

TemporaryFile::TemporaryFile(fs::path path, void *hold)
    : m_path(std::move(path))
    , m_hold(hold) {}

// The moved-from file no longer names or holds anything.
TemporaryFile::TemporaryFile(TemporaryFile &&other) noexcept
    : m_path(std::exchange(other.m_path, {}))
    , m_hold(std::exchange(other.m_hold, INVALID_HANDLE_VALUE)) {}

TemporaryFile::~TemporaryFile() {
    LetGo();
    if (!m_path.empty()) {
        std::error_code ignored;
        fs::remove(m_path, ignored);
    }
}

void TemporaryFile::LetGo() {
    if (m_hold != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hold);
        m_hold = INVALID_HANDLE_VALUE;
    }
}

NewTemporaryFile CreateTemporaryFile(const fs::path &target) {
    NewTemporaryFile created;
    HANDLE hold = INVALID_HANDLE_VALUE;
    const auto create = [&](const fs::path &name) {
        created.writer = CreateNewFile(name);
        if (!created.writer) {
            if (errno == EEXIST) {
                return NameTry::Taken;
            }
            created.failure = LastFailure();
            return NameTry::Failed;
        }
        hold = Hold(name);
        if (hold == INVALID_HANDLE_VALUE) {
            created.failure = WindowsFailure(GetLastError());
            created.writer.reset();
            std::error_code ignored;
            fs::remove(name, ignored);
            return NameTry::Failed;
        }
        return NameTry::Made;
    };
    if (std::optional<fs::path> name = MakeTemporaryBeside(target, create)) {
        created.file.emplace(std::move(*name), hold);
    } else if (created.failure.reason.empty()) {
        errno = EEXIST; // every name tried was taken
        created.failure = LastFailure();
    }
    return created;
}

void RemoveLeftoverTemporaries(const fs::path &target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const fs::path targetName = target.filename();
    const fs::path copyName = CopysTemporaryTarget(targetName);
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code ignored;
        const fs::path name = it->path().filename();
        if ((IsTemporaryNameOf(name, targetName) || IsTemporaryNameOf(name, copyName)) &&
            it->symlink_status(ignored).type() == fs::file_type::regular) {
            RemoveIfNobodyHasItOpen(it->path());
        }
    }
}

} // namespace varnholt
