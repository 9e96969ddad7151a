#include "CopyName.h"

#include <string>

namespace varnholt {

std::filesystem::path CopyNameBeside(const std::filesystem::path &target, int number) {
    std::filesystem::path name = target;
    if (number > 1) {
        name += "." + std::to_string(number);
    }
    name += ".bak";
    return name;
}

} // namespace varnholt
