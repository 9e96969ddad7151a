#include "WindowsErrorText.h"

#include <system_error>

namespace varnholt {

std::string WindowsErrorText(unsigned long error) {
    return std::error_code(static_cast<int>(error), std::system_category()).message();
}

} // namespace varnholt
