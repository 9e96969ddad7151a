#include "KeepLeftoversBelow.h"

#include "ShownPath.h"
#include "posix/TemporaryFile.h"
#include "posix/WalkBelow.h"

namespace varnholt {

std::vector<std::filesystem::path> KeepLeftoversBelow(const std::filesystem::path &base,
                                                      const std::filesystem::path &relative,
                                                      const NeedsCopyTest &needsCopy,
                                                      std::size_t largest) {
    std::vector<std::filesystem::path> kept;
    const WalkedPath walked = WalkBelow(base, relative);
    if (walked.problem) {
        return kept;
    }
    // Neither what a save killed before it wrote leaves, nor one of its new
    // menus: those hold nobody's work, and the next save takes them away.
    const auto fateOf = [&needsCopy](std::string_view left) {
        return !left.empty() && needsCopy(left) ? LeftoverFate::KeepCopy : LeftoverFate::Leave;
    };
    for (const std::string &copy : ClearLeftoverTemporaries(walked.folder.Get(), walked.name,
                                                            fateOf, LeftoverFate::Leave, largest)) {
        kept.push_back(ShownPath(walked.reached.parent_path() / copy, base));
    }
    return kept;
}

} // namespace varnholt
