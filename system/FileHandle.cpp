/*
 * Opens files for reading and creates new ones as C streams, using descriptor calls that each
 * system defines for itself. Until a stream takes over the descriptor, each early exit closes it
 * by hand, and errno carries the cause to LastFailure.
 */
#include "FileHandle.h"

#include "FileHandleCalls.h"

#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

namespace varnholt {

namespace {

OpenedFile FailAndClose(int descriptor) {
    // Closing may overwrite errno, so the cause is kept across it.
    const int reason = errno;
    CloseDescriptor(descriptor);
    errno = reason;
    return {OpenedFile::Status::Failed, {}};
}

} // namespace

OpenedFile OpenRegularFile(const std::filesystem::path &path) {
    const int descriptor = OpenDescriptorToRead(path);
    if (descriptor < 0) {
        // ENOTDIR means a parent in the path is no folder, as in "a.txt/b" where a.txt is a file.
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
    FileHandle file(StreamOnDescriptor(descriptor, "rb"));
    if (!file) {
        return FailAndClose(descriptor);
    }
    return {OpenedFile::Status::Opened, std::move(file)};
}

FileHandle CreateNewFile(const std::filesystem::path &path) {
    const int descriptor = CreateNewDescriptor(path);
    if (descriptor < 0) {
        return {};
    }
    FileHandle file(StreamOnDescriptor(descriptor, "wb"));
    if (!file) {
        const int reason = errno;
        CloseDescriptor(descriptor);
        std::error_code ignored;
        // This call made the file, since an existing one fails above, so removing it loses no
        // earlier data.
        std::filesystem::remove(path, ignored);
        errno = reason;
    }
    return file;
}

bool CloseChecked(FileHandle file) {
    // release() keeps the deleter from closing the stream a second time.
    return std::fclose(file.release()) == 0;
}

Failure LastFailure() {
    // Taken before the words, whose making may change errno.
    const FailureCode code = LastErrorCode();
    return {LastErrorText(), code};
}

} // namespace varnholt
