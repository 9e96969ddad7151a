/*
 * Walks down from the game's folder one level at a time, creating what is missing, and returns the
 * reason at the first level that cannot be made a folder.
 */
#include "WhyFolderIsMissing.h"

#include <system_error>

namespace varnholt {

std::optional<std::string> WhyFolderIsMissing(const std::filesystem::path &gameFolder,
                                              const std::filesystem::path &relative) {
    namespace fs = std::filesystem;
    fs::path level = gameFolder;
    fs::path shown;
    for (const fs::path &part : relative) {
        level /= part;
        shown /= part;
        std::error_code error;
        if (fs::is_directory(level, error)) {
            continue;
        }
        const std::string folder = "the folder " + shown.string() + " could not be created";
        // symlink_status does not follow links, so a link to nothing also counts as in the way.
        if (fs::exists(fs::symlink_status(level, error))) {
            return folder + ": a file of that name is in the way";
        }
        // Trying once more is the one way to learn the system's reason.
        if (fs::create_directory(level, error) || !error) {
            // Made just now, or, without an error, already there since the check above.
            continue;
        }
        return folder + " (" + error.message() + ")";
    }
    return std::nullopt;
}

} // namespace varnholt
