#include "ReadFileBelow.h"

#include "FileHandle.h"
#include "windows/FileIdentity.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace varnholt {

namespace {

// For the current errno.
ReadOutcome Failed() {
    ReadOutcome outcome;
    outcome.Fail(LastFailure());
    return outcome;
}

} // namespace

// Windows saves never overwrite in place, so there is no journal to finish.
ReadOutcome ReadFileBelow(const std::filesystem::path &base, const std::filesystem::path &relative,
                          std::size_t largest) {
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
        return Failed();
    }
    const FileHandle file = std::move(opened.file);
    // Unbuffered, so that reads go straight into our own buffer.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    constexpr std::size_t kBufferSize = 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    ReadOutcome outcome{ReadOutcome::Status::Read, {}, {}, false, false, IdentityOf(file.get())};
    while (const std::size_t count = std::fread(buffer.get(), 1, kBufferSize, file.get())) {
        if (outcome.bytes.size() + count > largest) {
            outcome.status = ReadOutcome::Status::TooLarge;
            outcome.bytes.clear();
            return outcome;
        }
        outcome.bytes.append(buffer.get(), count);
    }
    if (std::ferror(file.get()) != 0) {
        outcome.Fail(LastFailure());
    }
    return outcome;
}

} // namespace varnholt
