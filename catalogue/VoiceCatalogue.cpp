/*
 * Holds two fixed tables of voice commands and answers lookups by position or by id. Each table is
 * wrapped in a catalogue that only views it, and the free functions hand out that catalogue or go
 * straight to its labels. A position has meaning only together with its catalogue: "advance" is 1
 * in the default one and 2 in the voice manager one. Nothing here changes after compilation, so
 * calls may come in any order.
 */
#include "VoiceCatalogue.h"

#include <array>

namespace varnholt {

namespace {

// Order is part of the data, since an entry's index is its position; inserting a row shifts all
// positions after it. The stated size must match the rows: with too few, the rest become empty
// entries that Size() still counts.
constexpr std::array<VoiceCommand, 22> kDefaultCommands{{
    {"", ""},
    {"advance", "Advance!"},
    {"affirmative", "Affirmative"},
    {"await_orders", "Awaiting orders"},
    {"careful", "Careful"},
    {"check_fire", "Check your fire!"},
    {"clear", "Clear"},
    {"cover_me", "Cover me!"},
    {"fire_hole", "Fire in the hole!"},
    {"check_out", "Go check that out"},
    {"got_him", "Got him!"},
    {"got_it", "Got it!"},
    {"grenade", "Grenade!"},
    {"hold_position", "Hold position"},
    {"man_down", "Man down!"},
    {"need_backup", "Need backup!"},
    {"negative", "Negative"},
    {"obj_complete", "Ojective complete"}, // sic: the label players know
    {"sniper", "Sniper!"},
    {"take_cover", "Take Cover!"},
    {"under_fire", "Under fire!"},
    {"yes_sir", "Yes sir"},
}};

// Ids are not shared throughout with the default table: "Under fire!" is "underfire" here but
// "under_fire" there, so an id has to be looked up in the catalogue it came from.
constexpr std::array<VoiceCommand, 65> kVoiceManagerCommands{{
    {"", ""},
    {"123_go", "1,2,3 Go!"},
    {"advance", "Advance!"},
    {"affirmative", "Affirmative"},
    {"clear", "Clear!"},
    {"get_some", "Come get some!"},
    {"come_with_me", "Come with me"},
    {"coming_through", "Coming through!"},
    {"cover_me", "Cover Me!"},
    {"cover_left", "Cover my left!"},
    {"cover_right", "Cover my right!"},
    {"eat_lead", "Eat lead!"},
    {"get_moving", "Get moving!"},
    {"get_down", "Get down!"},
    {"this_place", "Getting on my nerves"},
    {"that_guy", "Glad I'm not that guy!"},
    {"go_check", "Go check that out"},
    {"cry_to_mama", "Go cry to mama!"},
    {"good_work", "Good work!"},
    {"got_him", "Got him!"},
    {"got_bastard", "Got that bastard!"},
    {"wet_pants", "He wet his pants!"},
    {"over_here", "He's over here!"},
    {"hold_position", "Hold position"},
    {"hold_this_position", "Hold this position"},
    {"holding", "Holding"},
    {"hot", "Hot!"},
    {"need_backup", "I need backup!"},
    {"im_bleeding", "I'm bleeding!"},
    {"incoming", "Incoming!"},
    {"eyes_open", "Keep your eyes open"},
    {"kicking_ass", "Kicking ass!"},
    {"lets_go", "Let's go!"},
    {"man_down", "Man down!"},
    {"move_out", "Move out!"},
    {"multiple_targets", "Multiple targets"},
    {"negative", "Negative"},
    {"nice_shot", "Nice shot!"},
    {"notargets", "No targets"},
    {"one_target", "One target"},
    {"report_targets", "Report any targets"},
    {"secure", "Secure"},
    {"secure_the_area", "Secure the area!"},
    {"shuddup", "Shutup man!"},
    {"surround_him", "Surround him!"},
    {"take_cover", "Take cover!"},
    {"take_out", "Take him out!"},
    {"take_that", "Take that!"},
    {"bastards_out", "Take these bastards out!"},
    {"target_eliminated", "Target eliminated"},
    {"targets_cold", "Targets are cold"},
    {"targets_hot", "Targets are hot!"},
    {"close", "That was close!"},
    {"they_went_this_way", "They went this way"},
    {"those_men_have_guns", "Those men have guns!"},
    {"east", "To your east!"},
    {"north", "To your north!"},
    {"south", "To your south!"},
    {"west", "To your west!"},
    {"underfire", "Under fire!"},
    {"slaughtered", "We're getting slaughtered!"},
    {"action_start", "Where's the action?"},
    {"you_like", "You like that?"},
    {"scared", "You scared?"},
    {"want_some", "You want some of this?"},
}};

// The catalogues keep a span, not a copy, so the arrays must outlive them; both have static
// storage, which also keeps the returned references and texts valid for the whole run.
constexpr VoiceCatalogue kDefaultCatalogue{kDefaultCommands};
constexpr VoiceCatalogue kVoiceManagerCatalogue{kVoiceManagerCommands};

} // namespace

std::string_view VoiceCatalogue::Label(int position) const {
    // The negative test must come before the cast, which would turn -1 into a huge index. Size()
    // leaves out the empty entry, so it is itself the last valid index: of the 22 default entries,
    // 21 is read and 22 gives empty text.
    if (position < 0 || position > Size()) {
        return {};
    }
    return m_entries[static_cast<std::size_t>(position)].label;
}

std::string_view VoiceCatalogue::Id(int position) const {
    if (position < 0 || position > Size()) {
        return {};
    }
    return m_entries[static_cast<std::size_t>(position)].id;
}

std::optional<int> VoiceCatalogue::PositionOf(std::string_view id) const {
    // Starting at 1 passes over the empty entry, so "" is not found. The scan stops at the first
    // match: "clear" gives 6 in the default catalogue and 4 in the voice manager one.
    for (int position = 1; position <= Size(); ++position) {
        if (m_entries[static_cast<std::size_t>(position)].id == id) {
            return position;
        }
    }
    return std::nullopt;
}

const VoiceCatalogue &DefaultCatalogue() {
    return kDefaultCatalogue;
}

const VoiceCatalogue &VoiceManagerCatalogue() {
    return kVoiceManagerCatalogue;
}

const VoiceCatalogue &CatalogueOf(CatalogueKind kind) {
    // Any value other than VoiceManager, even one outside the enumeration, falls back to the
    // default catalogue.
    return kind == CatalogueKind::VoiceManager ? kVoiceManagerCatalogue : kDefaultCatalogue;
}

std::string_view DefaultList(int item) {
    return kDefaultCatalogue.Label(item);
}

std::string_view VoiceMgrList(int item) {
    return kVoiceManagerCatalogue.Label(item);
}

} // namespace varnholt
