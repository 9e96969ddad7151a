/*
 * Implements with POSIX calls the descriptor layer and the reading of errno that the shared open
 * and create functions rest on.
 */
#include "FileHandle.h"

#include "FileHandleCalls.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt {

int OpenDescriptorToRead(const std::filesystem::path &path) {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int CreateNewDescriptor(const std::filesystem::path &path) {
    // O_EXCL makes the check for an existing file and the creation one step.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

void CloseDescriptor(int descriptor) {
    close(descriptor);
}

std::optional<bool> IsRegularDescriptor(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return S_ISREG(status.st_mode);
}

std::FILE *StreamOnDescriptor(int descriptor, const char *mode) {
    return fdopen(descriptor, mode);
}

std::string LastErrorText() {
    return std::make_error_code(static_cast<std::errc>(errno)).message();
}

FailureCode LastErrorCode() {
    // Other refusals, such as EPERM, come out as Other.
    return errno == EACCES ? FailureCode::AccessDenied : FailureCode::Other;
}

} // namespace varnholt
