#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace varnholt {

// A folder as the system knows it, whatever names lead to it: two paths of one
// folder (a link Steam makes, a drive mounted twice) have one identity.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;

    auto operator<=>(const FolderIdentity &) const = default;
};

// Where `path` truly leads, links followed; nothing when it cannot be looked up.
[[nodiscard]] std::optional<FolderIdentity> IdentityOf(const std::filesystem::path &path);

} // namespace varnholt
