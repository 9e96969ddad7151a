#include "GameFolderChooserDialog.h"

#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeView>

#include <filesystem>

namespace varnholt {

namespace fs = std::filesystem;

class GameFolderChooserTest : public QObject {
    Q_OBJECT

private slots:
    void textsFit_data();
    void textsFit();
    void placesAndTypedFolders();
};

// The side bar and columns are wide enough for their texts, at the toolkit's
// font and at twice its size, as at 192 DPI.
void GameFolderChooserTest::textsFit_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("toolkit's font") << 1.0;
    QTest::newRow("twice the size") << 2.0;
}

void GameFolderChooserTest::textsFit() {
    QFETCH(double, scale);
    const QFont original = QApplication::font();
    QFont font = original;
    font.setPointSizeF(original.pointSizeF() * scale);
    QApplication::setFont(font);

    const test::TestFolder home;
    const fs::path steam = home.Path() / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    const fs::path prefix = home.Path() / ".PlayOnLinux/wineprefix/Program Files (x86) game";
    fs::create_directories(steam);
    fs::create_directories(prefix / "drive_c/Program Files (x86)");
    const QStringList places{QStringLiteral("/"), QFileInfo(home.Path()).absoluteFilePath(),
                             QFileInfo(steam).absoluteFilePath(),
                             QFileInfo(prefix).absoluteFilePath()};
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), places);
    chooser.SetDirectory(QFileInfo(prefix / "drive_c").absoluteFilePath());
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));

    auto *sidebar = chooser.findChild<QListWidget *>(QStringLiteral("Places"));
    QCOMPARE(sidebar->count(), places.size());
    for (int row = 0; row < sidebar->count(); ++row) {
        const QListWidgetItem *item = sidebar->item(row);
        const QRect shown = sidebar->visualItemRect(item);
        const int needed =
            sidebar->fontMetrics().horizontalAdvance(item->text()) + sidebar->iconSize().width();
        QVERIFY2(shown.width() >= needed && shown.right() < sidebar->viewport()->width(),
                 qPrintable(QStringLiteral("%1: %2 px shown of %3 px, in a side bar of %4 px")
                                .arg(item->text())
                                .arg(shown.width())
                                .arg(needed)
                                .arg(sidebar->viewport()->width())));
    }

    auto *folders = chooser.findChild<QTreeView *>(QStringLiteral("Folders"));
    auto *model = chooser.findChild<QFileSystemModel *>();
    const QModelIndex root = folders->rootIndex();
    QTRY_COMPARE(model->rowCount(root), 1);
    const QHeaderView *header = folders->header();
    int columnsShown = 0;
    for (int column = 0; column < model->columnCount(root); ++column) {
        if (folders->isColumnHidden(column)) {
            continue;
        }
        ++columnsShown;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const QString entry = model->index(0, column, root).data().toString();
        const int needed = std::max(header->fontMetrics().horizontalAdvance(title),
                                    folders->fontMetrics().horizontalAdvance(entry)) +
                           (column == 0 ? folders->iconSize().width() : 0);
        QVERIFY2(header->sectionSize(column) >= needed,
                 qPrintable(QStringLiteral("%1 / %2: %3 px of %4 px")
                                .arg(title, entry)
                                .arg(header->sectionSize(column))
                                .arg(needed)));
    }
    QCOMPARE(columnsShown, 2); // the name and the date: folders have no size or type to show
    QApplication::setFont(original);
}

// A place opens on a click, also when it was the place last opened; what is
// typed is taken relative to the folder shown, ~ as the home folder.
void GameFolderChooserTest::placesAndTypedFolders() {
    const test::TestFolder folder;
    const QString root = QFileInfo(folder.Path()).absoluteFilePath();
    const QString steam = root + QStringLiteral("/Steam");
    fs::create_directories(folder.Path() / "Steam/steamapps");
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), {root, steam});
    chooser.SetDirectory(QDir::homePath());
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto *sidebar = chooser.findChild<QListWidget *>(QStringLiteral("Places"));
    const auto click = [sidebar](int row) {
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualItemRect(sidebar->item(row)).center());
    };
    click(1);
    QCOMPARE(chooser.Directory(), steam);
    chooser.SetDirectory(root);
    click(1);
    QCOMPARE(chooser.Directory(), steam);

    auto *name = chooser.findChild<QLineEdit *>(QStringLiteral("FolderName"));
    for (const auto &[typed, chosen] :
         {std::pair{QStringLiteral("steamapps"), steam + QStringLiteral("/steamapps")},
          std::pair{QString(), steam}, std::pair{root, root},
          std::pair{QStringLiteral("~/games"), QDir::homePath() + QStringLiteral("/games")}}) {
        name->setText(typed);
        chooser.accept();
        QCOMPARE(chooser.Chosen(), QDir::cleanPath(chosen));
    }
}

} // namespace varnholt

QTEST_MAIN(varnholt::GameFolderChooserTest)
#include "GameFolderChooserTest.moc"
