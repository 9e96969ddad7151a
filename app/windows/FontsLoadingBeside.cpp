#include "FontsLoadingBeside.h"

namespace varnholt {

// The toolkit takes its fonts from Windows here, not from fontconfig: nothing to load beside it.
std::jthread LoadFontsBeside([[maybe_unused]] const std::filesystem::path &programFolder) {
    return {};
}

} // namespace varnholt
