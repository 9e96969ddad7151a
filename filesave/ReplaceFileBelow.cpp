/*
 * Finds the file behind a path below the base, keeps a copy of it if the policy asks, and leaves
 * the writing to ReplaceFile. The copy is removed on return unless Keep is called, which happens
 * after a successful replacement or a failed one that left the file changed.
 */
#include "ReplaceFileBelow.h"

#include "FollowLinks.h"
#include "RemoveUnlessKept.h"
#include "ReplaceFile.h"
#include "ShownPath.h"
#include "TemporaryName.h"
#include "WhyFolderIsMissing.h"

namespace varnholt {

namespace {

ReplaceOutcome Unchanged(std::string reason) {
    return {ReplaceFailure{std::move(reason), ReplaceFailure::Left::Unchanged}, std::nullopt, {}};
}

} // namespace

ReplaceOutcome ReplaceFileBelow(const std::filesystem::path &base,
                                const std::filesystem::path &relative, std::string_view bytes,
                                const ReplacePolicy &policy) {
    if (auto missing = WhyFolderIsMissing(base, relative.parent_path())) {
        return Unchanged(std::move(*missing));
    }
    // Links are resolved first, so that the file behind a link is replaced and the link itself
    // stays.
    const LinkTarget target = FollowLinks(base / relative, base);
    if (target.problem) {
        return Unchanged(*target.problem);
    }
    // Refused before a copy is made, so that a refusal leaves nothing behind.
    if (auto refused = WhyNotReplaceable(target.file)) {
        return Unchanged(std::move(*refused));
    }
    std::optional<RemoveUnlessKept> copy;
    if (policy.keepCopyFirst) {
        // A failed copy ends the save here, before the file is touched.
        if (auto failure = KeepCopyIfNeeded(target.file, policy.keepCopyFirst, copy)) {
            failure->copy = ShownPath(failure->copy, base);
            return {std::nullopt, std::move(failure), {}};
        }
    }
    if (auto failure = ReplaceFile(target.file, bytes)) {
        ReplaceOutcome outcome{std::move(failure), std::nullopt, {}};
        if (outcome.failure->left != ReplaceFailure::Left::Unchanged && copy) {
            // The path is read before Keep, which empties it.
            outcome.keptCopy = ShownPath(copy->Path(), base);
            copy->Keep(); // the copy is all that is left of the old file
        }
        return outcome;
    }
    // Reached only once the new file is in place.
    RemoveLeftoverTemporaries(target.file);
    ReplaceOutcome outcome;
    if (copy) {
        outcome.keptCopy = ShownPath(copy->Path(), base);
        copy->Keep();
    }
    return outcome;
}

} // namespace varnholt
