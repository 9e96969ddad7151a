#include "KeepLeftoversBelow.h"

namespace varnholt {

std::vector<std::filesystem::path> KeepLeftoversBelow(const std::filesystem::path &,
                                                      const std::filesystem::path &,
                                                      const NeedsCopyTest &, std::size_t) {
    return {};
}

} // namespace varnholt
