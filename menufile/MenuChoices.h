#pragma once

#include "KeySlot.h"
#include "VoiceCatalogue.h"

#include <array>

namespace varnholt {

// What a save writes and a load restores.
struct MenuChoices {
    CatalogueKind catalogue = CatalogueKind::Default;
    // Catalogue position per slot, indexed by KeySlot::Index(); 0 means no command.
    std::array<int, KeySlot::kCount> positions{};
    // True leaves out the background panel. A load does not restore it.
    bool transparent = true;

    [[nodiscard]] int PositionAt(KeySlot slot) const { return positions[slot.Index()]; }

    friend bool operator==(const MenuChoices &, const MenuChoices &) = default;
};

} // namespace varnholt
