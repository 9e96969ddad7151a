#pragma once

#include <QString>

#include <filesystem>

class QWidget;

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

// Asks the system's own folder chooser for a folder, titled `title`, over
// `parent`, starting in `start`: on Linux the desktop's file chooser portal
// (GNOME, KDE, a Flatpak's host), on Windows the system's folder picker. The
// `note` on why the player is asked (empty: none) goes where that chooser
// shows it whole: after the title for the portal, which has no other place
// for it, and as text inside Windows' picker, whose title bar cuts a long
// title. The window keeps being drawn while the player chooses; the program
// writes nothing to disk for it.
[[nodiscard]] SystemAnswer AskSystemForFolder(QWidget *parent, const QString &title,
                                              const QString &note,
                                              const std::filesystem::path &start);

} // namespace varnholt
