/*
 * Makes overwriting a file in place recoverable by first storing its old bytes in a journal in the
 * user's state folder. WriteJournal must succeed before the file is touched, and RemoveJournal
 * belongs after the new bytes are on disk. When a save was cut short between the two,
 * RecoverFromJournal compares the file with the journal and writes the old bytes back if it holds
 * neither the old nor the new contents. The journal is found by the file's device and inode, and
 * the path inside it guards against a reused inode.
 */
#include "Journal.h"

#include "Descriptor.h"
#include "FileHandle.h"
#include "FolderFlush.h"
#include "WholeFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstLine = "varnholt journal\n";

fs::path HomeFolder() {
    if (const char *home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return home;
    }
    if (const passwd *entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

// A relative XDG_STATE_HOME is ignored, as a relative HOME is, so the journal's place does not
// depend on the working folder.
fs::path StateFolder() {
    const char *state = std::getenv("XDG_STATE_HOME");
    fs::path folder =
        state != nullptr && *state == '/' ? fs::path(state) : HomeFolder() / ".local" / "state";
    return folder / "varnholt";
}

// Keyed by device and inode, so a file reached by another path still finds its journal.
fs::path JournalPath(const struct stat &file) {
    return StateFolder() /
           (std::to_string(file.st_dev) + "-" + std::to_string(file.st_ino) + ".journal");
}

// Made private: the journal holds the file's bytes.
std::optional<std::string> MakeStateFolder(const fs::path &folder) {
    fs::path level;
    for (const fs::path &part : folder) {
        // Goes down one level at a time because mkdir makes only the last one; levels already
        // there answer EEXIST.
        level /= part;
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            return LastErrorText();
        }
    }
    return std::nullopt;
}

// The new bytes are known by their size and this digest (64-bit FNV-1a): the
// journal then needs no more room than the old bytes.
std::uint64_t Digest(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// Three lines, then the old bytes follow directly. Going from 120 bytes to 95, the third line
// reads "120 95 " and the digest.
std::string Header(const fs::path &path, std::size_t oldSize, std::string_view newBytes) {
    return std::string(kFirstLine) + path.string() + "\n" + std::to_string(oldSize) + " " +
           std::to_string(newBytes.size()) + " " + std::to_string(Digest(newBytes)) + "\n";
}

struct JournalContents {
    fs::path path;
    std::string oldBytes;
    std::size_t newSize = 0;
    std::uint64_t newDigest = 0;

    [[nodiscard]] bool IsNew(std::string_view bytes) const {
        return bytes.size() == newSize && Digest(bytes) == newDigest;
    }
};

std::optional<JournalContents> ParseJournal(std::string_view text) {
    if (!text.starts_with(kFirstLine)) {
        return std::nullopt;
    }
    text.remove_prefix(kFirstLine.size());
    const std::size_t pathEnd = text.find('\n');
    if (pathEnd == std::string_view::npos) {
        return std::nullopt;
    }
    JournalContents contents;
    contents.path = std::string(text.substr(0, pathEnd));
    text.remove_prefix(pathEnd + 1);
    const std::size_t sizesEnd = text.find('\n');
    if (sizesEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string sizes(text.substr(0, sizesEnd));
    text.remove_prefix(sizesEnd + 1);
    char *end = nullptr;
    const unsigned long long oldSize = std::strtoull(sizes.c_str(), &end, 10);
    // Each strtoull starts where the last one stopped and skips the space between.
    contents.newSize = std::strtoull(end, &end, 10);
    contents.newDigest = std::strtoull(end, nullptr, 10);
    // The old bytes run to the end of the journal, so a header saying 120 with only 80 bytes after
    // it gives nothing.
    if (oldSize != text.size()) {
        return std::nullopt; // cut short: the save never got past writing it
    }
    contents.oldBytes = std::string(text);
    return contents;
}

// One file has many paths (through a linked game folder, or the working
// folder's real path): the journal's path counts as this file's when it still
// leads to it.
bool LeadsTo(const fs::path &path, const struct stat &file) {
    struct stat named {};
    return stat(path.c_str(), &named) == 0 && named.st_dev == file.st_dev &&
           named.st_ino == file.st_ino;
}

} // namespace

std::optional<std::string> WriteJournal(const struct stat &file, const fs::path &path,
                                        std::string_view oldBytes, std::string_view newBytes) {
    const fs::path journal = JournalPath(file);
    const auto failed = [&journal](const std::string &reason) {
        return "its old contents could not be kept in " + journal.parent_path().string() +
               " for a save in place (" + reason + ")";
    };
    if (auto failure = MakeStateFolder(journal.parent_path())) {
        return failed(*failure);
    }
    fs::path partial = journal;
    partial += ".partial";
    // Written under a second name, so recovery, which opens only the final name, does not meet a
    // half-written journal. O_TRUNC reuses a partial file left by an earlier attempt.
    Descriptor out(openat(AT_FDCWD, partial.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.IsOpen()) {
        return failed(LastErrorText());
    }
    const std::string header =
        Header(fs::absolute(path).lexically_normal(), oldBytes.size(), newBytes);
    if (auto failure = WriteAllAt(out.Get(), 0, header)) {
        unlink(partial.c_str());
        return failed(*failure);
    }
    if (auto failure = WriteAllAt(out.Get(), header.size(), oldBytes)) {
        unlink(partial.c_str());
        return failed(*failure);
    }
    // The order matters: the contents must be on disk before the rename makes them the journal, or
    // a power cut could leave the name leading to missing bytes.
    if (fsync(out.Get()) != 0 || !out.CloseChecked() ||
        rename(partial.c_str(), journal.c_str()) != 0) {
        const std::string reason = LastErrorText();
        unlink(partial.c_str());
        return failed(reason);
    }
    // Until the folder is flushed the rename itself may be lost, so the journal does not count as
    // kept.
    if (auto failure = FlushFolderAt(journal.parent_path())) {
        unlink(journal.c_str());
        return failed(*failure);
    }
    return std::nullopt;
}

bool HasJournal(const struct stat &file) {
    struct stat journal {};
    return lstat(JournalPath(file).c_str(), &journal) == 0;
}

void RemoveJournal(const struct stat &file) {
    unlink(JournalPath(file).c_str());
}

Recovery RecoverFromJournal(int descriptor, const struct stat &file, const fs::path &path,
                            const CompleteFileTest &complete) {
    const fs::path journal = JournalPath(file);
    // O_NONBLOCK keeps the open from hanging should the name lead to a pipe.
    Descriptor in(open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.IsOpen()) {
        return Recovery::NothingToDo;
    }
    std::string text;
    // The extra 64 KiB leave room for the header before the largest old contents.
    if (ReadWhole(in.Get(), kLargestJournalledFile + 64 * 1024, text) != ReadResult::Read) {
        return Recovery::NothingToDo;
    }
    const std::optional<JournalContents> contents = ParseJournal(text);
    // The stored path is compared as text first; only when it differs is it looked up, to see
    // whether it still leads to this file.
    if (!contents || (contents->path != fs::absolute(path).lexically_normal() &&
                      !LeadsTo(contents->path, file))) {
        // Another file that once had this device and inode, or no journal at
        // all: a save cut short while writing it changed nothing yet.
        if (!contents) {
            unlink(journal.c_str());
        }
        return Recovery::NothingToDo;
    }
    std::string now;
    if (ReadWhole(descriptor, kLargestJournalledFile, now) != ReadResult::Read) {
        return Recovery::Failed;
    }
    // Old bytes mean the overwriting had not changed anything, new ones that it finished; either
    // way the journal has served its purpose. An empty `complete` skips the last test.
    if (now == contents->oldBytes || contents->IsNew(now) || (complete && complete(now))) {
        unlink(journal.c_str());
        return Recovery::NothingToDo;
    }
    // Cutting to length comes after writing: if 100 old bytes go back into a file now 140 long,
    // the last 40 must go. On failure the journal stays, so recovery can be tried again.
    if (WriteAllAt(descriptor, 0, contents->oldBytes) ||
        ftruncate(descriptor, static_cast<off_t>(contents->oldBytes.size())) != 0 ||
        fsync(descriptor) != 0) {
        return Recovery::Failed;
    }
    // Removed only after fsync succeeded, since until then it may be the only whole copy of the
    // old bytes.
    unlink(journal.c_str());
    return Recovery::Restored;
}

} // namespace varnholt
