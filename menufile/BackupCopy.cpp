#include "BackupCopy.h"

#include "FileHandle.h"
#include "RemoveUnlessKept.h"
#include "WriteNewFile.h"

namespace varnholt {

std::filesystem::path BackupPathOf(const std::filesystem::path &file) {
    std::filesystem::path backup = file;
    backup += ".bak";
    return backup;
}

std::optional<std::string> WriteBackupCopy(const std::filesystem::path &backup,
                                           const std::filesystem::path &original,
                                           std::string_view bytes) {
    FileHandle file = CreateNewFile(backup);
    if (!file) {
        return LastErrorText();
    }
    RemoveUnlessKept created(backup);
    if (auto failure = WriteNewFile(std::move(file), bytes, original)) {
        return failure;
    }
    created.Keep();
    return std::nullopt;
}

} // namespace varnholt
