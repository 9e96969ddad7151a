#include "windows/ReplaceWithNewFile.h"

#include "FileHandle.h"
#include "windows/MoveIntoPlace.h"
#include "windows/TemporaryFile.h"
#include "windows/WriteNewFile.h"

#include <system_error>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

constexpr fs::perms kAnyWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Windows' read-only attribute shows as missing write bits; it is named as
// the file's Properties in Explorer name it, where the player can clear it.
std::optional<Failure> WhyNotWritable(fs::perms permissions) {
    if ((permissions & kAnyWrite) == fs::perms::none) {
        return Failure{"the file is marked \"Read-only\"", FailureCode::ReadOnly};
    }
    return std::nullopt;
}

ReplaceFailure Unchanged(Failure failure) {
    return {std::move(failure.reason), ReplaceFailure::Left::Unchanged, failure.code};
}

} // namespace

std::optional<Failure> WhyNotReplaceable(const fs::path &target) {
    std::error_code error;
    const fs::file_status old = fs::status(target, error);
    if (!fs::exists(old)) {
        return std::nullopt;
    }
    if (fs::is_directory(old)) {
        return Failure{"a folder of that name is in the way", FailureCode::NotRegularFile};
    }
    if (!fs::is_regular_file(old)) {
        return Failure{"it is not a regular file", FailureCode::NotRegularFile};
    }
    return WhyNotWritable(old.permissions());
}

std::optional<ReplaceFailure> ReplaceWithNewFile(const fs::path &target, std::string_view bytes,
                                                 const std::function<bool()> &lastLook) {
    if (auto reason = WhyNotReplaceable(target)) {
        return Unchanged(std::move(*reason));
    }
    NewTemporaryFile created = CreateTemporaryFile(target);
    if (!created.file) {
        return Unchanged(std::move(created.failure));
    }
    TemporaryFile &temporary = *created.file;
    if (auto failure = WriteNewFile(std::move(created.writer), bytes)) {
        return Unchanged(std::move(*failure));
    }
    if (lastLook && !lastLook()) {
        return Unchanged(Failure{"it was changed meanwhile", FailureCode::Other});
    }
    temporary.LetGo();
    if (auto failure = MoveIntoPlace(temporary.Path(), target)) {
        return Unchanged(std::move(*failure));
    }
    temporary.Placed();
    return std::nullopt;
}

} // namespace varnholt
