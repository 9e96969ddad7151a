/*
 * Accepts a regular file, also through a link; an error gives false.
 */
#include "PlainFile.h"

#include <system_error>

namespace varnholt {

bool IsPlainFile(const std::filesystem::path &path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace varnholt
