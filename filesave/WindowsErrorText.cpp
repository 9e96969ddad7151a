#include "WindowsErrorText.h"

#include <system_error>

#include <windows.h>

namespace varnholt {

std::string WindowsErrorText(unsigned long error) {
    // ReplaceFileW says it could not remove the old file when another program
    // holds that open.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
        error == ERROR_UNABLE_TO_REMOVE_REPLACED) {
        return kInUseByAnotherProgram;
    }
    return std::error_code(static_cast<int>(error), std::system_category()).message();
}

} // namespace varnholt
