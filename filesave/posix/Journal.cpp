#include "posix/Journal.h"

#include "FileHandle.h"
#include "posix/Descriptor.h"
#include "posix/FolderFlush.h"
#include "posix/StateFolder.h"
#include "posix/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

// The path, the old bytes and the new bytes' digests follow this header, whose
// sizes say where each ends: a path may hold any byte, a line break included.
constexpr std::string_view kFirstLine = "varnholt journal 2\n";
// A crash leaves a file overwritten in place torn at sector boundaries (a
// killed write at a page's, a power cut at a sector's), besides the old and
// the new end: the new bytes are known sector by sector by a digest, so the
// journal needs little more room than the old bytes.
constexpr std::size_t kSector = 512;
constexpr std::size_t kDigestSize = 8;
// The longest journal read back: its header (five numbers of at most 20
// digits), a path of PATH_MAX, the largest old bytes and the digests of the
// largest new ones. A longer one is never written, as it would not be read.
constexpr std::size_t kLargestJournal =
    kFirstLine.size() + 5 * 21 + PATH_MAX + kLargestJournalledFile +
    (kLargestJournalledFile + kSector - 1) / kSector * kDigestSize;

std::string JournalName(const struct stat &file) {
    return FileKey(file) + ".journal";
}

// 64-bit FNV-1a, in its eight bytes, lowest first.
std::string Digest(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    std::string digest(kDigestSize, '\0');
    for (char &byte : digest) {
        byte = static_cast<char>(hash & 0xFF);
        hash >>= 8;
    }
    return digest;
}

std::string SectorDigests(std::string_view bytes) {
    std::string digests;
    for (std::size_t at = 0; at < bytes.size(); at += kSector) {
        digests += Digest(bytes.substr(at, kSector));
    }
    return digests;
}

struct JournalContents {
    dev_t device = 0;
    ino_t inode = 0;
    std::string oldBytes;
    std::size_t newSize = 0;
    std::string newDigests; // one per sector

    // Whether the sector of `now` at `at` is the new one; where the new bytes
    // end inside it, the rest must be the old bytes not yet cut off.
    [[nodiscard]] bool NewSectorAt(std::string_view now, std::size_t at) const {
        const std::size_t end = std::min(at + kSector, newSize);
        const std::size_t nowEnd = std::min(at + kSector, now.size());
        return at < newSize && nowEnd >= end &&
               Digest(now.substr(at, end - at)) ==
                   std::string_view(newDigests).substr(at / kSector * kDigestSize, kDigestSize) &&
               nowEnd <= std::max(end, oldBytes.size()) &&
               now.substr(end, nowEnd - end) ==
                   std::string_view(oldBytes).substr(std::min(end, oldBytes.size()), nowEnd - end);
    }

    // Whether the sector of `now` at `at` is not yet written: the old bytes,
    // and beyond their end zeros, which a power cut leaves where the file
    // was lengthened but its new bytes never reached the disk.
    [[nodiscard]] bool UnwrittenSectorAt(std::string_view now, std::size_t at) const {
        const std::size_t nowEnd = std::min(at + kSector, now.size());
        const std::size_t oldEnd = std::clamp(oldBytes.size(), at, nowEnd);
        return now.substr(at, oldEnd - at) ==
                   std::string_view(oldBytes).substr(std::min(at, oldBytes.size()), oldEnd - at) &&
               now.substr(oldEnd, nowEnd - oldEnd).find_first_not_of('\0') ==
                   std::string_view::npos;
    }

    // Whether the cut-short save could have left a file of this size. One
    // that shortens the file cuts it only once every new byte is written,
    // and a truncate is whole or not at all: the old size or the new one. One
    // that lengthens it may stop anywhere between the two.
    [[nodiscard]] bool SizeLeftBy(std::size_t size) const {
        if (newSize < oldBytes.size()) {
            return size == oldBytes.size() || size == newSize;
        }
        return size >= oldBytes.size() && size <= newSize;
    }

    [[nodiscard]] bool IsNew(std::string_view now) const {
        if (now.size() != newSize) {
            return false;
        }
        for (std::size_t at = 0; at < now.size(); at += kSector) {
            if (!NewSectorAt(now, at)) {
                return false;
            }
        }
        return true;
    }

