#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace varnholt {

// A file as someone last found it: no file, or a file holding particular
// bytes. A caller that keeps it can have a later replacement go ahead only
// while the file still holds just that.
struct FileState {
    // Which file the name led to: the device (on Windows the volume) and the
    // file's number on it. It tells that there was a file, and which one, but
    // two states are compared by their bytes alone: drives that do not keep
    // file numbers (FAT, exFAT, FUSE drives, SMB shares with noserverino) give
    // a file a new one whenever the kernel forgets it or the drive is mounted
    // again, and a file holding the same bytes loses the player nothing.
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

    // The same menu: both no file, or both a file holding the same bytes.
    friend bool operator==(const FileState &a, const FileState &b) {
        return a.Exists() == b.Exists() && a.bytes == b.bytes;
    }
};

} // namespace varnholt
