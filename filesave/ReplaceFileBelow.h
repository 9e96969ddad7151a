#pragma once

#include "BackupCopy.h"
#include "ReplaceFailure.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace varnholt {

// What the caller wants beyond the replacement itself.
struct ReplacePolicy {
    // Asked about the file's current bytes; when it says so, a copy of them is
    // kept as "<name>.bak" beside the file first. Unset: never.
    NeedsCopyTest keepCopyFirst;
};

struct ReplaceOutcome {
    // Set when the replacement failed; the copy, if any, was not kept then
    // unless the file was left changed.
    std::optional<ReplaceFailure> failure;
    // Set when the copy that the policy asked for could not be made; nothing
    // was replaced.
    std::optional<CopyFailure> copyFailure;
    // The copy that was kept, relative to the base folder where it lies inside.
    std::filesystem::path keptCopy;

    [[nodiscard]] bool Replaced() const { return !failure && !copyFailure; }
};

// Replaces the file `relative` below the folder `base` with `bytes`, so that
// it ends up either complete or byte for byte as it was (see ReplaceFile). The
// folders on the way must exist. Links are followed as FollowLinks says; paths
// in reasons are shown relative to `base`.
[[nodiscard]] ReplaceOutcome ReplaceFileBelow(const std::filesystem::path &base,
                                              const std::filesystem::path &relative,
                                              std::string_view bytes, const ReplacePolicy &policy);

} // namespace varnholt
