/*
 * Maps a ReadResult onto the outcome; Read changes nothing, so the status, Absent by default, must
 * be set elsewhere.
 */
#include "ReadFileBelow.h"

#include "FileHandle.h"

namespace varnholt {

void ReadOutcome::Take(ReadResult result) {
    switch (result) {
    case ReadResult::Read:
        return;
    case ReadResult::TooLarge:
        status = Status::TooLarge;
        return;
    case ReadResult::Short:
        Fail({kNotReadWhole});
        return;
    case ReadResult::Failed:
        Fail(LastFailure());
        return;
    }
}

} // namespace varnholt
