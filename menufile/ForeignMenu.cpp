#include "ForeignMenu.h"

#include "MenuScript.h"
#include "ReadRadioMenu.h"

namespace varnholt {

bool IsForeignMenu(std::string_view bytes) {
    if (bytes.empty()) {
        return false;
    }
    // The reader does not restore the panel, so both forms are tried.
    MenuChoices choices = ParseRadioMenu(bytes);
    for (const bool transparent : {true, false}) {
        choices.transparent = transparent;
        if (RenderRadioMenu(choices) == bytes) {
            return false;
        }
    }
    return true;
}

} // namespace varnholt
