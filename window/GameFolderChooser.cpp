#include "GameFolderChooser.h"

#include "GameFolder.h"
#include "MenuFormat.h"
#include "RememberedGameFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace varnholt {

std::optional<std::filesystem::path> ChooseGameFolder(QWidget *parent) {
    const QString executable =
        QString::fromLatin1(menu_format::kGameExecutable.data(),
                            static_cast<qsizetype>(menu_format::kGameExecutable.size()));
    QString start = QDir::homePath();
    for (;;) {
        QFileDialog dialog(
            parent,
            QStringLiteral("Choose the SoF2 game folder (the one holding %1)").arg(executable),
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
                        QStringLiteral("%1 does not hold %2. Choose the SoF2 game folder, the "
                                       "one holding %2.")
                            .arg(QDir::toNativeSeparators(chosen), executable),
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
