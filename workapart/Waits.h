#pragma once

#include <chrono>

// Every wait of the program on the outside world, and how long it lasts before
// the player has a window of the program that answers. The rule they keep:
// within a second the player has such a window, whatever the desktop, a share
// or a disk does; what answers later is still taken where it still matters,
// and dropped (its request closed) where it no longer does.
//
// Kept where their own code is, as the rooms that own them define them:
// - the search, each place given up on after a quarter of a second without an
//   answer, and the search's whole limit: gamesearch/GameSearch.h
//   (kRootTimeBudget), also used for the look into a chosen folder;
// - the display check, 3 seconds for a host that never answers:
//   app/DisplayProbe.h (kDisplayAnswerTime);
// - a save's turn and the menu's own lock, 2 seconds and a quarter of a
//   second: filesave/LockWait.h and filesave/posix/FileLock.h.
namespace varnholt {

// The desktop's file chooser portal, for each call before its picker is up
// (its version, OpenFile): a portal answers them at once, before it shows
// anything; one that does not is given up for the program's own chooser, and
// a request it answers later is closed.
inline constexpr std::chrono::milliseconds kPortalReplyWait{1000};

// A portal's Response "other" (2) this soon after it took the call means it
// could show no picker (the program's own chooser then opens); later, it is
// the player closing the picker (GTK's answer to Escape), a cancel.
inline constexpr std::chrono::milliseconds kPortalNoPickerWithin{500};

// A path the player chose, looked at (a folder, a file, nothing) apart from
// the window: after this it is named as not answering.
inline constexpr std::chrono::milliseconds kChosenPathLook{250};

// The chooser's listing of a folder: after this the folder is named as not
// answering below the list, and its folders still shown once they come.
inline constexpr std::chrono::milliseconds kListingAnswer{1000};

// A search taking longer than this is shown to the player as it goes on.
inline constexpr std::chrono::milliseconds kShowSearchAfter{500};

} // namespace varnholt
