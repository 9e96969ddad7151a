#include "windows/FolderLevels.h"

#include "windows/MakeFolderBelow.h"

#include <system_error>

namespace varnholt {

std::optional<Failure> MakeMissingFolders(const std::filesystem::path &base,
                                          const std::filesystem::path &relative) {
    namespace fs = std::filesystem;
    fs::path level = base;
    fs::path shown;
    for (const fs::path &part : relative) {
        level /= part;
        shown /= part;
        std::error_code error;
        if (fs::is_directory(level, error)) {
            continue;
        }
        const std::string folder = "the folder " + shown.string() + " could not be created";
        if (fs::exists(fs::symlink_status(level, error))) {
            return Failure{folder + ": a file of that name is in the way"};
        }
        if (const std::optional<Failure> why = MakeFolderBelow(base, shown)) {
            return Failure{folder + " (" + why->reason + ")", why->code};
        }
    }
    return std::nullopt;
}

} // namespace varnholt
