/*
 * Appends to the whole name, extension included: "a.cfg" with number 2 becomes "a.cfg.2.bak", and
 * with 1 "a.cfg.bak".
 */
#include "CopyName.h"

#include <string>

namespace varnholt {

std::filesystem::path CopyNameBeside(const std::filesystem::path &target, int number) {
    std::string suffix;
    if (number > 1) {
        suffix.append(".").append(std::to_string(number));
    }
    suffix.append(".bak");
    std::filesystem::path name = target;
    name += suffix;
    return name;
}

} // namespace varnholt
