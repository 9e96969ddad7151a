/*
 * Looks for a copy that already holds the bytes, from the lowest number up, and only then tries to
 * make one above the highest. The folder is listed once, so a name taken after that shows up only
 * when PutAt answers Taken. All file access goes through CopyPlaces.
 */
#include "KeepCopy.h"

#include "CopyName.h"

#include <algorithm>

namespace varnholt {

namespace {

// The numbers of the copies' names there, from the lowest.
std::vector<int> NumbersTaken(const std::vector<std::filesystem::path> &names,
                              const std::filesystem::path &target) {
    const std::filesystem::path targetName = target.filename();
    std::vector<int> numbers;
    for (const std::filesystem::path &name : names) {
        if (const std::optional<int> number = CopyNumberOf(name, targetName)) {
            numbers.push_back(*number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

KeptCopy KeepCopyBeside(const std::filesystem::path &target, CopyPlaces &places) {
    KeptCopy copy{CopyNameBeside(target, 1), false, std::nullopt};
    FolderNames there = places.NamesBeside();
    if (there.failure) {
        copy.failure = std::move(there.failure);
        return copy;
    }
    const std::vector<int> taken = NumbersTaken(there.names, target);
    for (const int number : taken) {
        copy.name = CopyNameBeside(target, number);
        if (places.HoldsTheCopy(copy.name)) {
            return copy;
        }
    }
    // With copies 1 and 4 there, the first try is 5 and the gap stays unused; with none it is 1.
    // If the highest is kMostCopies already, the loop never runs.
    for (int number = taken.empty() ? 1 : taken.back() + 1; number <= kMostCopies; ++number) {
        copy.name = CopyNameBeside(target, number);
        CopyPut put = places.PutAt(copy.name);
        switch (put.result) {
        case CopyPut::Result::Made:
            copy.made = true;
            return copy;
        case CopyPut::Result::Failed:
            copy.failure = std::move(put.failure);
            return copy;
        case CopyPut::Result::Taken:
            break;
        }
        // What took the name since the listing may hold the same bytes; it then counts as the
        // copy, with `made` still false.
        if (places.HoldsTheCopy(copy.name)) {
            return copy;
        }
    }
    copy.failure = Failure{kEveryCopyNameTaken}; // named after the last, which is taken
    return copy;
}

} // namespace varnholt
