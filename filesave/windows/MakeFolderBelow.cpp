#include "windows/MakeFolderBelow.h"

#include "windows/WindowsErrorText.h"

#include <windows.h>

namespace varnholt {

// Links are not followed on Windows, so the path alone decides. Windows' own
// code, and so its words, which the C runtime's errno would lose.
std::optional<Failure> MakeFolderBelow(const std::filesystem::path &base,
                                       const std::filesystem::path &relative) {
    if (CreateDirectoryW((base / relative).c_str(), nullptr) != 0) {
        return std::nullopt;
    }
    return WindowsFailure(GetLastError());
}

} // namespace varnholt
