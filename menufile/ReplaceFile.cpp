#include "ReplaceFile.h"

#include "FileHandle.h"

#include <cerrno>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace varnholt {

namespace {

namespace fs = std::filesystem;

constexpr fs::perms kAnyWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Removes the temporary file unless it has become the target.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path)
        : m_path(std::move(path)) {}
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile() {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove(m_path, ignored);
        }
    }

    [[nodiscard]] const fs::path &Path() const { return m_path; }
    void Keep() { m_path.clear(); }

private:
    fs::path m_path;
};

// Names carry no leading dot: some platforms treat such files as hidden.
fs::path TemporaryNameBeside(const fs::path &target, unsigned number) {
    fs::path name = target;
    name += ".varnholt-" + std::to_string(number) + ".tmp";
    return name;
}

// Creates a new temporary file beside `target`; never reuses an existing one.
FileHandle CreateTemporaryBeside(const fs::path &target, fs::path &created) {
    std::random_device seed;
    std::minstd_rand numbers(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = TemporaryNameBeside(target, numbers());
        if (FileHandle file = CreateNewFile(candidate)) {
            created = std::move(candidate);
            return file;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

// Root may write anything, so a file without any write bit counts as read-only
// for everyone: replacing it would undo a player's explicit protection.
bool MayReplace([[maybe_unused]] const fs::path &target, fs::perms permissions) {
    if ((permissions & kAnyWrite) == fs::perms::none) {
        return false;
    }
#ifdef _WIN32
    return true; // the read-only attribute shows as missing write bits
#else
    return access(target.c_str(), W_OK) == 0;
#endif
}

bool FlushToDisk(std::FILE *file) {
    if (std::fflush(file) != 0) {
        return false;
    }
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

} // namespace

std::optional<std::string> ReplaceFile(const fs::path &target, std::string_view bytes) {
    std::error_code error;
    const fs::file_status old = fs::status(target, error);
    const bool replacing = fs::exists(old);
    if (replacing && fs::is_directory(old)) {
        return "a folder of that name is in the way";
    }
    if (replacing && !fs::is_regular_file(old)) {
        return "it is not a regular file";
    }
    if (replacing && !MayReplace(target, old.permissions())) {
        return "the file is read-only";
    }

    fs::path temporaryPath;
    FileHandle file = CreateTemporaryBeside(target, temporaryPath);
    if (!file) {
        return LastErrorText();
    }
    TemporaryFile temporary(temporaryPath);

    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        !FlushToDisk(file.get())) {
        return LastErrorText();
    }
    if (!CloseChecked(std::move(file))) {
        return LastErrorText();
    }
    if (replacing) {
        fs::permissions(temporary.Path(), old.permissions(), error);
        if (error) {
            return error.message();
        }
    }
    fs::rename(temporary.Path(), target, error);
    if (error) {
        return error.message();
    }
    temporary.Keep();
    return std::nullopt;
}

} // namespace varnholt
