/*
 * Names no place of foreign settings, whatever path is given.
 */
#include "SettingsOwner.h"

namespace varnholt {

std::optional<ForeignSettings> ForeignSettingsPlace(const std::filesystem::path &) {
    return std::nullopt;
}

} // namespace varnholt
