/*
 * Mounts small filesystems for tests and reports failure as text instead of throwing it. The
 * factory functions return a Mount holding a path and a problem string, where an empty string
 * means success. That string also decides whether the destructor unmounts. Image and KernelFat
 * chain shell steps, each running only while no earlier one has failed.
 */
#include "Mounts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/mount.h>

namespace varnholt::test {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path &path) {
    return "'" + path.string() + "'";
}

// Runs a shell command quietly; empty on success, otherwise what failed.
std::string Run(const std::string &command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        return "\"" + command + "\" failed";
    }
    return {};
}

// Uses the shell's own lookup, so a program counts as installed only if the PATH that Run sees has
// it.
std::string Installed(const char *program) {
    if (Run(std::string("command -v ") + program).empty()) {
        return {};
    }
    return std::string(program) + " is not installed";
}

} // namespace

const char *DriveName(Drive drive) {
    return drive == Drive::Fat ? "FAT" : "NTFS";
}

Mount::Mount(fs::path path, std::string problem)
    : m_path(std::move(path))
    , m_problem(std::move(problem)) {}

Mount::~Mount() {
    // With a problem set nothing was mounted here, and unmounting could detach something else at
    // that path.
    if (m_problem.empty()) {
        // A lazy detach succeeds even while files below the path are still open.
        umount2(m_path.c_str(), MNT_DETACH);
    }
}

Mount Mount::Tmpfs(const fs::path &at, const std::string &options) {
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return {at, std::strerror(errno)};
    }
    return {at, {}};
}

Mount Mount::Image(const fs::path &place, Drive drive) {
    const fs::path image = place / "drive.img";
    const fs::path folder = place / "drive";
    fs::create_directory(folder);
    if (!fs::exists("/dev/fuse")) {
        return {folder, "there is no /dev/fuse"};
    }
    const char *format = drive == Drive::Fat ? "mkfs.vfat" : "mkntfs";
    const char *driver = drive == Drive::Fat ? "fusefat" : "ntfs-3g";
    for (const char *program : {format, driver}) {
        if (std::string missing = Installed(program); !missing.empty()) {
            return {folder, missing};
        }
    }
    std::string problem = Run("truncate -s 16M " + Quoted(image));
    if (problem.empty()) {
        // mkntfs needs -F because the target is a regular file, not a block device; -f skips
        // zeroing the volume.
        problem = Run(drive == Drive::Fat ? "mkfs.vfat " + Quoted(image)
                                          : "mkntfs -F -q -f " + Quoted(image));
    }
    if (problem.empty()) {
        // fusefat mounts read-only unless told otherwise, hence rw+.
        problem = Run(drive == Drive::Fat ? "fusefat -o rw+ " + Quoted(image) + " " + Quoted(folder)
                                          : "ntfs-3g " + Quoted(image) + " " + Quoted(folder));
    }
    return {folder, problem};
}

Mount Mount::KernelFat(const fs::path &place) {
    const fs::path image = place / "drive.img";
    const fs::path folder = place / "drive";
    fs::create_directory(folder);
    if (std::string missing = Installed("mkfs.vfat"); !missing.empty()) {
        return {folder, missing};
    }
    std::string problem = Run("truncate -s 16M " + Quoted(image));
    if (problem.empty()) {
        problem = Run("mkfs.vfat " + Quoted(image));
    }
    if (problem.empty()) {
        // Goes through the kernel's vfat driver on a loop device, so it needs mount privileges but
        // not /dev/fuse.
        problem = Run("mount -t vfat -o loop " + Quoted(image) + " " + Quoted(folder));
    }
    return {folder, problem};
}

std::string Mount::MakeReadOnly() const {
    // A remount acts on the existing mount point, so source and type are ignored and stay null.
    if (mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return std::strerror(errno);
    }
    return {};
}

} // namespace varnholt::test
