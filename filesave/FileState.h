#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnholt {

// A file as someone last found it: no file, or one particular file holding
// particular bytes. A caller that keeps it can have a later replacement go
// ahead only while the file is still just that.
struct FileState {
    // Which file the name led to: the device (on Windows the volume) and the
    // file's number on it.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t number = 0;

        friend bool operator==(const Identity &, const Identity &) = default;
    };

    // None: there was no file.
    std::optional<Identity> identity;
    // None: there was a file, but its bytes could not be read; such a state
    // never matches a file that can be.
    std::optional<std::string> bytes;

    [[nodiscard]] bool Exists() const { return identity.has_value(); }

    friend bool operator==(const FileState &, const FileState &) = default;
};

} // namespace varnholt
