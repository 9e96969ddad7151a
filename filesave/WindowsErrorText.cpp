#include "WindowsErrorText.h"

#include <system_error>

#include <windows.h>

namespace varnholt {

std::string WindowsErrorText(unsigned long error) {
    if (WindowsErrorCode(error) == FailureCode::InUse) {
        return kInUseByAnotherProgram;
    }
    return std::error_code(static_cast<int>(error), std::system_category()).message();
}

FailureCode WindowsErrorCode(unsigned long error) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    // ReplaceFileW says it could not remove the old file when another program
    // holds that open.
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return FailureCode::InUse;
    case ERROR_ACCESS_DENIED:
        return FailureCode::AccessDenied;
    default:
        return FailureCode::Other;
    }
}

Failure WindowsFailure(unsigned long error) {
    return {WindowsErrorText(error), WindowsErrorCode(error)};
}

} // namespace varnholt
