#include "FileHandle.h"

#include "FileHandleCalls.h"
#include "FileInUse.h"
#include "windows/WindowsErrorText.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace varnholt {

int OpenDescriptorToRead(const std::filesystem::path &path) {
    return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int CreateNewDescriptor(const std::filesystem::path &path) {
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

void CloseDescriptor(int descriptor) {
    _close(descriptor);
}

std::optional<bool> IsRegularDescriptor(int descriptor) {
    struct _stat64 status {};
    if (_fstat64(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return (status.st_mode & _S_IFMT) == _S_IFREG;
}

std::FILE *StreamOnDescriptor(int descriptor, const char *mode) {
    return _fdopen(descriptor, mode);
}

std::string LastErrorText() {
    if (LastErrorCode() == FailureCode::InUse) {
        return kInUseByAnotherProgram;
    }
    // A refusal in Windows' own words ("Access is denied"), from the code the
    // C runtime keeps beside errno.
    if (errno == EACCES && _doserrno != 0) {
        return WindowsErrorText(_doserrno);
    }
    return std::make_error_code(static_cast<std::errc>(errno)).message();
}

FailureCode LastErrorCode() {
    if (errno != EACCES) {
        return FailureCode::Other;
    }
    // The C runtime folds a file held open by another program into EACCES;
    // Windows' own code, which it keeps beside errno, tells them apart.
    if (WindowsErrorCode(_doserrno) == FailureCode::InUse) {
        return FailureCode::InUse;
    }
    return FailureCode::AccessDenied;
}

} // namespace varnholt
