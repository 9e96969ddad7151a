#pragma once

#include "FailureCode.h"

#include <filesystem>
#include <string>

namespace varnholt {

// Why replacing a file failed, and what became of the file.
struct ReplaceFailure {
    enum class Left {
        // Byte for byte as before.
        Unchanged,
        // The new bytes are in place, but the folder holding them could not be
        // flushed: they may not survive a power cut.
        NewNotOnDisk,
        // Written in place, and the old bytes could not be put back.
        Damaged,
        // The new bytes are in place, but the file could not be read back
        // whole: whether another program wrote it meanwhile is not known.
        NotReadBack,
    };

    std::string reason;
    Left left = Left::Unchanged;
    // What decisions take from `reason`.
    FailureCode code = FailureCode::Other;
};

// Why the copy that had to be kept before a replacement was not made; the
// file itself is then unchanged.
struct CopyFailure {
    enum class Step {
        // The file could not be read to decide whether it needs a copy.
        Reading,
        // It needs one, and `copy` could not be written.
        Copying,
    };

    Step step = Step::Reading;
    std::string reason;
    std::filesystem::path copy;
    // What decisions take from `reason`.
    FailureCode code = FailureCode::Other;
};

} // namespace varnholt
