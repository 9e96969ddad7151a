#include "KeepCopy.h"

#include "CopyName.h"

namespace varnholt {

KeptCopy KeepCopyBeside(const std::filesystem::path &target, CopyPlaces &places) {
    KeptCopy copy;
    for (int number = 1; number <= kMostCopies; ++number) {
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
        if (places.HoldsTheCopy(copy.name)) {
            return copy;
        }
    }
    copy.failure = Failure{kEveryCopyNameTaken};
    return copy;
}

} // namespace varnholt
