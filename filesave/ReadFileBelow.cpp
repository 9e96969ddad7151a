#include "ReadFileBelow.h"

#include "FileHandle.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace varnholt {

ReadOutcome ReadFileBelow(const std::filesystem::path &base, const std::filesystem::path &relative,
                          const BlockReader &read) {
    const std::filesystem::path path = base / relative;
    // Checked by path as well, so that a device of that name is never opened:
    // opening some has effects of their own. Hidden and system files are read
    // like any other, as the game reads them.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return {};
    }
    OpenedFile opened = OpenRegularFile(path);
    if (opened.status == OpenedFile::Status::Absent) {
        return {};
    }
    if (opened.status == OpenedFile::Status::Failed) {
        return {ReadOutcome::Status::Failed, LastErrorText()};
    }
    const FileHandle file = std::move(opened.file);
    // Unbuffered, so that reads go straight into our own buffer.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    constexpr std::size_t kBufferSize = 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    while (const std::size_t count = std::fread(buffer.get(), 1, kBufferSize, file.get())) {
        read(std::string_view(buffer.get(), count));
    }
    if (std::ferror(file.get()) != 0) {
        return {ReadOutcome::Status::Failed, LastErrorText()};
    }
    return {ReadOutcome::Status::Read, {}};
}

} // namespace varnholt
