#pragma once

#include "FailureCode.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace varnholt {

// What one try to put a copy at a name came to.
struct CopyPut {
    enum class Result {
        // The copy has the name, and is on disk.
        Made,
        // Something stood at the name already, and was left as it was.
        Taken,
        Failed,
    };
    Result result = Result::Failed;
    Failure failure; // when Failed
};

// The names of what lies in a folder, or why they could not be read.
struct FolderNames {
    std::vector<std::filesystem::path> names;
    std::optional<Failure> failure;
};

// How one system puts a copy of a file's bytes beside it. Which names are
// tried, in which order, and what counts as the copy are KeepCopyBeside's,
// the same on every system.
class CopyPlaces {
public:
    CopyPlaces() = default;
    CopyPlaces(const CopyPlaces &) = delete;
    CopyPlaces &operator=(const CopyPlaces &) = delete;
    virtual ~CopyPlaces() = default;

    // The names in the folder of the file, as they are now.
    [[nodiscard]] virtual FolderNames NamesBeside() = 0;
    // Puts the copy at `name`, never replacing what stands there.
    [[nodiscard]] virtual CopyPut PutAt(const std::filesystem::path &name) = 0;
    // Whether what stands at `name` is the player's own regular file, not a
    // link, holding exactly the bytes to keep. Anything else there is never
    // opened in a way that could have effects (a FIFO, a device).
    [[nodiscard]] virtual bool HoldsTheCopy(const std::filesystem::path &name) = 0;
};

// The copy that was kept, or why none could be.
struct KeptCopy {
    // The copy's name beside the file; on failure, the name last tried.
    std::filesystem::path name;
    // Whether this save made it, rather than finding it there: only a copy it
    // made may be removed again, when the save changes nothing.
    bool made = false;
    std::optional<Failure> failure;
};

// Keeps a copy beside the file `target` under one of the copies' names
// (CopyName.h). An earlier copy that holds it already counts as it, and none
// is made. Otherwise it takes the number after the highest of the names there,
// whatever was removed below it, so that the numbers give the copies' order,
// and no copy ever replaces an earlier one. Whatever stands at a name (an
// earlier copy, a link, a folder, a FIFO, another user's file whatever it
// holds, a copy a failed save left half-written) is left alone, and its
// number counts as taken; something that takes the next name meanwhile is
// passed over as well. With the last number taken, or the folder's names
// unreadable, no copy is kept.
[[nodiscard]] KeptCopy KeepCopyBeside(const std::filesystem::path &target, CopyPlaces &places);

} // namespace varnholt
