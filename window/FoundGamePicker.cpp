#include "FoundGamePicker.h"

#include "GameFolderTexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnholt {

FoundGameChoice PickFoundGameFolder(const std::vector<std::filesystem::path> &folders,
                                    QWidget *parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FoundGamePicker"));
    dialog.setWindowTitle(QStringLiteral("SoF2 found in several folders"));

    auto *text = new QLabel(
        QStringLiteral("Each of these folders holds %1. Choose the game folder to work on:")
            .arg(GameExecutableName()),
        &dialog);
    text->setTextFormat(Qt::PlainText);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("FoundFolders"));
    list->setAccessibleName(QStringLiteral("Folders holding %1").arg(GameExecutableName()));
    // Each path whole: a long one loses its middle, not its end, which names
    // the copy, and the whole path is its tooltip and what a screen reader says.
    list->setTextElideMode(Qt::ElideMiddle);
    list->setWordWrap(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const std::filesystem::path &folder : folders) {
        const QString shown = ShownFolder(folder);
        auto *item = new QListWidgetItem(shown, list);
        item->setToolTip(shown);
        item->setData(Qt::AccessibleTextRole, shown);
    }
    list->setCurrentRow(0);
    list->setMinimumWidth(520); // room for most full paths
    text->setBuddy(list);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    QPushButton *other =
        buttons->addButton(QStringLiteral("Other folder\u2026"), QDialogButtonBox::ActionRole);
    other->setObjectName(QStringLiteral("OtherFolder"));
    other->setAutoDefault(false);

    bool otherFolder = false;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    QObject::connect(other, &QPushButton::clicked, &dialog, [&dialog, &otherFolder] {
        otherFolder = true;
        dialog.reject();
    });

    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(list);
    layout->addWidget(buttons);
    list->setFocus();

    if (dialog.exec() == QDialog::Accepted && list->currentRow() >= 0) {
        return {FoundGameChoice::Answer::Folder,
                folders[static_cast<std::size_t>(list->currentRow())]};
    }
    return {otherFolder ? FoundGameChoice::Answer::OtherFolder : FoundGameChoice::Answer::Cancel,
            {}};
}

} // namespace varnholt
