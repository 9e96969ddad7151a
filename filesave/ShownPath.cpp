/*
 * Works on the text of the paths alone, without touching the disk: in "/g", "/g/a/../b" becomes
 * "b", while "/h/x" stays whole.
 */
#include "ShownPath.h"

namespace varnholt {

std::filesystem::path ShownPath(const std::filesystem::path &path,
                                const std::filesystem::path &gameFolder) {
    const std::filesystem::path normal = path.lexically_normal();
    if (gameFolder.empty()) {
        return normal;
    }
    const std::filesystem::path inside = normal.lexically_relative(gameFolder.lexically_normal());
    // A first part of ".." means the path leaves the folder.
    if (!inside.empty() && *inside.begin() != "..") {
        return inside;
    }
    return normal;
}

} // namespace varnholt
