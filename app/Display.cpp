#include "Display.h"

#include <QtGlobal>

namespace varnholt {

bool DisplayAvailable(bool platformChosen) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    return platformChosen || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    // Windows and macOS always have their own window system.
    Q_UNUSED(platformChosen);
    return true;
#endif
}

} // namespace varnholt
