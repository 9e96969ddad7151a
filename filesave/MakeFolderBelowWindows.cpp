#include "MakeFolderBelow.h"

#include <system_error>

namespace varnholt {

// Links are not followed on Windows, so the path alone decides.
std::optional<Failure> MakeFolderBelow(const std::filesystem::path &base,
                                       const std::filesystem::path &relative) {
    std::error_code error;
    if (std::filesystem::create_directory(base / relative, error)) {
        return std::nullopt;
    }
    if (!error) {
        error = std::make_error_code(std::errc::file_exists);
    }
    // The library reports the C runtime's errno.
    return Failure{error.message(), error == std::errc::permission_denied
                                        ? FailureCode::AccessDenied
                                        : FailureCode::Other};
}

} // namespace varnholt
