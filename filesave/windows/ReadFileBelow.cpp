#include "ReadFileBelow.h"

#include "FileHandle.h"
#include "windows/FileIdentity.h"
#include "windows/WholeFile.h"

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

// Windows saves never overwrite in place, so there is no journal to finish,
// and never exchange names with the file, so no leftover holds another
// program's work.
ReadOutcome ReadFileBelow(const std::filesystem::path &base, const std::filesystem::path &relative,
                          std::size_t largest, const NeedsCopyTest &) {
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
    ReadOutcome outcome{ReadOutcome::Status::Read, {}, {}, false, false, IdentityOf(file.get())};
    outcome.Take(ReadWhole(file.get(), largest, outcome.bytes));
    return outcome;
}

} // namespace varnholt
