/*
 * Wraps opening, exclusive creation and closing of C streams for Windows and POSIX behind one
 * owning handle. Failures travel through errno, so LastErrorText has to be called before anything
 * else can change it.
 */
#include "FileHandle.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace varnholt {

FileHandle OpenFile(const std::filesystem::path &path, const char *mode) {
#ifdef _WIN32
    const std::string narrow(mode);
    // Widens character by character, which is enough for the plain ASCII of fopen modes.
    const std::wstring wideMode(narrow.begin(), narrow.end());
    return FileHandle(_wfopen(path.c_str(), wideMode.c_str()));
#else
    return FileHandle(std::fopen(path.c_str(), mode));
#endif
}

namespace {

void CloseDescriptor(int descriptor) {
#ifdef _WIN32
    _close(descriptor);
#else
    close(descriptor);
#endif
}

} // namespace

FileHandle CreateNewFile(const std::filesystem::path &path) {
#ifdef _WIN32
    const int descriptor =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return {};
    }
    FileHandle file(_fdopen(descriptor, "wb"));
#else
    // O_EXCL makes the existence check and the creation one step, and also refuses a symbolic link
    // of that name. The umask narrows the 0666.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return {};
    }
    FileHandle file(fdopen(descriptor, "wb"));
#endif
    if (!file) {
        // Closing and removing may overwrite errno, so the reason is saved and put back for the
        // caller. The file was created just above, so it is removed rather than left empty.
        const int reason = errno;
        CloseDescriptor(descriptor);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        errno = reason;
    }
    return file;
}

bool CloseChecked(FileHandle file) {
    // fclose flushes what is still buffered, so a late write error shows up here. Releasing first
    // keeps the handle from closing the stream a second time; the handle must not be empty.
    return std::fclose(file.release()) == 0;
}

std::string LastErrorText() {
    return std::make_error_code(static_cast<std::errc>(errno)).message();
}

} // namespace varnholt
