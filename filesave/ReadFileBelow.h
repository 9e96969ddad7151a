#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace varnholt {

struct ReadOutcome {
    enum class Status {
        Read,
        // Nothing by that name, or not a plain regular file.
        Absent,
        // There, but it could not be read; `reason` says why.
        Failed,
    };
    Status status = Status::Absent;
    std::string reason; // when Failed, in the operating system's words
};

// Takes the file's bytes a block at a time, in order.
using BlockReader = std::function<void(std::string_view block)>;

// Reads the whole file `relative` below the folder `base` into `read`, never
// waiting on it: something that is not a plain regular file is never opened.
[[nodiscard]] ReadOutcome ReadFileBelow(const std::filesystem::path &base,
                                        const std::filesystem::path &relative,
                                        const BlockReader &read);

} // namespace varnholt
