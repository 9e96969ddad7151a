#include "GameFolderChooser.h"

#include "ApplicationTitle.h"
#include "ChosenPlace.h"
#include "GameFolderChooserDialog.h"
#include "GameFolderTexts.h"
#include "GameSearch.h"
#include "HoldsGameWithin.h"
#include "SystemFolderChooser.h"
#include "TypedFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace varnholt {

namespace {

// Why a folder chosen is not taken, before what to choose instead.
QString WhyNotTaken(ChosenPlace place, std::optional<bool> holdsGame) {
    if (place == ChosenPlace::Missing) {
        return QStringLiteral("%1 does not exist.");
    }
    if (!holdsGame) {
        return QStringLiteral("%1 does not answer (a network drive asleep or gone?).");
    }
    return QStringLiteral("%1 does not hold %2.");
}

// Where the chooser opens: beside the remembered folder that lost the game,
// where a moved or reinstalled copy is most often found; else the home folder.
// Not near a remembered folder that did not answer: its share may be dead.
// In the system's own separators: Windows' picker takes no path with the
// toolkit's forward slashes.
std::filesystem::path StartingFolder(const ChooserHints &hints) {
    if (hints.gone && hints.goneAnswered) {
        std::filesystem::path beside = hints.gone->parent_path();
        if (!beside.empty() && beside != *hints.gone &&
            LookAtChosen(beside) == ChosenPlace::Folder) {
            return beside.make_preferred();
        }
    }
    return PathOfText(QDir::toNativeSeparators(QDir::homePath()));
}

// The folder that holds `folder`, also when it is written with a final separator.
std::filesystem::path Beside(const std::filesystem::path &folder) {
    const std::filesystem::path whole = folder.lexically_normal();
    return (whole.has_filename() ? whole : whole.parent_path()).parent_path();
}

} // namespace

std::optional<std::filesystem::path> ChooseGameFolder(QWidget *parent, const ChooserHints &hints) {
    const QString executable = GameExecutableName();
    QStringList places{QDir::rootPath(), QDir::homePath()};
    for (const std::filesystem::path &place : hints.places) {
        places.append(QFileInfo(place).absoluteFilePath());
    }
    const QString title =
        QStringLiteral("Choose the SoF2 game folder (the one holding %1)").arg(executable);
    std::filesystem::path start = StartingFolder(hints);
    // Why the player is asked: the remembered folder that lost the game, then
    // the last folder refused.
    QString note = !hints.gone          ? QString()
                   : hints.goneAnswered ? NoLongerHoldsGame(*hints.gone)
                                        : DoesNotAnswer(*hints.gone);
    bool system = true;
    for (;;) {
        std::filesystem::path folder;
        // Where the player was, to open again after a folder that is missing.
        std::filesystem::path shown = start;
        if (system) {
            // The system's own chooser, with the note why it is asked.
            SystemAnswer answer = AskSystemForFolder(parent, title, note, start);
            if (answer.kind == SystemAnswer::Kind::Cancelled) {
                return std::nullopt;
            }
            system = answer.kind == SystemAnswer::Kind::Chosen;
            folder = std::move(answer.folder);
        }
        if (!system) {
            GameFolderChooserDialog dialog(parent, title, places);
            dialog.SetDirectory(start);
            if (!note.isEmpty()) {
                dialog.AddNote(note);
            }
            if (dialog.exec() != QDialog::Accepted) {
                return std::nullopt;
            }
            folder = dialog.Chosen();
            shown = dialog.Directory();
        }
        const ChosenPlace place = LookAtChosen(folder);
        // The game's executable, or any file in the game folder, stands for that folder.
        if (place == ChosenPlace::File) {
            folder = folder.parent_path();
        }
        const std::optional<bool> holdsGame = place == ChosenPlace::Missing ? std::optional(false)
                                              : place == ChosenPlace::NotAnswering
                                                  ? std::nullopt
                                                  : HoldsGameWithin(folder, kRootTimeBudget);
        if (holdsGame.value_or(false)) {
            return folder;
        }
        note = WhyNotTaken(place, holdsGame).arg(ShownFolder(folder), executable);
        QMessageBox box(
            QMessageBox::Warning, ApplicationTitle(),
            note +
                QStringLiteral(" Choose the SoF2 game folder, the one holding %1.").arg(executable),
            QMessageBox::Ok, parent);
        box.exec();
        // Again from where the player was, which is often next to the right
        // folder: inside the folder chosen when it answered; beside one that
        // did not, where the chooser would only say so again (and a desktop's
        // picker could hang).
        start = place == ChosenPlace::Missing ? shown
                : holdsGame.has_value()       ? folder
                                              : Beside(folder);
    }
}

} // namespace varnholt
