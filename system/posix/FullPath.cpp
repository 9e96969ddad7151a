/*
 * Makes paths absolute and tidies them purely by name, so a ".." after a link drops the link's
 * name rather than following it.
 */
#include "FullPath.h"

namespace varnholt {

namespace fs = std::filesystem;

fs::path FullPath(const fs::path &path, std::error_code &error) {
    fs::path full = (path.empty() ? fs::current_path(error) : fs::absolute(path, error));
    if (error) {
        return {};
    }
    // "/a/./b/../c/" becomes "/a/c/", which still ends in a separator.
    full = full.lexically_normal();
    // "game/" names the folder game.
    if (!full.has_filename() && full.has_relative_path()) {
        full = full.parent_path();
    }
    return full;
}

bool IsFullPath(const fs::path &path) {
    return path.is_absolute();
}

} // namespace varnholt
