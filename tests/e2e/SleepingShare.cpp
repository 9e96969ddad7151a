// A file system that stands in for a network share that has stopped
// answering (a sleeping NAS, a dead sshfs or NFS mount): its root is an empty
// folder, and every look-up or listing below it sleeps for an hour.
// Usage: varnholt_sleeping_share MOUNT_POINT (stays in the foreground).
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

void Sleep() {
    std::this_thread::sleep_for(std::chrono::hours(1));
}

int GetAttributes(const char *path, struct stat *attributes, fuse_file_info *) {
    if (std::strcmp(path, "/") != 0) {
        Sleep();
        return -ENOENT;
    }
    *attributes = {};
    attributes->st_mode = S_IFDIR | 0755;
    attributes->st_nlink = 2;
    return 0;
}

int ReadFolder(const char *, void *, fuse_fill_dir_t, off_t, fuse_file_info *, fuse_readdir_flags) {
    Sleep();
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 2) {
        return 2;
    }
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readdir = ReadFolder;
    // In the foreground, and one thread per call, so every caller sleeps.
    char *arguments[] = {argv[0], const_cast<char *>("-f"), argv[1], nullptr};
    return fuse_main(3, arguments, &operations, nullptr);
}
