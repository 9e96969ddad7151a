#include "posix/TemporaryFile.h"

#include "FileHandle.h"
#include "TemporaryName.h"
#include "posix/BackupCopy.h"
#include "posix/FileIdentity.h"
#include "posix/FileLock.h"
#include "posix/FolderNames.h"
#include "posix/OpenNoFollow.h"
#include "posix/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace varnholt {

TemporaryFile::TemporaryFile(int folder, std::string name, Descriptor file)
    : m_folder(folder)
    , m_name(std::move(name))
    , m_file(std::move(file)) {}

// The moved-from file no longer names anything to remove.
TemporaryFile::TemporaryFile(TemporaryFile &&other) noexcept
    : m_folder(other.m_folder)
    , m_name(std::exchange(other.m_name, {}))
    , m_file(std::move(other.m_file)) {}

TemporaryFile::~TemporaryFile() {
    if (!m_name.empty()) {
        unlinkat(m_folder, m_name.c_str(), 0);
    }
}

namespace {

// The errors with which a file system says it takes no locks.
bool DriveHasNoLocks(int error) {
    return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

NewTemporaryFile CreateTemporaryFile(int folder, const std::string &target) {
    const auto failed = [](int error, Failure failure) {
        return NewTemporaryFile{std::nullopt, error, std::move(failure.reason), failure.code};
    };
    Descriptor made;
    // errno's value and the failure, when `create` failed.
    std::optional<std::pair<int, Failure>> failure;
    const auto create = [&](const std::filesystem::path &name) {
        Descriptor file(
            openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen()) {
            if (errno == EEXIST) {
                return NameTry::Taken;
            }
            failure.emplace(errno, LastFailure());
            return NameTry::Failed;
        }
        // Another save's clean-up may have taken it before the lock: then the
        // name is gone or another's, and a new one is made. On a drive with no
        // locks at all (the document portal's) that clean-up cannot lock it
        // either, and so leaves it alone: the file goes on unlocked.
        if (auto locked = LockInTurn(file.Get()); locked && !DriveHasNoLocks(errno)) {
            const int error = errno;
            unlinkat(folder, name.c_str(), 0);
            failure.emplace(error, std::move(*locked));
            return NameTry::Failed;
        }
        struct stat status {};
        if (fstat(file.Get(), &status) != 0) {
            const int error = errno;
            Failure reason = LastFailure();
            unlinkat(folder, name.c_str(), 0);
            failure.emplace(error, std::move(reason));
            return NameTry::Failed;
        }
        if (!StillNamed(folder, name.native(), status)) {
            return NameTry::Taken;
        }
        made = std::move(file);
        return NameTry::Made;
    };
    if (const std::optional<std::filesystem::path> name = MakeTemporaryBeside(target, create)) {
        return {TemporaryFile(folder, name->native(), std::move(made)), 0, {}};
    }
    if (failure) {
        return failed(failure->first, std::move(failure->second));
    }
    errno = EEXIST;
    return failed(EEXIST, LastFailure());
}

std::optional<std::string> FillAndFlush(const TemporaryFile &file, std::string_view bytes) {
    // Written through a second descriptor that is closed here, where a file
    // system that reports failed writes only at the close (NFS, FUSE) reports
    // them; the lock stays with the first.
    Descriptor writer(fcntl(file.Get(), F_DUPFD_CLOEXEC, 0));
    if (!writer.IsOpen()) {
        return LastErrorText();
    }
    if (auto failure = WriteAllAt(writer.Get(), 0, bytes)) {
        return failure;
    }
    if (fsync(writer.Get()) != 0 || !writer.CloseChecked()) {
        return LastErrorText();
    }
    return std::nullopt;
}

namespace {

// The errors with which a file system says it has no hard links.
bool MeansNoHardLinks(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

} // namespace

bool LinkWithoutReplacing(int folder, const std::string &from, const std::string &to) {
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
        unlinkat(folder, from.c_str(), 0);
        return true;
    }
    // File systems without hard links (FAT, some FUSE drives) rename instead,
    // where they can refuse to replace.
    if (!MeansNoHardLinks(errno)) {
        return false;
    }
    return renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0;
}

// The rename's refusal of the flag comes as EINVAL, or as one of the link's.
bool NeitherLinkNorExclusiveRename(int error) {
    return error == EINVAL || MeansNoHardLinks(error);
}

bool ExchangeNames(int folder, const std::string &first, const std::string &second) {
    return renameat2(folder, first.c_str(), folder, second.c_str(), RENAME_EXCHANGE) == 0;
}

bool CannotExchange(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

std::vector<std::string> ClearLeftoverTemporaries(int folder, const std::string &target,
                                                  const LeftoverTest &fateOf,
                                                  LeftoverFate cutCopies, std::size_t largest) {
    std::vector<std::string> kept;
    const std::optional<std::vector<std::string>> names = NamesIn(folder);
    if (!names) {
        return kept;
    }
    const std::filesystem::path targetName = target;
    const std::filesystem::path copyName = CopysTemporaryTarget(targetName);
    for (const std::string &name : *names) {
        const bool cutCopy = IsTemporaryNameOf(name, copyName);
        struct stat seen {};
        if ((!cutCopy && !IsTemporaryNameOf(name, targetName)) ||
            fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(seen.st_mode)) {
            continue;
        }
        Descriptor file(
            OpenNoFollow(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status {};
        // The same file as looked at, and still a regular one: a FIFO made
        // at once in its place may reuse its number.
        if (!file.IsOpen() || fstat(file.Get(), &status) != 0 || !SameFile(status, seen) ||
            !S_ISREG(status.st_mode) || flock(file.Get(), LOCK_EX | LOCK_NB) != 0 ||
            !StillNamed(folder, name, status)) {
            continue;
        }
        // One that cannot be read whole can be neither told apart nor kept:
        // it stays for the player to find.
        std::string bytes;
        if (!cutCopy && ReadWhole(file.Get(), largest, bytes) != ReadResult::Read) {
            continue;
        }
        const LeftoverFate fate = cutCopy ? cutCopies : fateOf(bytes);
        if (fate == LeftoverFate::Leave) {
            continue;
        }
        if (fate == LeftoverFate::KeepCopy) {
            const KeptCopy copy = KeepCopyOf({folder, target, file.Get(), status, bytes});
            if (copy.failure) {
                continue;
            }
            kept.push_back(copy.name.native());
        }
        unlinkat(folder, name.c_str(), 0);
    }
    return kept;
}

} // namespace varnholt
