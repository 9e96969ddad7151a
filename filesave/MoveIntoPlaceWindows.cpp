/*
 * Renames with a single MoveFileExW call, where zero means failure and GetLastError must be read
 * before another call can change it.
 */
#include "MoveIntoPlace.h"

#include "WindowsErrorText.h"

#include <windows.h>

namespace varnholt {

std::optional<std::string> MoveIntoPlace(const std::filesystem::path &from,
                                         const std::filesystem::path &to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0) {
        return WindowsErrorText(GetLastError());
    }
    return std::nullopt;
}

} // namespace varnholt
