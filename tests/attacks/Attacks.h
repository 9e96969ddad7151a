#pragma once

// Each attack on the save, with its count of failures and one line saying
// what happened.
#include <string>

namespace varnholt::attack {

struct Report {
    long failures = 0;
    std::string line;
};

// A save killed at a random moment, then the start and the next save.
[[nodiscard]] Report NormalKills(long kills);
[[nodiscard]] Report InPlaceKills(long kills);
[[nodiscard]] Report ForeignKills(long kills);

// Two processes saving one menu at once.
[[nodiscard]] Report InPlaceRaces(long rounds, int saves);
[[nodiscard]] Report NormalRaces(long saves);

// Another user's links, flips, watching and locks, against root or the player.
[[nodiscard]] Report FolderLinkAsRoot();
[[nodiscard]] Report FlipRaces(long checks);
[[nodiscard]] Report WatchPrivate(long saves);
[[nodiscard]] Report LockHeldByAnother();
[[nodiscard]] Report TemporaryLockedByAnother(long saves);
// Another user's file at the copy's name that holds the player's menu word
// for word, made just before each save.
[[nodiscard]] Report LookAlikeCopy(long saves);

// The journal's folder: shared with or linked by another user, the player's
// under sudo -E; a crash, then the game folder renamed.
[[nodiscard]] Report SharedStateFolder();
[[nodiscard]] Report SudoWithThePlayersEnvironment();
[[nodiscard]] Report CrashThenRename(long kills);

// Menus with more to them than bytes: an access list and attributes, a
// second hard link, a huge sparse size.
[[nodiscard]] Report AclAndAttributes();
[[nodiscard]] Report HardLink();
[[nodiscard]] Report Sparse();
// FIFOs and a device named like leftovers and like the copy.
[[nodiscard]] Report PipesAndDevicesLikeLeftovers(long saves);

// A program that takes no lock writing the menu at a random moment of a save
// that expects the menu the window read.
enum class EditorKind {
    // Opens the menu with O_TRUNC and writes it.
    InPlace,
    // Writes a file of its own beside the menu and renames it over the menu.
    Renaming,
};
[[nodiscard]] Report LockFreeEditor(EditorKind editor, bool inPlace, long rounds);

// The journal's states: a power cut in a save that lengthens the menu, an edit
// that shortens the menu after a save that shortens it was cut short, and a
// random kill followed by an edit in place.
[[nodiscard]] Report PowerCutStates(long rounds);
[[nodiscard]] Report ShortenedEdits(long rounds);
[[nodiscard]] Report KillThenEdit(long kills);

} // namespace varnholt::attack
