// File systems that stand in for awkward disks, in the foreground:
//   varnholt_slow_disk MOUNT_POINT EACH_MS FIRST_MS GAMES [PAUSE_MS]
// A slow disk holding a Steam library with the game: `steamapps/common` holds
// GAMES empty game folders and `SoF2` with SoF2MP.exe. Calls are answered one
// at a time, each after EACH_MS (a spinning disk's seek), the very first after
// FIRST_MS (a disk spinning up), and the 20th after PAUSE_MS more (a disk that
// stops a moment in the middle of a walk, as one under load does).
//   varnholt_slow_disk --short-reads PERCENT SEED FOLDER MOUNT_POINT
// FOLDER, read and written through, on a drive whose reads come back short:
// PERCENT of them (drawn from SEED; 100: every one) give half of what they
// would. It is mounted without direct_io, so the kernel takes such a read as
// the end of the file, while the file's size still says otherwise.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>

namespace {

int g_each = 0;
int g_first = 0;
int g_games = 0;
int g_pause = 0;
std::atomic<bool> g_answered{false};
std::atomic<int> g_calls{0};
constexpr int kPausedCall = 20;

constexpr std::string_view kCommon = "/steamapps/common";
constexpr std::string_view kGame = "/steamapps/common/SoF2";
constexpr std::string_view kExecutable = "/steamapps/common/SoF2/SoF2MP.exe";

void Wait() {
    const int delay = (g_answered.exchange(true) ? g_each : g_first + g_each) +
                      (++g_calls == kPausedCall ? g_pause : 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

// The name of an empty game folder: "/steamapps/common/Game N", N below GAMES.
bool IsOtherGame(std::string_view path) {
    const std::string_view prefix = "/steamapps/common/Game ";
    if (path.substr(0, prefix.size()) != prefix) {
        return false;
    }
    const std::string number(path.substr(prefix.size()));
    return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
           number.size() < 6 && std::stoi(number) < g_games;
}

bool IsFolder(std::string_view path) {
    return path == "/" || path == "/steamapps" || path == kCommon || path == kGame ||
           IsOtherGame(path);
}

int GetAttributes(const char *path, struct stat *attributes, fuse_file_info *) {
    Wait();
    *attributes = {};
    if (IsFolder(path)) {
        attributes->st_mode = S_IFDIR | 0755;
        attributes->st_nlink = 2;
        return 0;
    }
    if (path == kExecutable) {
        attributes->st_mode = S_IFREG | 0644;
        attributes->st_nlink = 1;
        attributes->st_size = 2;
        return 0;
    }
    return -ENOENT;
}

int ReadFolder(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *,
               fuse_readdir_flags) {
    Wait();
    if (!IsFolder(path)) {
        return -ENOENT;
    }
    const auto add = [&](const std::string &name, mode_t mode) {
        struct stat status {};
        status.st_mode = mode;
        fill(buffer, name.c_str(), &status, 0, static_cast<fuse_fill_dir_flags>(0));
    };
    add(".", S_IFDIR);
    add("..", S_IFDIR);
    const std::string_view folder = path;
    if (folder == "/") {
        add("steamapps", S_IFDIR);
    } else if (folder == "/steamapps") {
        add("common", S_IFDIR);
    } else if (folder == kCommon) {
        for (int game = 0; game < g_games; ++game) {
            add("Game " + std::to_string(game), S_IFDIR);
        }
        add("SoF2", S_IFDIR);
    } else if (folder == kGame) {
        add("SoF2MP.exe", S_IFREG);
    }
    return 0;
}

int OpenFolder(const char *path, fuse_file_info *) {
    Wait();
    return IsFolder(path) ? 0 : -ENOENT;
}

// The drive with short reads: every call is the same call on FOLDER.
std::string g_folder;
int g_shortPercent = 0;
std::minstd_rand g_draws;

std::string Under(const char *path) {
    return g_folder + path;
}

int Failed() {
    return -errno;
}

int Attributes(const char *path, struct stat *attributes, fuse_file_info *file) {
    const int result = file != nullptr ? fstat(static_cast<int>(file->fh), attributes)
                                       : lstat(Under(path).c_str(), attributes);
    return result == 0 ? 0 : Failed();
}

int List(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *,
         fuse_readdir_flags) {
    DIR *folder = opendir(Under(path).c_str());
    if (folder == nullptr) {
        return Failed();
    }
    while (const dirent *entry = readdir(folder)) {
        fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    }
    closedir(folder);
    return 0;
}

int Open(const char *path, fuse_file_info *file) {
    const int descriptor = open(Under(path).c_str(), file->flags);
    if (descriptor < 0) {
        return Failed();
    }
    file->fh = static_cast<std::uint64_t>(descriptor);
    return 0;
}

int Create(const char *path, mode_t mode, fuse_file_info *file) {
    const int descriptor = open(Under(path).c_str(), file->flags | O_CREAT, mode);
    if (descriptor < 0) {
        return Failed();
    }
    file->fh = static_cast<std::uint64_t>(descriptor);
    return 0;
}

int ReadShort(const char *, char *buffer, std::size_t size, off_t offset, fuse_file_info *file) {
    ssize_t count = pread(static_cast<int>(file->fh), buffer, size, offset);
    if (count < 0) {
        return Failed();
    }
    if (std::uniform_int_distribution<int>(0, 99)(g_draws) < g_shortPercent) {
        count /= 2;
    }
    return static_cast<int>(count);
}

int Write(const char *, const char *bytes, std::size_t size, off_t offset, fuse_file_info *file) {
    const ssize_t count = pwrite(static_cast<int>(file->fh), bytes, size, offset);
    return count < 0 ? Failed() : static_cast<int>(count);
}

int Flush(const char *, int onlyData, fuse_file_info *file) {
    const int descriptor = static_cast<int>(file->fh);
    return (onlyData != 0 ? fdatasync(descriptor) : fsync(descriptor)) == 0 ? 0 : Failed();
}

int Release(const char *, fuse_file_info *file) {
    close(static_cast<int>(file->fh));
    return 0;
}

int Truncate(const char *path, off_t size, fuse_file_info *file) {
    const int result = file != nullptr ? ftruncate(static_cast<int>(file->fh), size)
                                       : truncate(Under(path).c_str(), size);
    return result == 0 ? 0 : Failed();
}

// As most drives through FUSE: no exchange of two names.
int Rename(const char *from, const char *to, unsigned flags) {
    if ((flags & RENAME_EXCHANGE) != 0) {
        return -EINVAL;
    }
    return renameat2(AT_FDCWD, Under(from).c_str(), AT_FDCWD, Under(to).c_str(), flags) == 0
               ? 0
               : Failed();
}

int Link(const char *from, const char *to) {
    return link(Under(from).c_str(), Under(to).c_str()) == 0 ? 0 : Failed();
}

int Remove(const char *path) {
    return unlink(Under(path).c_str()) == 0 ? 0 : Failed();
}

int MakeFolder(const char *path, mode_t mode) {
    return mkdir(Under(path).c_str(), mode) == 0 ? 0 : Failed();
}

int RemoveFolder(const char *path) {
    return rmdir(Under(path).c_str()) == 0 ? 0 : Failed();
}

int ChangeMode(const char *path, mode_t mode, fuse_file_info *file) {
    const int result = file != nullptr ? fchmod(static_cast<int>(file->fh), mode)
                                       : chmod(Under(path).c_str(), mode);
    return result == 0 ? 0 : Failed();
}

int ChangeOwner(const char *path, uid_t owner, gid_t group, fuse_file_info *file) {
    const int result = file != nullptr ? fchown(static_cast<int>(file->fh), owner, group)
                                       : lchown(Under(path).c_str(), owner, group);
    return result == 0 ? 0 : Failed();
}

int SetTimes(const char *path, const timespec times[2], fuse_file_info *file) {
    const int result = file != nullptr
                           ? futimens(static_cast<int>(file->fh), times)
                           : utimensat(AT_FDCWD, Under(path).c_str(), times, AT_SYMLINK_NOFOLLOW);
    return result == 0 ? 0 : Failed();
}

int Space(const char *path, struct statvfs *space) {
    return statvfs(Under(path).c_str(), space) == 0 ? 0 : Failed();
}

int MountShortReads(char *program, char *mountPoint) {
    fuse_operations operations{};
    operations.getattr = Attributes;
    operations.readdir = List;
    operations.open = Open;
    operations.create = Create;
    operations.read = ReadShort;
    operations.write = Write;
    operations.fsync = Flush;
    operations.release = Release;
    operations.truncate = Truncate;
    operations.rename = Rename;
    operations.link = Link;
    operations.unlink = Remove;
    operations.mkdir = MakeFolder;
    operations.rmdir = RemoveFolder;
    operations.chmod = ChangeMode;
    operations.chown = ChangeOwner;
    operations.utimens = SetTimes;
    operations.statfs = Space;
    // One call at a time, so that a seed gives the same reads every time.
    char *arguments[] = {program, const_cast<char *>("-f"), const_cast<char *>("-s"), mountPoint,
                         nullptr};
    return fuse_main(4, arguments, &operations, nullptr);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc == 6 && std::string_view(argv[1]) == "--short-reads") {
        g_shortPercent = std::stoi(argv[2]);
        g_draws.seed(static_cast<std::minstd_rand::result_type>(std::stoul(argv[3])));
        g_folder = argv[4];
        return MountShortReads(argv[0], argv[5]);
    }
    if (argc != 5 && argc != 6) {
        return 2;
    }
    g_each = std::stoi(argv[2]);
    g_first = std::stoi(argv[3]);
    g_games = std::stoi(argv[4]);
    g_pause = argc == 6 ? std::stoi(argv[5]) : 0;
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readdir = ReadFolder;
    operations.opendir = OpenFolder;
    // In the foreground, and one call at a time, as a disk answers.
    char *arguments[] = {argv[0], const_cast<char *>("-f"), const_cast<char *>("-s"), argv[1],
                         nullptr};
    return fuse_main(4, arguments, &operations, nullptr);
}
