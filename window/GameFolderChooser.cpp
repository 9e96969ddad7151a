#include "GameFolderChooser.h"

#include "GameFolder.h"
#include "GameFolderTexts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>

namespace varnholt {

namespace {

// Below the dialog's own rows, across all its columns.
void AddNote(QFileDialog &dialog, const QString &text) {
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (grid == nullptr) {
        return;
    }
    auto *note = new QLabel(text, &dialog);
    note->setObjectName(QStringLiteral("GoneNote"));
    note->setTextFormat(Qt::PlainText);
    grid->addWidget(note, grid->rowCount(), 0, 1, -1);
}

} // namespace

std::optional<std::filesystem::path> ChooseGameFolder(QWidget *parent, const ChooserHints &hints) {
    const QString executable = GameExecutableName();
    QList<QUrl> sidebar{QUrl::fromLocalFile(QDir::rootPath()),
                        QUrl::fromLocalFile(QDir::homePath())};
    for (const std::filesystem::path &place : hints.places) {
        sidebar.append(QUrl::fromLocalFile(QFileInfo(place).absoluteFilePath()));
    }
    QString start = QDir::homePath();
    for (;;) {
        QFileDialog dialog(
            parent,
            QStringLiteral("Choose the SoF2 game folder (the one holding %1)").arg(executable),
            start);
        dialog.setObjectName(QStringLiteral("GameFolderChooser"));
        // The platform's own dialogs take no side bar and may hide hidden folders,
        // where Steam and wine keep their games.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        dialog.setSidebarUrls(sidebar);
        if (hints.gone) {
            AddNote(dialog, hints.goneAnswered ? NoLongerHoldsGame(*hints.gone)
                                               : DoesNotAnswer(*hints.gone));
        }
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

} // namespace varnholt
