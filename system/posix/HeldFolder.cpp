/*
 * Looks into folders through open descriptors: Open resolves a path once, and Sub, Enter and List
 * then work relative to the held descriptor, so renaming the folder meanwhile does not divert
 * them. Each HeldFolder owns its descriptor through Held, while m_path is a name carried along and
 * extended at each step down. A moved-from object has no Held, so it may only be destroyed or
 * assigned to.
 */
#include "HeldFolder.h"

#include "posix/Descriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace varnholt {

namespace {

// O_DIRECTORY makes the open fail on anything but a folder, so no separate check is needed and a
// FIFO is refused rather than waited on.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

HeldFolder::Kind KindOfMode(mode_t mode) {
    return S_ISDIR(mode)   ? HeldFolder::Kind::Folder
           : S_ISLNK(mode) ? HeldFolder::Kind::Link
           : S_ISREG(mode) ? HeldFolder::Kind::File
                           : HeldFolder::Kind::Other;
}

} // namespace

struct HeldFolder::Held {
    explicit Held(Descriptor held)
        : folder(std::move(held)) {}

    Descriptor folder;
};

HeldFolder::HeldFolder(std::filesystem::path path, std::unique_ptr<Held> held)
    : m_path(std::move(path))
    , m_held(std::move(held)) {}

// Defaulted here, where Held is complete, since unique_ptr needs the full type to delete it.
HeldFolder::HeldFolder(HeldFolder &&other) noexcept = default;
HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept = default;
HeldFolder::~HeldFolder() = default;

std::optional<HeldFolder> HeldFolder::Open(const std::filesystem::path &path) {
    Descriptor folder(::open(path.c_str(), kFolderFlags));
    if (!folder.IsOpen()) {
        return std::nullopt;
    }
    return HeldFolder(path, std::make_unique<Held>(std::move(folder)));
}

std::optional<HeldFolder> HeldFolder::Sub(const std::filesystem::path &name) const {
    // With O_NOFOLLOW a link as the last part of `name` fails the open, even when it leads to a
    // folder.
    Descriptor folder(::openat(m_held->folder.Get(), name.c_str(), kFolderFlags | O_NOFOLLOW));
    if (!folder.IsOpen()) {
        return std::nullopt;
    }
    return HeldFolder(m_path / name, std::make_unique<Held>(std::move(folder)));
}

EnteredFolder HeldFolder::Enter(const std::filesystem::path &name) const {
    // Opened here as Sub does it, because errno from the failed open decides what follows.
    Descriptor folder(::openat(m_held->folder.Get(), name.c_str(), kFolderFlags | O_NOFOLLOW));
    if (folder.IsOpen()) {
        return {HeldFolder(m_path / name, std::make_unique<Held>(std::move(folder))), false};
    }
    // A link, a file or an unreadable folder fails otherwise.
    if (errno == ENOENT) {
        return {};
    }
    struct stat status {};
    // AT_SYMLINK_NOFOLLOW describes the link itself, not its target; a failed look counts as no
    // link.
    return {std::nullopt,
            ::fstatat(m_held->folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode)};
}

std::vector<HeldFolder::Entry> HeldFolder::List() const {
    std::vector<Entry> entries;
    // Read straight from the descriptor, which stays this folder's: a large
    // buffer takes a whole game's folder in one call.
    alignas(dirent64) std::array<char, 32768> buffer;
    for (;;) {
        const ssize_t got = ::getdents64(m_held->folder.Get(), buffer.data(), buffer.size());
        if (got <= 0) {
            return entries;
        }
        for (ssize_t at = 0; at < got;) {
            dirent64 entry;
            // Only the fixed head is copied: a record is as long as its name needs, so copying a
            // whole dirent64 could read past the buffer's end.
            std::memcpy(&entry, buffer.data() + at, offsetof(dirent64, d_name));
            const char *name = buffer.data() + at + offsetof(dirent64, d_name);
            // Advanced before either `continue` below, which would otherwise repeat this record; a
            // d_reclen of 24 at offset 0 puts the next record at 24.
            at += entry.d_reclen;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            Kind kind = entry.d_type == DT_DIR   ? Kind::Folder
                        : entry.d_type == DT_LNK ? Kind::Link
                        : entry.d_type == DT_REG ? Kind::File
                                                 : Kind::Other;
            // Some file systems leave the kind to a look of its own.
            if (entry.d_type == DT_UNKNOWN) {
                struct stat status {};
                if (::fstatat(m_held->folder.Get(), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                kind = KindOfMode(status.st_mode);
            }
            entries.push_back({name, kind});
        }
    }
}

} // namespace varnholt
