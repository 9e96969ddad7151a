#pragma once

#include "FailureCode.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace varnholt {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// Closes on scope exit; call CloseChecked where a failed close must be noticed.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// What OpenRegularFile found at a path.
struct OpenedFile {
    enum class Status {
        Opened,
        // Nothing by that name, or something other than a regular file.
        Absent,
        // The file is there but could not be opened; errno says why.
        Failed,
    };
    Status status = Status::Failed;
    FileHandle file; // set when Opened
};

// Opens `path` for binary reading without ever waiting on it. The open does not
// block on a FIFO or a device, and the opened descriptor itself must be a
// regular file: a check by path alone could be answered by one file and the
// open by another that was put there in between. On POSIX, reads do not wait
// either: a regular file with nothing to give yet, such as /proc/kmsg, fails
// them with EAGAIN.
[[nodiscard]] OpenedFile OpenRegularFile(const std::filesystem::path &path);

// Creates `path` for binary writing; fails with EEXIST when it already exists.
[[nodiscard]] FileHandle CreateNewFile(const std::filesystem::path &path);

// Closes the file and reports whether everything written reached it.
[[nodiscard]] bool CloseChecked(FileHandle file);

// The operating system's words for the current errno, e.g. "Permission denied".
[[nodiscard]] std::string LastErrorText();

// The code for the current errno.
[[nodiscard]] FailureCode LastErrorCode();

// The current errno's words and code together.
[[nodiscard]] Failure LastFailure();

} // namespace varnholt
