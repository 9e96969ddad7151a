#include "ForeignMenu.h"

#include "RecognisedLines.h"

namespace varnholt {

bool IsForeignMenu(std::string_view bytes) {
    if (bytes.empty()) {
        return false;
    }
    RecognisedLineFinder finder;
    finder.Feed(bytes);
    return !finder.Found() && !finder.Finish();
}

} // namespace varnholt
