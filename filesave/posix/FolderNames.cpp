#include "posix/FolderNames.h"

#include "posix/Descriptor.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>

namespace varnholt {

std::optional<std::vector<std::string>> NamesIn(int folder) {
    // A descriptor of its own, so that the listing starts at the beginning
    // and closing it leaves `folder` open.
    Descriptor listing(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.IsOpen()) {
        return std::nullopt;
    }
    DIR *entries = fdopendir(listing.Get());
    if (entries == nullptr) {
        return std::nullopt;
    }
    (void)listing.Release(); // closed with `entries`
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent *entry = readdir(entries);
        if (entry == nullptr) {
            break;
        }
        names.emplace_back(entry->d_name);
    }
    const int error = errno;
    closedir(entries);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    return names;
}

} // namespace varnholt
