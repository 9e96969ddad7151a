#pragma once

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

// std::fopen for a path in the platform's own encoding. On failure the handle
// is empty and errno says why.
[[nodiscard]] FileHandle OpenFile(const std::filesystem::path &path, const char *mode);

// Creates `path` for binary writing; fails with EEXIST when it already exists.
[[nodiscard]] FileHandle CreateNewFile(const std::filesystem::path &path);

// Closes the file and reports whether everything written reached it.
[[nodiscard]] bool CloseChecked(FileHandle file);

// The operating system's words for the current errno, e.g. "Permission denied".
[[nodiscard]] std::string LastErrorText();

} // namespace varnholt
