// A file system that stands in for a slow disk holding a Steam library with
// the game: `steamapps/common` holds GAMES empty game folders and `SoF2` with
// SoF2MP.exe. Calls are answered one at a time, each after EACH_MS (a
// spinning disk's seek), the very first after FIRST_MS (a disk spinning up).
// Usage: varnholt_slow_disk MOUNT_POINT EACH_MS FIRST_MS GAMES (stays in the
// foreground).
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace {

int g_each = 0;
int g_first = 0;
int g_games = 0;
std::atomic<bool> g_answered{false};

constexpr std::string_view kCommon = "/steamapps/common";
constexpr std::string_view kGame = "/steamapps/common/SoF2";
constexpr std::string_view kExecutable = "/steamapps/common/SoF2/SoF2MP.exe";

void Wait() {
    const int delay = g_answered.exchange(true) ? g_each : g_first + g_each;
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

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 5) {
        return 2;
    }
    g_each = std::stoi(argv[2]);
    g_first = std::stoi(argv[3]);
    g_games = std::stoi(argv[4]);
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readdir = ReadFolder;
    operations.opendir = OpenFolder;
    // In the foreground, and one call at a time, as a disk answers.
    char *arguments[] = {argv[0], const_cast<char *>("-f"), const_cast<char *>("-s"), argv[1],
                         nullptr};
    return fuse_main(4, arguments, &operations, nullptr);
}
