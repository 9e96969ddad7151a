#pragma once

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
    };

    std::string reason;
    Left left = Left::Unchanged;
};

} // namespace varnholt
