/*
 * Tells whether a path names a regular file that Windows marks neither hidden nor system; a failed
 * look-up at either step gives false.
 */
#include "PlainFile.h"

#include <system_error>

#include <windows.h>

namespace varnholt {

bool IsPlainFile(const std::filesystem::path &path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

} // namespace varnholt
