/*
 * Lists a folder's subfolders in a process apart and brings them back over a pipe. The constructor
 * opens the pipe and starts ListInto through RunOrphanLook; Take later empties the pipe without
 * waiting, gathers the bytes in the state's pending string and has DecodeFolderRecords turn whole
 * records into entries. A record may be split between two calls, so its first part stays in
 * pending until the rest comes.
 */
#include "SubfoldersApart.h"

#include "posix/OrphanLook.h"
#include "posix/SubfoldersPipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace varnholt {

namespace {

// Each folder is written as soon as it is seen, so that a link into a dead
// mount late in the folder holds back nothing before it.
constexpr std::size_t kTimeBytes = sizeof(std::int64_t);

bool WriteAll(int out, const char *bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(out, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Runs in the forked child, so it uses system calls alone, no allocation.
[[noreturn]] void ListInto(const char *folder, int out) {
    const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        ::_exit(1);
    }
    alignas(dirent64) char entries[16384];
    // Holds the longest record: 8 bytes of time, a name of NAME_MAX bytes and its NUL, with one
    // byte to spare.
    char record[kTimeBytes + NAME_MAX + 2];
    for (;;) {
        const ssize_t read = ::getdents64(dir, entries, sizeof entries);
        if (read <= 0) {
            ::_exit(read == 0 ? 0 : 1);
        }
        for (ssize_t at = 0; at < read;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(entries + at);
            // Moved on before the checks below, or a skipped entry would be looked at again
            // without end.
            at += entry->d_reclen;
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
                (entry->d_type != DT_DIR && entry->d_type != DT_LNK &&
                 entry->d_type != DT_UNKNOWN)) {
                continue;
            }
            // With no flags fstatat follows a link, so a link to a folder passes and a broken one
            // is left out. It also settles entries whose type the file system did not tell.
            struct stat status {};
            if (::fstatat(dir, name, &status, 0) != 0 || !S_ISDIR(status.st_mode)) {
                continue;
            }
            const std::int64_t modified = status.st_mtim.tv_sec;
            const std::size_t length = std::strlen(name);
            std::memcpy(record, &modified, kTimeBytes);
            std::memcpy(record + kTimeBytes, name, length + 1);
            if (!WriteAll(out, record, kTimeBytes + length + 1)) {
                ::_exit(1);
            }
        }
    }
}

} // namespace

bool DecodeFolderRecords(std::string &pending, std::vector<FolderEntry> &into) {
    bool moved = false;
    std::size_t start = 0;
    for (;;) {
        // The search starts after the time, whose own bytes may be zero. With start 0 and a record
        // of 8 time bytes, "ab" and a NUL, nul is 10, the name is the 2 bytes from 8, and the next
        // record starts at 11.
        const std::size_t nul = pending.find('\0', start + kTimeBytes);
        if (pending.size() - start <= kTimeBytes || nul == std::string::npos) {
            break;
        }
        std::int64_t modified = 0;
        std::memcpy(&modified, pending.data() + start, kTimeBytes);
        const std::size_t nameStart = start + kTimeBytes;
        into.push_back({pending.substr(nameStart, nul - nameStart), modified});
        start = nul + 1;
        moved = true;
    }
    pending.erase(0, start);
    return moved;
}

struct SubfoldersApart::State {
    int answer = -1;
    std::string pending;
};

SubfoldersApart::SubfoldersApart(const std::filesystem::path &folder)
    : m_state(std::make_shared<State>()) {
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        return;
    }
    // The program's own write end is closed right after this, or Take would never see the pipe end
    // when the listing does.
    const bool started =
        RunOrphanLook(answer[1], [&folder, &answer] { ListInto(folder.c_str(), answer[1]); });
    ::close(answer[1]);
    if (!started) {
        ::close(answer[0]);
        return;
    }
    m_state->answer = answer[0];
    ::fcntl(m_state->answer, F_SETFL, ::fcntl(m_state->answer, F_GETFL) | O_NONBLOCK);
}

SubfoldersApart::~SubfoldersApart() {
    // Never waits: a look still stuck in a dead mount ends whenever it can,
    // on a write into a pipe no one reads.
    if (m_state->answer >= 0) {
        ::close(m_state->answer);
    }
}

int SubfoldersPipe(const SubfoldersApart &subfolders) {
    return subfolders.m_state->answer;
}

bool SubfoldersApart::Take(std::vector<FolderEntry> &into) {
    if (m_state->answer < 0) {
        return true;
    }
    char bytes[8192];
    bool end = false;
    for (;;) {
        const ssize_t read = ::read(m_state->answer, bytes, sizeof bytes);
        if (read > 0) {
            m_state->pending.append(bytes, static_cast<std::size_t>(read));
            continue;
        }
        // EAGAIN only means nothing more has come yet; a read of 0 means the listing's process has
        // closed its end.
        end = read == 0 || (errno != EAGAIN && errno != EINTR);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
    DecodeFolderRecords(m_state->pending, into);
    return end;
}

} // namespace varnholt
