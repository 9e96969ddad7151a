#include "ForeignMenu.h"

#include "ReadRadioMenu.h"

namespace varnholt {

bool IsForeignMenu(std::string_view bytes) {
    return !bytes.empty() && !IsCompleteMenu(bytes);
}

} // namespace varnholt
