#include "GameFolderChooser.h"

#include "ApplicationTitle.h"
#include "ChosenPlace.h"
#include "GameFolderChooserDialog.h"
#include "GameFolderTexts.h"
#include "GameSearch.h"
#include "HoldsGameWithin.h"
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

} // namespace

std::optional<std::filesystem::path> ChooseGameFolder(QWidget *parent, const ChooserHints &hints) {
    const QString executable = GameExecutableName();
    QStringList places{QDir::rootPath(), QDir::homePath()};
    for (const std::filesystem::path &place : hints.places) {
        places.append(QFileInfo(place).absoluteFilePath());
    }
    std::filesystem::path start = PathOfText(QDir::homePath());
    for (;;) {
        GameFolderChooserDialog dialog(
            parent,
            QStringLiteral("Choose the SoF2 game folder (the one holding %1)").arg(executable),
            places);
        dialog.SetDirectory(start);
        if (hints.gone) {
            dialog.AddNote(hints.goneAnswered ? NoLongerHoldsGame(*hints.gone)
                                              : DoesNotAnswer(*hints.gone));
        }
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        std::filesystem::path folder = dialog.Chosen();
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
        QMessageBox box(QMessageBox::Warning, ApplicationTitle(),
                        (WhyNotTaken(place, holdsGame) +
                         QStringLiteral(" Choose the SoF2 game folder, the one holding %2."))
                            .arg(ShownFolder(folder), executable),
                        QMessageBox::Ok, parent);
        box.exec();
        // Again from where the player was, which is often next to the right
        // folder: inside the folder chosen when there is one.
        start = place == ChosenPlace::Missing ? dialog.Directory() : folder;
    }
}

} // namespace varnholt
