#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace varnholt {

// One team voice command: the id the game's "vsay_team" command takes and the
// label the player sees.
struct VoiceCommand {
    std::string_view id;
    std::string_view label;
};

enum class CatalogueKind { Default, VoiceManager };

// A fixed, ordered list of voice commands addressed by position 1..Size().
// Position 0 is the empty entry that stands for "no command chosen".
class VoiceCatalogue {
public:
    // `entries` holds the empty entry at index 0, then positions 1..N.
    constexpr explicit VoiceCatalogue(std::span<const VoiceCommand> entries)
        : m_entries(entries) {}

    [[nodiscard]] constexpr int Size() const { return static_cast<int>(m_entries.size()) - 1; }

    // Both give empty text for position 0 and for any position outside 0..Size().
    [[nodiscard]] std::string_view Label(int position) const;
    [[nodiscard]] std::string_view Id(int position) const;

    // The position 1..Size() whose id equals `id` exactly; never 0, not even for "".
    [[nodiscard]] std::optional<int> PositionOf(std::string_view id) const;

private:
    std::span<const VoiceCommand> m_entries;
};

[[nodiscard]] const VoiceCatalogue &DefaultCatalogue();
[[nodiscard]] const VoiceCatalogue &VoiceManagerCatalogue();
[[nodiscard]] const VoiceCatalogue &CatalogueOf(CatalogueKind kind);

// Label lookups by position in the default and the voice manager catalogue.
[[nodiscard]] std::string_view DefaultList(int item);
[[nodiscard]] std::string_view VoiceMgrList(int item);

} // namespace varnholt
