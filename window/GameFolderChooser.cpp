#include "GameFolderChooser.h"

#include "ApplicationTitle.h"
#include "GameFolder.h"
#include "GameFolderChooserDialog.h"
#include "GameFolderTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace varnholt {

std::optional<std::filesystem::path> ChooseGameFolder(QWidget *parent, const ChooserHints &hints) {
    const QString executable = GameExecutableName();
    QStringList places{QDir::rootPath(), QDir::homePath()};
    for (const std::filesystem::path &place : hints.places) {
        places.append(QFileInfo(place).absoluteFilePath());
    }
    QString start = QDir::homePath();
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
        const QString chosen = dialog.Chosen();
        std::filesystem::path folder = QFileInfo(chosen).filesystemAbsoluteFilePath();
        if (GameFolderPresent(folder)) {
            return folder;
        }
        QMessageBox box(QMessageBox::Warning, ApplicationTitle(),
                        QStringLiteral("%1 does not hold %2. Choose the SoF2 game folder, the "
                                       "one holding %2.")
                            .arg(QDir::toNativeSeparators(chosen), executable),
                        QMessageBox::Ok, parent);
        box.exec();
        // Again from where the player was, which is often next to the right folder.
        start = chosen;
    }
}

} // namespace varnholt
