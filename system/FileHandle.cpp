#include "FileHandle.h"

#include "FileInUse.h"

#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include "windows/WindowsErrorText.h"

#include <cstdlib>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace varnholt {

namespace {

void CloseDescriptor(int descriptor) {
#ifdef _WIN32
    _close(descriptor);
#else
    close(descriptor);
#endif
}

// Whether the open file is a regular file; empty when that cannot be found
// out, with errno saying why.
std::optional<bool> IsRegularDescriptor(int descriptor) {
#ifdef _WIN32
    struct _stat64 status {};
    if (_fstat64(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return (status.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return S_ISREG(status.st_mode);
#endif
}

OpenedFile FailAndClose(int descriptor) {
    const int reason = errno;
    CloseDescriptor(descriptor);
    errno = reason;
    return {OpenedFile::Status::Failed, {}};
}

} // namespace

OpenedFile OpenRegularFile(const std::filesystem::path &path) {
#ifdef _WIN32
    const int descriptor = _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
    if (descriptor < 0) {
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        return {absent ? OpenedFile::Status::Absent : OpenedFile::Status::Failed, {}};
    }
    const std::optional<bool> regular = IsRegularDescriptor(descriptor);
    if (!regular) {
        return FailAndClose(descriptor);
    }
    if (!*regular) {
        CloseDescriptor(descriptor);
        return {OpenedFile::Status::Absent, {}};
    }
#ifdef _WIN32
    FileHandle file(_fdopen(descriptor, "rb"));
#else
    FileHandle file(fdopen(descriptor, "rb"));
#endif
    if (!file) {
        return FailAndClose(descriptor);
    }
    return {OpenedFile::Status::Opened, std::move(file)};
}

FileHandle CreateNewFile(const std::filesystem::path &path) {
#ifdef _WIN32
    const int descriptor =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return {};
    }
    FileHandle file(_fdopen(descriptor, "wb"));
#else
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return {};
    }
    FileHandle file(fdopen(descriptor, "wb"));
#endif
    if (!file) {
        const int reason = errno;
        CloseDescriptor(descriptor);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        errno = reason;
    }
    return file;
}

bool CloseChecked(FileHandle file) {
    return std::fclose(file.release()) == 0;
}

std::string LastErrorText() {
    if (LastErrorCode() == FailureCode::InUse) {
        return kInUseByAnotherProgram;
    }
#ifdef _WIN32
    // A refusal in Windows' own words ("Access is denied"), from the code the
    // C runtime keeps beside errno.
    if (errno == EACCES && _doserrno != 0) {
        return WindowsErrorText(_doserrno);
    }
#endif
    return std::make_error_code(static_cast<std::errc>(errno)).message();
}

FailureCode LastErrorCode() {
    if (errno != EACCES) {
        return FailureCode::Other;
    }
#ifdef _WIN32
    // The C runtime folds a file held open by another program into EACCES;
    // Windows' own code, which it keeps beside errno, tells them apart.
    if (WindowsErrorCode(_doserrno) == FailureCode::InUse) {
        return FailureCode::InUse;
    }
#endif
    return FailureCode::AccessDenied;
}

Failure LastFailure() {
    const FailureCode code = LastErrorCode();
    return {LastErrorText(), code};
}

} // namespace varnholt
