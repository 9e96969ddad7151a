#pragma once

#include <filesystem>
#include <string>

namespace varnholt::test {

enum class Drive { Fat, Ntfs };

[[nodiscard]] const char *DriveName(Drive drive);

// A file system mounted for one test, as root, and unmounted at the end.
class Mount {
public:
    // A tmpfs over `at` with mount options such as "size=12k".
    [[nodiscard]] static Mount Tmpfs(const std::filesystem::path &at, const std::string &options);
    // A fresh image of `drive`, made in `place` and mounted through its FUSE
    // driver (fusefat, ntfs-3g) on a folder there.
    [[nodiscard]] static Mount Image(const std::filesystem::path &place, Drive drive);
    // A fresh FAT image made in `place`, mounted by the kernel's own vfat
    // driver through a loop device, which refuses to change modes with EPERM.
    [[nodiscard]] static Mount KernelFat(const std::filesystem::path &place);

    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;
    ~Mount();

    // Empty when mounted; otherwise why not.
    [[nodiscard]] const std::string &Problem() const { return m_problem; }
    [[nodiscard]] const std::filesystem::path &Path() const { return m_path; }
    // Remounts read-only. Empty on success, otherwise the reason.
    [[nodiscard]] std::string MakeReadOnly() const;

private:
    Mount(std::filesystem::path path, std::string problem);

    std::filesystem::path m_path;
    std::string m_problem;
};

} // namespace varnholt::test
