#include "windows/FileIdentity.h"

#include <io.h>
#include <windows.h>

namespace varnholt {

std::optional<FileState::Identity> IdentityOf(std::FILE *file) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) {
        return std::nullopt;
    }
    return FileState::Identity{information.dwVolumeSerialNumber,
                               (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                                   information.nFileIndexLow};
}

} // namespace varnholt
