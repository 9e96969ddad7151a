#include "GameFolderChooser.h"

#include "GameFolder.h"
#include "RememberedGameFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace varnholt {

std::optional<std::filesystem::path> ChooseGameFolder(QWidget *parent) {
    QString start = QDir::homePath();
    for (;;) {
        QFileDialog dialog(
            parent, QStringLiteral("Choose the SoF2 game folder (the one holding SoF2MP.exe)"),
            start);
        dialog.setObjectName(QStringLiteral("GameFolderChooser"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        const QString chosen = dialog.selectedFiles().constFirst();
        std::filesystem::path folder = QFileInfo(chosen).filesystemAbsoluteFilePath();
        if (GameFolderPresent(folder)) {
            return folder;
        }
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Varnholt"),
                        QStringLiteral("%1 does not hold SoF2MP.exe. Choose the SoF2 game "
                                       "folder, the one holding SoF2MP.exe.")
                            .arg(QDir::toNativeSeparators(chosen)),
                        QMessageBox::Ok, parent);
        box.exec();
        // Again from where the player was, which is often next to the right folder.
        start = chosen;
    }
}

std::optional<std::filesystem::path> FindGameFolder() {
    if (std::optional<std::filesystem::path> remembered = RememberedGameFolder()) {
        return remembered;
    }
    return ChooseGameFolder();
}

} // namespace varnholt
