#include "posix/AccessCopy.h"

#include "FileHandle.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <sys/xattr.h>
#include <unistd.h>

namespace varnholt {

bool MeansNoUnixModes(int error) {
    return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

namespace {

constexpr const char *kAccessList = "system.posix_acl_access";
constexpr std::string_view kUserAttribute = "user.";

// The attribute's value, or nothing when the file has none by that name.
std::optional<std::string> ReadAttribute(int file, const char *name) {
    for (;;) {
        const ssize_t size = fgetxattr(file, name, nullptr, 0);
        if (size < 0) {
            return std::nullopt;
        }
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = fgetxattr(file, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
    }
}

std::vector<std::string> AttributeNames(int file) {
    std::vector<std::string> names;
    const ssize_t size = flistxattr(file, nullptr, 0);
    if (size <= 0) {
        return names;
    }
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = flistxattr(file, list.data(), list.size());
    if (got <= 0) {
        return names;
    }
    list.resize(static_cast<std::size_t>(got));
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find('\0', start);
        names.emplace_back(list.substr(start, end - start));
        start = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

// The owning group's own permission bits (rwx) in an access list in the
// kernel's form: a 4-byte version, then 8-byte entries of tag, permissions
// and id. Nothing when the list cannot be read.
std::optional<unsigned> OwningGroupBits(std::string_view list) {
    constexpr std::uint16_t kGroupObject = 0x04;
    for (std::size_t at = 4; at + 8 <= list.size(); at += 8) {
        std::uint16_t tag = 0;
        std::uint16_t permissions = 0;
        std::memcpy(&tag, list.data() + at, sizeof tag);
        std::memcpy(&permissions, list.data() + at + 2, sizeof permissions);
        if (tag == kGroupObject) {
            return permissions & 07u;
        }
    }
    return std::nullopt;
}

} // namespace

AccessCopied CopyAccess(int old, const struct stat &oldStatus, int created) {
    AccessCopied copied;
    struct stat now {};
    if (fstat(created, &now) != 0) {
        copied.failure = LastErrorText();
        return copied;
    }
    // Owner first: changing it may clear set-user-ID and set-group-ID bits.
    if (now.st_uid != oldStatus.st_uid || now.st_gid != oldStatus.st_gid) {
        if (fchown(created, oldStatus.st_uid, oldStatus.st_gid) != 0) {
            // Not allowed to give the file away: keep at least the group,
            // where this process belongs to it.
            (void)fchown(created, static_cast<uid_t>(-1), oldStatus.st_gid);
        }
        if (fstat(created, &now) != 0) {
            copied.failure = LastErrorText();
            return copied;
        }
        copied.ownerKept = now.st_uid == oldStatus.st_uid && now.st_gid == oldStatus.st_gid;
    }
    const mode_t mode = oldStatus.st_mode & 07777;
    if (fchmod(created, mode) != 0 && !MeansNoUnixModes(errno)) {
        copied.failure = LastErrorText();
        return copied;
    }
    const std::optional<std::string> list = ReadAttribute(old, kAccessList);
    if (list && fsetxattr(created, kAccessList, list->data(), list->size(), 0) != 0) {
        // With an access list the mode's group bits are its mask, which may
        // allow the owning group more than the list did: narrow them to that.
        copied.notKept.emplace_back("access list");
        const auto group = static_cast<mode_t>(OwningGroupBits(*list).value_or(0) << 3);
        if (fchmod(created, (mode & ~static_cast<mode_t>(070)) | (mode & group)) != 0 &&
            !MeansNoUnixModes(errno)) {
            copied.failure = LastErrorText();
            return copied;
        }
    }
    for (const std::string &name : AttributeNames(old)) {
        if (!std::string_view(name).starts_with(kUserAttribute)) {
            continue;
        }
        const std::optional<std::string> value = ReadAttribute(old, name.c_str());
        if (!value || fsetxattr(created, name.c_str(), value->data(), value->size(), 0) != 0) {
            copied.notKept.push_back("extended attribute " + name);
        }
    }
    return copied;
}

} // namespace varnholt
