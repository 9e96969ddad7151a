#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>

namespace varnholt {

// What the system's folder chooser answered.
struct SystemAnswer {
    enum class Kind {
        // No system chooser to be had (no file chooser portal on the session
        // bus), or it failed: the program's own chooser is to be shown instead.
        Absent,
        Cancelled,
        Chosen,
    };
    Kind kind = Kind::Absent;
    // The folder chosen, as its bytes.
    std::filesystem::path folder;
};

// Where the session has no bus, points the program's at none, so that
// nothing in the program makes the system start one (and leave it behind);
// the system's chooser is then absent. Called before the toolkit starts.
void KeepFromStartingSessionBus();

// The mark of a control of the parent's window that keeps answering the
// player while the system's chooser is up (Exit): the rest of the window does
// not, so that no second question comes over the first.
inline constexpr char kAnswersWhileSystemChooses[] = "varnholtAnswersWhileSystemChooses";
inline void KeepAnsweringWhileSystemChooses(QWidget *control) {
    control->setProperty(kAnswersWhileSystemChooses, true);
}

// Asks the system's own folder chooser for a folder, titled `title`, over
// `parent`, starting in `start` where the chooser can: on Linux the desktop's
// file chooser portal (GNOME, KDE, a Flatpak's host), on Windows the system's
// folder picker. The `note` on why the player is asked (empty: none) goes
// where that chooser shows it whole: after the title for the portal, which
// has no other place for it, and as text inside Windows' picker, whose title
// bar cuts a long title. The window keeps being drawn while the player
// chooses, and its marked controls answer; the program writes nothing to disk
// for it. On Linux, a portal that does not take the call within
// kPortalReplyWait (workapart/Waits.h) counts as absent, and a parent window
// hidden meanwhile (the player left) is a cancel that closes the portal's
// picker.
[[nodiscard]] SystemAnswer AskSystemForFolder(QWidget *parent, const QString &title,
                                              const QString &note,
                                              const std::filesystem::path &start);

} // namespace varnholt
