/*
 * Reads a file relative to the folder descriptor WalkBelow reached. The walk's status first rules
 * out what is not a regular file, then a journal is dealt with, and only then is the file opened
 * and read. The name may stand for another file by the time it is opened, so each open is followed
 * by an fstat.
 */
#include "ReadFileBelow.h"

#include "Descriptor.h"
#include "FileHandle.h"
#include "Journal.h"
#include "WalkBelow.h"
#include "WholeFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace varnholt {

namespace {

ReadOutcome Failed(std::string reason) {
    return {ReadOutcome::Status::Failed, {}, std::move(reason), false};
}

// Puts back what an interrupted save in place left, if it left a journal:
// under the file's lock, so never while that save still runs.
bool RecoverIfInterrupted(const WalkedPath &walked, const struct stat &status) {
    if (!HasJournal(status)) {
        return false;
    }
    Descriptor file(openat(walked.folder.Get(), walked.name.c_str(),
                           O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now {};
    // The journal was looked up by the walked file's device and inode, so a file that has taken
    // the name since must not get its old bytes. On false the read goes on with the file as it
    // stands.
    if (!file.IsOpen() || fstat(file.Get(), &now) != 0 || now.st_dev != status.st_dev ||
        now.st_ino != status.st_ino || flock(file.Get(), LOCK_EX) != 0) {
        return false;
    }
    return RecoverFromJournal(file.Get(), now, walked.reached) == Recovery::Restored;
}

} // namespace

ReadOutcome ReadFileBelow(const std::filesystem::path &base, const std::filesystem::path &relative,
                          std::size_t largest) {
    const WalkedPath walked = WalkBelow(base, relative);
    if (walked.folderMissing || walked.notRegular) {
        return {};
    }
    if (walked.problem) {
        return Failed(*walked.problem);
    }
    // Something other than a regular file is never opened: opening some
    // devices has effects of their own.
    if (!walked.exists || !S_ISREG(walked.status.st_mode)) {
        return {};
    }
    const bool restored = RecoverIfInterrupted(walked, walked.status);
    // Opened after the recovery, so that the read sees restored bytes. O_NONBLOCK keeps a FIFO
    // that took the name since the walk from blocking the open.
    Descriptor file(openat(walked.folder.Get(), walked.name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) {
        return errno == ENOENT ? ReadOutcome{} : Failed(LastErrorText());
    }
    struct stat status {};
    if (fstat(file.Get(), &status) != 0) {
        return Failed(LastErrorText());
    }
    if (!S_ISREG(status.st_mode)) {
        return {};
    }
    if (static_cast<std::uintmax_t>(status.st_size) > largest) {
        return {ReadOutcome::Status::TooLarge, {}, {}, restored};
    }
    ReadOutcome outcome{ReadOutcome::Status::Read, {}, {}, restored};
    // The size checked above may have grown since, so the limit is passed on here too.
    switch (ReadWhole(file.Get(), largest, outcome.bytes)) {
    case ReadResult::Read:
        return outcome;
    case ReadResult::TooLarge:
        return {ReadOutcome::Status::TooLarge, {}, {}, restored};
    case ReadResult::Failed:
        break;
    }
    return Failed(LastErrorText());
}

} // namespace varnholt
