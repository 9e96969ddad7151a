#include "posix/BackupCopy.h"

#include "CopyName.h"
#include "FileHandle.h"
#include "TemporaryName.h"
#include "posix/AccessCopy.h"
#include "posix/Descriptor.h"
#include "posix/FileIdentity.h"
#include "posix/FolderFlush.h"
#include "posix/FolderNames.h"
#include "posix/OpenNoFollow.h"
#include "posix/TemporaryFile.h"
#include "posix/WholeFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace varnholt {

namespace {

// A flushed temporary file holding the copy, linked to each name in turn
// until one is free.
class LinkedCopies final : public CopyPlaces {
public:
    LinkedCopies(const CopiedFile &copied, TemporaryFile &file)
        : m_copied(copied)
        , m_file(file) {}

    FolderNames NamesBeside() override {
        FolderNames there;
        std::optional<std::vector<std::string>> names = NamesIn(m_copied.folder);
        if (!names) {
            there.failure = LastFailure();
            return there;
        }
        there.names.assign(names->begin(), names->end());
        return there;
    }

    CopyPut PutAt(const std::filesystem::path &name) override {
        const CopyPut put = Place(name.native());
        if (put.result != CopyPut::Result::Made) {
            return put;
        }
        if (auto failure = FlushFolder(m_copied.folder)) {
            unlinkat(m_copied.folder, name.c_str(), 0);
            return Failed(Failure{std::move(*failure)});
        }
        return put;
    }

    // Only a regular file of the player's and of that size is opened, and only
    // the one that was looked at.
    bool HoldsTheCopy(const std::filesystem::path &name) override {
        struct stat existing {};
        if (fstatat(m_copied.folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(existing.st_mode) || !ThePlayers(existing) ||
            static_cast<std::size_t>(existing.st_size) != m_copied.old.size()) {
            return false;
        }
        Descriptor present(OpenNoFollow(m_copied.folder, name.c_str(),
                                        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        std::string bytes;
        return present.IsOpen() && fstat(present.Get(), &opened) == 0 &&
               SameFile(opened, existing) &&
               ReadWhole(present.Get(), m_copied.old.size(), bytes) == ReadResult::Read &&
               bytes == m_copied.old;
    }

private:
    // Another user's file may hold the bytes today and others tomorrow: only
    // the player's own counts, or, for a save run as root, which gives its
    // copies the file's owner, one of that owner's.
    [[nodiscard]] bool ThePlayers(const struct stat &status) const {
        const uid_t player = geteuid();
        return status.st_uid == player || (player == 0 && status.st_uid == m_copied.status.st_uid);
    }

    static CopyPut Failed(Failure failure) { return {CopyPut::Result::Failed, std::move(failure)}; }

    // Links the temporary copy to `name`; once the drive says it can do that
    // neither by a link nor by a rename, the copy is written at each name
    // afresh.
    CopyPut Place(const std::string &name) {
        if (m_linkable) {
            if (LinkWithoutReplacing(m_copied.folder, m_file.Name(), name)) {
                m_file.Placed();
                return {CopyPut::Result::Made, {}};
            }
            if (errno == EEXIST) {
                return {CopyPut::Result::Taken, {}};
            }
            if (!NeitherLinkNorExclusiveRename(errno)) {
                return Failed(LastFailure());
            }
            m_linkable = false;
        }
        return WriteExclusively(name);
    }

    // An exclusive create never replaces anything either. A failure on the
    // way removes the copy again; a crash can leave it short, and the next
    // save then finds a copy that differs from the file and takes the next
    // name.
    CopyPut WriteExclusively(const std::string &name) const {
        Descriptor file(openat(m_copied.folder, name.c_str(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen()) {
            return errno == EEXIST ? CopyPut{CopyPut::Result::Taken, {}} : Failed(LastFailure());
        }
        const AccessCopied access = CopyAccess(m_copied.file, m_copied.status, file.Get());
        std::optional<std::string> failure = access.failure;
        if (!failure) {
            failure = WriteAllAt(file.Get(), 0, m_copied.old);
        }
        if (!failure && (fsync(file.Get()) != 0 || !file.CloseChecked())) {
            failure = LastErrorText();
        }
        if (failure) {
            unlinkat(m_copied.folder, name.c_str(), 0);
            return Failed(Failure{std::move(*failure)});
        }
        return {CopyPut::Result::Made, {}};
    }

    const CopiedFile &m_copied;
    TemporaryFile &m_file;
    bool m_linkable = true;
};

} // namespace

KeptCopy KeepCopyOf(const CopiedFile &copied) {
    KeptCopy copy{CopyNameBeside(copied.name, 1), false, std::nullopt};
    NewTemporaryFile created =
        CreateTemporaryFile(copied.folder, CopysTemporaryTarget(copied.name).native());
    if (!created.file) {
        copy.failure = Failure{std::move(created.reason), created.code};
        return copy;
    }
    TemporaryFile &file = *created.file;
    const AccessCopied access = CopyAccess(copied.file, copied.status, file.Get());
    std::optional<std::string> failure = access.failure;
    if (!failure) {
        failure = FillAndFlush(file, copied.old);
    }
    if (failure) {
        copy.failure = Failure{std::move(*failure)};
        return copy;
    }
    LinkedCopies places(copied, file);
    return KeepCopyBeside(copied.name, places);
}

} // namespace varnholt
