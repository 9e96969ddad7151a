/*
 * Sorts a path by at most two looks, first for a folder, then for anything at all; a look without
 * an answer settles it as NotAnswering.
 */
#include "ChosenPlace.h"

#include "AnswerWithin.h"
#include "Waits.h"

#include <system_error>

namespace varnholt {

ChosenPlace LookAtChosen(const std::filesystem::path &path) {
    const std::optional<bool> folder = AnswerWithin(
        [path] {
            std::error_code error;
            return std::filesystem::is_directory(path, error);
        },
        kChosenPathLook);
    if (!folder) {
        return ChosenPlace::NotAnswering;
    }
    if (*folder) {
        return ChosenPlace::Folder;
    }
    const std::optional<bool> exists = AnswerWithin(
        [path] {
            // A look that fails reports false instead of throwing, so it ends as Missing.
            std::error_code error;
            return std::filesystem::exists(path, error);
        },
        kChosenPathLook);
    if (!exists) {
        return ChosenPlace::NotAnswering;
    }
    return *exists ? ChosenPlace::File : ChosenPlace::Missing;
}

} // namespace varnholt
