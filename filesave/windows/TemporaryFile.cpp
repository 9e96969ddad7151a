#include "windows/TemporaryFile.h"

#include "TemporaryName.h"

#include <cerrno>

namespace varnholt {

FileHandle CreateTemporaryBeside(const std::filesystem::path &target,
                                 std::filesystem::path &created) {
    FileHandle file;
    const auto create = [&file](const std::filesystem::path &name) {
        file = CreateNewFile(name);
        if (file) {
            return NameTry::Made;
        }
        return errno == EEXIST ? NameTry::Taken : NameTry::Failed;
    };
    if (std::optional<std::filesystem::path> name = MakeTemporaryBeside(target, create)) {
        created = std::move(*name);
    }
    return file;
}

} // namespace varnholt
