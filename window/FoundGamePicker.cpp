#include "FoundGamePicker.h"

#include "GameFolderTexts.h"

#include <QAccessible>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace varnholt {

namespace {

const QString kSeveralTitle = QStringLiteral("SoF2 found in several folders");
// How often the list follows a search that goes on.
constexpr std::chrono::milliseconds kFollowEvery(50);
// The places named while the search goes on; more are counted.
constexpr qsizetype kPlacesNamed = 4;

QString ChooseText() {
    return QStringLiteral("Each of these folders holds %1. Choose the game folder to work on:")
        .arg(GameExecutableName());
}

QString StillLookingText(const std::vector<std::filesystem::path> &places) {
    QStringList named;
    for (const std::filesystem::path &place : places) {
        if (named.size() == kPlacesNamed) {
            named.append(QStringLiteral("and %1 more").arg(places.size() - kPlacesNamed));
            break;
        }
        named.append(ShownFolder(place));
    }
    return QStringLiteral("Looking for %1; the folders holding it are listed as they are found. "
                          "Still looking in:\n%2")
        .arg(GameExecutableName(), named.join(QLatin1Char('\n')));
}

// The picker's parts, in a dialog of its own.
struct Picker {
    explicit Picker(QWidget *parent)
        : dialog(parent) {
        dialog.setObjectName(QStringLiteral("FoundGamePicker"));
        dialog.setWindowTitle(kSeveralTitle);
        text = new QLabel(ChooseText(), &dialog);
        text->setTextFormat(Qt::PlainText);
        list = new QListWidget(&dialog);
        list->setObjectName(QStringLiteral("FoundFolders"));
        list->setAccessibleName(QStringLiteral("Folders holding %1").arg(GameExecutableName()));
        // Each path whole: a long one loses its middle, not its end, which
        // names the copy, and the whole path is its tooltip and what a screen
        // reader says.
        list->setTextElideMode(Qt::ElideMiddle);
        list->setWordWrap(false);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setMinimumWidth(520); // room for most full paths
        text->setBuddy(list);

        // Buttons of the box's roles with the standard texts, not its standard
        // buttons, which would look up the icon theme for their icons: 10 ms
        // of the picker's start.
        auto *buttons = new QDialogButtonBox(&dialog);
        ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        ok->setDefault(true);
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        QPushButton *other =
            buttons->addButton(QStringLiteral("Other folder\u2026"), QDialogButtonBox::ActionRole);
        other->setObjectName(QStringLiteral("OtherFolder"));
        other->setAutoDefault(false);

        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
        QObject::connect(other, &QPushButton::clicked, &dialog, [this] {
            otherFolder = true;
            dialog.reject();
        });

        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(text);
        layout->addWidget(list);
        layout->addWidget(buttons);
        list->setFocus();
    }

    void Add(const std::filesystem::path &folder) {
        const QString shown = ShownFolder(folder);
        auto *item = new QListWidgetItem(shown, list);
        item->setToolTip(shown);
        item->setData(Qt::AccessibleTextRole, shown);
        folders.push_back(folder);
    }

    FoundGameChoice Run() {
        if (dialog.exec() == QDialog::Accepted && list->currentRow() >= 0) {
            return {FoundGameChoice::Answer::Folder,
                    folders[static_cast<std::size_t>(list->currentRow())]};
        }
        return {otherFolder ? FoundGameChoice::Answer::OtherFolder
                            : FoundGameChoice::Answer::Cancel,
                {}};
    }

    QDialog dialog;
    QLabel *text = nullptr;
    QListWidget *list = nullptr;
    QPushButton *ok = nullptr;
    std::vector<std::filesystem::path> folders;
    bool otherFolder = false;
};

} // namespace

FoundGameChoice PickFoundGameFolder(const std::vector<std::filesystem::path> &folders,
                                    QWidget *parent) {
    Picker picker(parent);
    for (const std::filesystem::path &folder : folders) {
        picker.Add(folder);
    }
    picker.list->setCurrentRow(0);
    return picker.Run();
}

FoundGameChoice PickWhileSearching(GameSearchApart &search, QWidget *parent) {
    Picker picker(parent);
    picker.dialog.setWindowTitle(QStringLiteral("Looking for SoF2\u2026"));
    // The player's own choice of row is never moved: copies found later are
    // added below it.
    QObject::connect(picker.list, &QListWidget::currentRowChanged, &picker.dialog,
                     [&picker](int row) { picker.ok->setEnabled(row >= 0); });
    picker.ok->setEnabled(false);
    const auto fill = [&picker, &search] {
        for (const std::filesystem::path &folder : search.Found().search.gameFolders) {
            if (std::ranges::find(picker.folders, folder) == picker.folders.end()) {
                picker.Add(folder);
            }
        }
        if (picker.list->currentRow() < 0 && picker.list->count() > 0) {
            picker.list->setCurrentRow(0);
        }
    };
    QTimer follow;
    follow.setInterval(kFollowEvery);
    QObject::connect(&follow, &QTimer::timeout, &picker.dialog, [&picker, &search, &fill, &follow] {
        (void)search.Follow(std::chrono::steady_clock::now());
        fill();
        if (!search.Settled()) {
            picker.text->setText(StillLookingText(search.LookingIn()));
            return;
        }
        follow.stop();
        picker.dialog.setWindowTitle(kSeveralTitle);
        picker.text->setText(ChooseText());
        picker.list->setAccessibleDescription(QString());
        // As when the search is quick: none found asks for
        // the folder, one found is taken.
        if (picker.folders.empty()) {
            picker.otherFolder = true;
            picker.dialog.reject();
        } else if (picker.folders.size() == 1) {
            picker.dialog.accept();
        }
    });
    fill();
    picker.text->setText(StillLookingText(search.LookingIn()));
    // Heard, not only seen: once the list is up, as an alert, and as what the
    // focused list says until the search is over.
    picker.list->setAccessibleDescription(
        QStringLiteral("Looking for %1").arg(GameExecutableName()));
    QTimer::singleShot(0, &picker.dialog, [&picker] {
        QAccessibleEvent alert(picker.text, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    });
    follow.start();
    return picker.Run();
}

} // namespace varnholt