    // Whether `now` is what overwriting the old bytes with the new ones can
    // leave when cut short at any point, by a kill or a power cut: each sector
    // the new one or not yet written, at a size that save could have left.
    [[nodiscard]] bool IsTorn(std::string_view now) const {
        if (!SizeLeftBy(now.size())) {
            return false;
        }
        for (std::size_t at = 0; at < now.size(); at += kSector) {
            if (!UnwrittenSectorAt(now, at) && !NewSectorAt(now, at)) {
                return false;
            }
        }
        return true;
    }
};

std::string Serialise(const struct stat &file, const std::string &path, std::string_view oldBytes,
                      std::string_view newBytes) {
    const std::string digests = SectorDigests(newBytes);
    std::string text(kFirstLine);
    text += std::to_string(file.st_dev) + " " + std::to_string(file.st_ino) + " " +
            std::to_string(path.size()) + " " + std::to_string(oldBytes.size()) + " " +
            std::to_string(newBytes.size()) + "\n";
    text += path;
    text += oldBytes;
    text += digests;
    return text;
}

std::optional<JournalContents> Parse(std::string_view text) {
    if (!text.starts_with(kFirstLine)) {
        return std::nullopt;
    }
    text.remove_prefix(kFirstLine.size());
    const std::size_t sizesEnd = text.find('\n');
    if (sizesEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string numbers(text.substr(0, sizesEnd));
    text.remove_prefix(sizesEnd + 1);
    unsigned long long fields[5] = {};
    const char *at = numbers.c_str();
    for (unsigned long long &field : fields) {
        char *end = nullptr;
        errno = 0;
        field = std::strtoull(at, &end, 10);
        if (end == at || errno != 0) {
            return std::nullopt;
        }
        at = end;
    }
    const auto [device, inode, pathSize, oldSize, newSize] = fields;
    const unsigned long long digestsSize = (newSize + kSector - 1) / kSector * kDigestSize;
    if (*at != '\0' || pathSize > text.size() || oldSize > text.size() - pathSize ||
        digestsSize != text.size() - pathSize - oldSize) {
        return std::nullopt;
    }
    JournalContents contents;
    contents.device = static_cast<dev_t>(device);
    contents.inode = static_cast<ino_t>(inode);
    // The path is a hint for a person who reads the journal; nothing here
    // decides on it.
    contents.oldBytes = text.substr(pathSize, oldSize);
    contents.newSize = static_cast<std::size_t>(newSize);
    contents.newDigests = text.substr(pathSize + oldSize);
    return contents;
}

// The journal of `file` in the state folder, open, when it is this user's own
// regular file with no other name and no access for others.
Descriptor OpenOwnJournal(const StateFolder &state, const struct stat &file) {
    Descriptor journal(openat(state.folder.Get(), JournalName(file).c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!journal.IsOpen() || fstat(journal.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid() || status.st_nlink != 1 || (status.st_mode & 077) != 0) {
        return {};
    }
    return journal;
}

// Whether anything has the journal's name in the state folder, looked up by
// its path: where nothing has, as at nearly every start and save, the folder
// need not be opened and checked.
bool MayHaveJournal(const struct stat &file) {
    struct stat seen {};
    return fstatat(AT_FDCWD, (StateFolderPath() / JournalName(file)).c_str(), &seen,
                   AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
}

} // namespace

std::optional<std::string> WriteJournal(const struct stat &file, const fs::path &path,
                                        std::string_view oldBytes, std::string_view newBytes) {
    // Made by the first save only: each level made again would fail.
    StateFolder state = OpenStateFolder();
    const fs::path folder = state.path;
    const auto failed = [&folder](const std::string &reason) {
        return "its old contents could not be kept in " + folder.string() +
               " for a save in place (" + reason + ")";
    };
    if (!state.folder.IsOpen()) {
        if (auto failure = MakeStateFolder(folder)) {
            return failed(*failure);
        }
        state = OpenStateFolder();
    }
    if (!state.folder.IsOpen()) {
        return failed(state.problem);
    }
    const std::string text =
        Serialise(file, fs::absolute(path).lexically_normal().string(), oldBytes, newBytes);
    if (text.size() > kLargestJournal) {
        return failed("the file is too large for it");
    }
    const std::string name = JournalName(file);
    const std::string partial = name + ".partial";
    unlinkat(state.folder.Get(), partial.c_str(), 0);
    Descriptor out(openat(state.folder.Get(), partial.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.IsOpen()) {
        return failed(LastErrorText());
    }
    if (auto failure = WriteAllAt(out.Get(), 0, text)) {
        unlinkat(state.folder.Get(), partial.c_str(), 0);
        return failed(*failure);
    }
    if (fsync(out.Get()) != 0 || !out.CloseChecked() ||
        renameat(state.folder.Get(), partial.c_str(), state.folder.Get(), name.c_str()) != 0) {
        const std::string reason = LastErrorText();
        unlinkat(state.folder.Get(), partial.c_str(), 0);
        return failed(reason);
    }
    if (auto failure = FlushFolder(state.folder.Get())) {
        unlinkat(state.folder.Get(), name.c_str(), 0);
        return failed(*failure);
    }
    return std::nullopt;
}

bool HasJournal(const struct stat &file) {
    if (!MayHaveJournal(file)) {
        return false;
    }
    const StateFolder state = OpenStateFolder();
    return state.folder.IsOpen() && OpenOwnJournal(state, file).IsOpen();
}

void RemoveJournal(const struct stat &file) {
    const StateFolder state = OpenStateFolder();
    if (state.folder.IsOpen()) {
        unlinkat(state.folder.Get(), JournalName(file).c_str(), 0);
    }
}

Recovery RecoverFromJournal(int descriptor, const struct stat &file) {
    if (!MayHaveJournal(file)) {
        return Recovery::NothingToDo;
    }
    const StateFolder state = OpenStateFolder();
    if (!state.folder.IsOpen()) {
        return Recovery::NothingToDo;
    }
    const Descriptor in = OpenOwnJournal(state, file);
    if (!in.IsOpen()) {
        return Recovery::NothingToDo;
    }
    const std::string name = JournalName(file);
    std::string text;
    switch (ReadWhole(in.Get(), kLargestJournal, text)) {
    case ReadResult::Read:
        break;
    case ReadResult::Short:
        // Part of a journal would pass for one a crash cut short, and go.
        return Recovery::Unread;
    case ReadResult::TooLarge:
    case ReadResult::Failed:
        return Recovery::NothingToDo;
    }
    const std::optional<JournalContents> contents = Parse(text);
    if (!contents || contents->device != file.st_dev || contents->inode != file.st_ino) {
        // Not a whole journal of this file: a save cut short while writing it
        // had changed nothing yet.
        unlinkat(state.folder.Get(), name.c_str(), 0);
        return Recovery::NothingToDo;
    }
    std::string now;
    switch (ReadWhole(descriptor, kLargestJournalledFile, now)) {
    case ReadResult::Read:
        break;
    case ReadResult::Short:
        // Part of the file would pass for one written since, or torn.
        return Recovery::Unread;
    case ReadResult::TooLarge:
    case ReadResult::Failed:
        return Recovery::Failed;
    }
    if (now == contents->oldBytes || contents->IsNew(now)) {
        unlinkat(state.folder.Get(), name.c_str(), 0);
        return Recovery::NothingToDo;
    }
    if (!contents->IsTorn(now)) {
        // Written whole since, by another program or by a save whose journal
        // is elsewhere (another user's): that is the file now.
        unlinkat(state.folder.Get(), name.c_str(), 0);
        return Recovery::Dropped;
    }
    if (WriteAllAt(descriptor, 0, contents->oldBytes) ||
        ftruncate(descriptor, static_cast<off_t>(contents->oldBytes.size())) != 0 ||
        fsync(descriptor) != 0) {
        return Recovery::Failed;
    }
    unlinkat(state.folder.Get(), name.c_str(), 0);
    return Recovery::Restored;
}

} // namespace varnholt
