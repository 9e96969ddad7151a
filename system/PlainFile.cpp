/*
 * Accepts a path only when it leads to a regular file, links followed, and on Windows also
 * requires that neither the hidden nor the system attribute is set.
 */
#include "PlainFile.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace varnholt {

bool IsPlainFile(const std::filesystem::path &path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
        return false;
    }
#endif
    return true;
}

} // namespace varnholt
