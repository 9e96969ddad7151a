#include "ArgumentText.h"

namespace varnholt {

std::filesystem::path ArgumentPath(const QString &argument) {
    return std::filesystem::path(argument.toStdWString());
}

} // namespace varnholt
