/*
 * Two paths name the same folder when stat, which follows links, gives both the same device and
 * inode numbers.
 */
#include "FolderIdentity.h"

#include <sys/stat.h>

namespace varnholt {

std::optional<FolderIdentity> IdentityOf(const std::filesystem::path &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FolderIdentity{static_cast<std::uint64_t>(status.st_dev),
                          static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace varnholt
