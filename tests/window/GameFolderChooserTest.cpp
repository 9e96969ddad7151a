/*
 * Drives the game folder chooser as a player would, by clicks, keys and typed text, and checks
 * what it shows and which folder it gives back. Controls are found by their object names, so
 * renaming one in the dialog breaks the tests. A listing may arrive after SetDirectory has
 * returned, so the tests wait for it in the event loop. ChooseGameFolder returns only once its
 * dialogs are closed, so a timer started beforehand answers them. HOME, the application's font and
 * the alarm belong to the whole process and are put back by the tests that change them.
 */
#include "GameFolderChooser.h"
#include "GameFolderChooserDialog.h"
#include "MiddleElidedLabel.h"
#include "ShownPlace.h"
#include "TypedFolder.h"

#include "SleepingShareMount.h"
#include "TestFolder.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// In Latin-1 the byte E9 is an accented e. In UTF-8 it would start a sequence of three bytes,
// which the space after it cannot continue, so the name does not decode.
const std::string kLatin1Name = "Caf\xe9 Gold";

// Reads the bytes as UTF-8 and puts a replacement character for what is not. The text of
// kLatin1Name therefore cannot be turned back into its path.
QString Text(const fs::path &path) {
    return QString::fromStdString(path.native());
}

// Makes the missing folders above the file first, as a stream does not create them. The temporary
// stream is closed at the end of its statement, so the file is complete on return.
void AddFile(const fs::path &file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file).put('x');
}

// root/a/b, root/g/game (the game), root/l/<Latin-1 name> (the game), and
// in root/m a hidden folder, a file, a link to a folder and one to the file.
void MakeTree(const fs::path &root) {
    fs::create_directories(root / "a/b");
    AddFile(root / "g/game/SoF2MP.exe");
    AddFile(root / "g/game/readme.txt");
    AddFile(root / "l" / kLatin1Name / "SoF2MP.exe");
    fs::create_directories(root / "m/.hidden");
    AddFile(root / "m/file.txt");
    // The target is kept in the link as given, and a relative one would be looked up from m. The
    // root passed in must therefore be absolute, as the callers make it with fs::absolute.
    fs::create_directory_symlink(root / "a", root / "m/link");
    fs::create_symlink(root / "m/file.txt", root / "m/link to a file");
}

// Reads the names from the view's model, in the order of its rows. The list is empty while no row
// has arrived, so a caller that expects folders has to wait or retry.
QStringList ListedNames(const GameFolderChooserDialog &chooser) {
    const QAbstractItemModel *model = chooser.findChild<QTreeView *>("Folders")->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names.append(model->index(row, 0).data().toString());
    }
    return names;
}

// Until the chooser lists what the folder it shows holds.
bool WaitForListing(const GameFolderChooserDialog &chooser) {
    // Counts on the disk what the chooser should list. is_directory follows links: in m it counts
    // .hidden and the link to a, but not file.txt or the link to it, which makes 2. The look at
    // the disk blocks, so this is only for folders that answer.
    std::size_t folders = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(chooser.Directory())) {
        folders += entry.is_directory() ? 1 : 0;
    }
    // qWaitFor runs the event loop meanwhile, which lets the listing arrive, and gives false after
    // its default time. The caller has to check the result.
    return QTest::qWaitFor([&] { return ListedNames(chooser).size() == qsizetype(folders); });
}

} // namespace

// There is no init or cleanup here: a test makes its own folder and chooser and puts back what it
// changed for the process.
class GameFolderChooserTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then the slot of the same name once for each
    // row, so the two names must stay paired.
    void textsFit_data();
    void textsFit();
    void placesAndTypedFolders();
    void typedFolders_data();
    void typedFolders();
    void listsFoldersAsTheirBytes();
    void keyJourneys_data();
    void keyJourneys();
    void tabFollowsTheLayout();
    void longPlacesStayOnTheScreen();
    void placeNames_data();
    void placeNames();
    void screenReaderNames();
    void chosenPathsChecked_data();
    void chosenPathsChecked();
    void opensBesideTheFolderThatLostTheGame_data();
    void opensBesideTheFolderThatLostTheGame();
    void sleepingShareNeverWaited();
    void aFolderThatDoesNotAnswerReopensBesideIt_data();
    void aFolderThatDoesNotAnswerReopensBesideIt();
    void aListingThatStallsPartWayFreezesNothing();
    void listingsLeaveNoProcessToReap();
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
    // The font is set for the whole application, before the chooser is made, so that its widths
    // are worked out from the larger text. The original is kept to be put back at the end.
    const QFont original = QApplication::font();
    QFont font = original;
    font.setPointSizeF(original.pointSizeF() * scale);
    QApplication::setFont(font);

    const test::TestFolder home;
    const fs::path steam = home.Path() / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    const fs::path prefix = home.Path() / ".PlayOnLinux/wineprefix/Program Files (x86) game";
    fs::create_directories(steam);
    // The only folder in drive_c, which is why the listing below is complete at one row. Its long
    // name also tests the width of the name column.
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
        // The least an entry needs, without any margins: its text in the side bar's own font and
        // its icon. The right edge is checked as well, since an item can be wide enough and still
        // run out of the visible part.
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
    const QAbstractItemModel *model = folders->model();
    // The listing arrives through the event loop. The cells read below are those of row 0, so the
    // row must be there first.
    QTRY_COMPARE(model->rowCount(), 1);
    const QHeaderView *header = folders->header();
    int columnsShown = 0;
    for (int column = 0; column < model->columnCount(); ++column) {
        QVERIFY(!folders->isColumnHidden(column)); // no hidden cells for a screen reader
        ++columnsShown;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        const QString entry = model->index(0, column).data().toString();
        QVERIFY(!entry.isEmpty());
        // A column has to fit the wider of its title and its entry, each measured in the font of
        // the widget that draws it. Only the first column has an icon, so only there is the icon's
        // width added.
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
    // The toolkit's own folder icon, with or without a platform theme.
    QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // Otherwise the later tests would run with the enlarged font.
    QApplication::setFont(original);
}

// A place opens on a click, also when it was the place last opened; what is
// typed is taken relative to the folder shown, ~ as the home folder.
void GameFolderChooserTest::placesAndTypedFolders() {
    const test::TestFolder folder;
    const fs::path root = fs::absolute(folder.Path());
    const fs::path steam = root / "Steam";
    fs::create_directories(folder.Path() / "Steam/steamapps");
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), {Text(root), Text(steam)});
    // Starts outside both places, so that the first click has to change the folder shown.
    chooser.SetDirectory(QDir::homePath());
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto *sidebar = chooser.findChild<QListWidget *>(QStringLiteral("Places"));
    // An item view takes mouse events on its viewport, and visualItemRect is in the viewport's
    // coordinates, so the click has to go there and not to the list itself.
    const auto click = [sidebar](int row) {
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualItemRect(sidebar->item(row)).center());
    };
    click(1);
    QCOMPARE(chooser.Directory(), steam);
    chooser.SetDirectory(root);
    // Row 1 is still the current row from the first click, so a chooser that acted only on a
    // change of row would stay in root here.
    click(1);
    QCOMPARE(chooser.Directory(), steam);

    auto *name = chooser.findChild<QLineEdit *>(QStringLiteral("FolderName"));
    // accept() leaves the folder shown as it is, so each text is read from Steam: after
    // "steamapps" has given Steam/steamapps, the empty text still gives Steam. The folder ~/games
    // is not created, as the dialog's accept() takes a path whether or not it exists.
    for (const auto &[typed, chosen] :
         {std::pair{QStringLiteral("steamapps"), steam / "steamapps"}, std::pair{QString(), steam},
          std::pair{Text(root), root},
          std::pair{QStringLiteral("~/games"),
                    fs::path(QDir::homePath().toStdString()) / "games"}}) {
        name->setText(typed);
        chooser.accept();
        QCOMPARE(chooser.Chosen(), chosen);
    }
}

// What is typed or pasted, as the path it names, in /shown.
void GameFolderChooserTest::typedFolders_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("path");
    const QString home = QDir::homePath();
    QTest::newRow("a name") << "Games"
                            << "/shown/Games";
    QTest::newRow("nothing: the folder shown") << ""
                                               << "/shown";
    QTest::newRow("spaces around") << "  Games "
                                   << "/shown/Games";
    QTest::newRow("an absolute path, with a separator at its end") << "/opt/sof2/"
                                                                   << "/opt/sof2";
    // Resolved from the folder shown: /shown/../other/./x loses "shown" to the two dots and the
    // single dot to nothing, which leaves /other/x.
    QTest::newRow("dots") << "../other/./x"
                          << "/other/x";
    QTest::newRow("in double quotes (a copied path)") << "\"/opt/So F2\""
                                                      << "/opt/So F2";
    QTest::newRow("in single quotes") << "'/opt/So F2'"
                                      << "/opt/So F2";
    // The address is decoded, %20 to a space, and loses its scheme and the separator at its end.
    QTest::newRow("a file:// address") << "file:///opt/So%20F2/"
                                       << "/opt/So F2";
    QTest::newRow("a quoted file:// address") << "\"file:///opt/sof2\""
                                              << "/opt/sof2";
    // The host is no part of the path: taken for one, it would give /localhost/opt/x.
    QTest::newRow("a file:// address of localhost") << "file://localhost/opt/x"
                                                    << "/opt/x";
    QTest::newRow("the home folder") << "~" << home;
    QTest::newRow("below the home folder") << "~/Games" << home + "/Games";
    // The ~ means the home folder only when alone or before a separator; here it is the first
    // letter of a name in /shown.
    QTest::newRow("a ~ that is a name") << "~x"
                                        << "/shown/~x";
}

void GameFolderChooserTest::typedFolders() {
    QFETCH(QString, typed);
    QFETCH(QString, path);
    // Compared as paths, where a separator at the end counts: /opt/sof2/ is not equal to
    // /opt/sof2. The rows with one at the end therefore prove that it is taken off.
    QCOMPARE(TypedFolder(typed, "/shown"), fs::path(path.toStdString()));
}

// Hidden folders and links to folders are listed, files are not, and a name
// that is not UTF-8 is listed and chosen as its own bytes.
void GameFolderChooserTest::listsFoldersAsTheirBytes() {
    const test::TestFolder folder;
    const fs::path root = fs::absolute(folder.Path());
    MakeTree(root);
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), {});
    chooser.SetDirectory(root / "m");
    // Of the four entries in m, file.txt and the link to it are left out. The order is checked
    // too.
    QTRY_COMPARE(ListedNames(chooser), (QStringList{".hidden", "link"}));

    chooser.SetDirectory(root / "l");
    QTRY_COMPARE(ListedNames(chooser).size(), 1);
    // The text shown has lost the byte E9, as the same conversion here does. The choice checked
    // below can be right only if the chooser keeps the name's bytes apart from its text.
    QCOMPARE(ListedNames(chooser).front(), QString::fromStdString(kLatin1Name));
    auto *folders = chooser.findChild<QTreeView *>(QStringLiteral("Folders"));
    // Makes the folder the current one, as a click or the arrow keys would, so that accept() takes
    // it.
    folders->setCurrentIndex(folders->model()->index(0, 0));
    chooser.accept();
    QCOMPARE(chooser.Chosen(), root / "l" / kLatin1Name);
    QCOMPARE(
        PathOfFileUri(QByteArray("file://") + QByteArray((root / "l").c_str()) + "/Caf%E9%20Gold"),
        root / "l" / kLatin1Name);
}

// Journeys through the chooser with the keyboard alone, in the tree of
// MakeTree: the keys pressed, from the folder shown first, to the folder shown
// and the text in the folder field at the end, and the folder chosen (empty
// when the chooser stays open).
void GameFolderChooserTest::keyJourneys_data() {
    // Folders are given relative to the tree's root, the empty text being the root itself. A key
    // starting with "type:" types the rest, "wait" waits for the completions, and others are key
    // names as QKeySequence reads them. The columns shown and typed are compared only in rows
    // whose chosen is empty.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    // The journeys start in the folder field. One Backtab leads to the folders, even in a/b, which
    // holds none.
    QTest::newRow("Backspace in the folders goes up")
        << "a/b" << QStringList{"Backtab", "Backspace"} << "a"
        << ""
        << "";
    // The first Alt+Up leads from a/b to a, the second from a to the root.
    QTest::newRow("Alt+Up goes up, from the folder field too")
        << "a/b" << QStringList{"Alt+Up", "Alt+Up"} << ""
        << ""
        << "";
    QTest::newRow("Backspace in the folder field only deletes")
        << "a" << QStringList{"type:xy", "Backspace"} << "a"
        << "x"
        << "";
    // The only folder in a is b, so it is the one Tab lands on.
    QTest::newRow("Enter opens the folder Tab lands on, without the game")
        << "a" << QStringList{"Backtab", "Return"} << "a/b"
        << ""
        << "";
    // The root lists a, g, l and m: End goes to m, Home to a and Down to g. The game is in g/game
    // and not in g itself, so Enter opens g.
    QTest::newRow("Enter opens the folder selected, without the game")
        << "" << QStringList{"Backtab", "End", "Home", "Down", "Return"} << "g"
        << ""
        << "";
    // Here the folder Tab lands on is game, which holds SoF2MP.exe, so the same two keys choose it
    // instead of opening it.
    QTest::newRow("Enter chooses a folder holding the game")
        << "g" << QStringList{"Backtab", "Return"} << "g"
        << "game"
        << "g/game";
    // The mark <Latin-1> stands for kLatin1Name, whose bytes a QString cannot hold. The test puts
    // them in when it makes the path.
    QTest::newRow("Enter chooses a game folder whose name is not UTF-8")
        << "l" << QStringList{"Backtab", "Return"} << "l" << QString::fromStdString(kLatin1Name)
        << "l/<Latin-1>";
    // Goes from a to a/b, back to a and to a/b again: after Backspace the folder just left must be
    // the current one, with the focus still in the list.
    QTest::newRow("Enter, Backspace, Enter: into a folder, back, into it again")
        << "a" << QStringList{"Backtab", "Return", "Backspace", "Return"} << "a/b"
        << ""
        << "";
    QTest::newRow("Tab into the folders keeps what was typed")
        << "a" << QStringList{"type:x", "Backtab"} << "a"
        << "x"
        << "";
    // Read from a, the folder shown, ../g/game is g/game.
    QTest::newRow("Ctrl+L, a path, Enter: chosen")
        << "a" << QStringList{"Backtab", "Ctrl+L", "type:../g/game", "Return"} << "a"
        << "../g/game"
        << "g/game";
    // Ctrl+L must select the old text: "game" then replaces "xyz". Were it only to move the focus,
    // the field could hold xyzgame, a folder that is not there.
    QTest::newRow("Ctrl+L takes what was typed to be typed over")
        << "g" << QStringList{"type:xyz", "Backtab", "Ctrl+L", "type:game", "Return"} << "g"
        << "game"
        << "g/game";
    QTest::newRow("a quoted path pasted, Enter")
        << "a" << QStringList{"type:\"../g/game\"", "Return"} << "a"
        << "\"../g/game\""
        << "g/game";
    // The first Backtab reaches the folders and the second the side bar. Moving the focus there
    // must not count as opening a place.
    QTest::newRow("Tab into the side bar opens nothing and keeps what was typed")
        << "a" << QStringList{"type:b", "Backtab", "Backtab"} << "a"
        << "b"
        << "";
    // The places are g and then a, in the order the test gives them, so Home goes to g.
    QTest::newRow("Enter in the side bar opens its place")
        << "a" << QStringList{"Backtab", "Backtab", "Home", "Return"} << "g"
        << ""
        << "";
    // The open completions must not swallow Enter: the path typed is chosen with one press.
    QTest::newRow("a whole path typed while completions are offered, Enter")
        << "" << QStringList{"type:g/game", "wait", "Return"} << ""
        << "g/game"
        << "g/game";
    // From "g/g" the completion offered is g/game. Down goes to it, the first Enter puts it into
    // the field with a separator at its end, and the second chooses it.
    QTest::newRow("Completion of a typed folder, Enter twice")
        << "" << QStringList{"type:g/g", "wait", "Down", "Return", "Return"} << ""
        << "g/game/"
        << "g/game";
}

void GameFolderChooserTest::keyJourneys() {
    QFETCH(QString, start);
    QFETCH(QStringList, keys);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    const test::TestFolder folder;
    const fs::path root = fs::absolute(folder.Path());
    MakeTree(root);
    // Makes the absolute path of a place in the tree, in the form the chooser gives back, without
    // a separator at its end.
    const auto at = [&root](const QString &relative) {
        // The name that is not UTF-8 by its bytes.
        QString named = relative;
        const bool latin1 = named.endsWith(QLatin1String("<Latin-1>"));
        named.remove(QLatin1String("<Latin-1>"));
        // Appending an empty name leaves a separator at the end: "a/b" becomes root/a/b/. With the
        // mark, "l/<Latin-1>" is cut to "l/" and the bytes are appended, which gives a path ending
        // in a name.
        const fs::path path = (root / named.toStdString() / (latin1 ? kLatin1Name : std::string()))
                                  .lexically_normal();
        // A path ending in a separator has no filename, and its parent is the same path without
        // the separator: root/a/b/ gives root/a/b. The empty text gives the root in the same way.
        return path.has_filename() ? path : path.parent_path();
    };
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"),
                                    {Text(at("g")), Text(at("a"))});
    chooser.SetDirectory(at(start));
    chooser.show();
    chooser.activateWindow();
    // The application has a focus widget only while one of its windows is active, and the keys
    // below are sent to that widget.
    QVERIFY(QTest::qWaitForWindowActive(&chooser));
    auto *name = chooser.findChild<QLineEdit *>(QStringLiteral("FolderName"));
    for (const QString &key : keys) {
        // Without this a key could reach the list before its folders have, and Home, Down or Enter
        // would find nothing to act on.
        QVERIFY(WaitForListing(chooser));
        QWidget *focus = QApplication::focusWidget();
        // While the completions are open the field may still be the focus widget, but a real key
        // press goes to the popup first, so the test sends it there.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            focus = popup;
        }
        QVERIFY(focus != nullptr);
        if (key.startsWith(QLatin1String("type:"))) {
            QTest::keyClicks(focus, key.mid(5));
        } else if (key == QLatin1String("wait")) {
            // The completions appear some time after the typing, so a key sent at once would miss
            // them.
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        } else {
            const QKeySequence sequence(
                key == QLatin1String("Backtab") ? QStringLiteral("Shift+Tab") : key);
            QTest::keySequence(focus, sequence);
        }
    }
    // Nothing chosen means that the dialog must still be open, in the right folder and with the
    // right text in its field.
    if (chosen.isEmpty()) {
        QVERIFY(chooser.isVisible());
        QCOMPARE(chooser.Directory(), at(shown));
        QCOMPARE(name->text(), typed);
    } else {
        QTRY_VERIFY(!chooser.isVisible());
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.Chosen(), at(chosen));
    }
}

// Tab visits the controls along each row, row after row.
void GameFolderChooserTest::tabFollowsTheLayout() {
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), {QDir::rootPath()});
    chooser.SetDirectory(QDir::rootPath());
    chooser.show();
    chooser.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&chooser));
    // Starts at the first control of the top row, so that each later one has to come after it.
    chooser.findChild<QToolButton *>(QStringLiteral("ParentFolder"))->setFocus();
    QWidget *first = QApplication::focusWidget();
    QPoint last(-1, -1);
    QStringList visited;
    // Follows the focus as Tab moves it, noting the control's object name or, without one, its
    // class, for the message of a failed check. The limit of 7 ends the loop even if the focus
    // never comes back.
    for (QWidget *focus = first; visited.size() < 7; focus = QApplication::focusWidget()) {
        // Controls may sit in different parents, so their corners are compared in the dialog's
        // coordinates.
        const QPoint place = focus->mapTo(&chooser, QPoint(0, 0));
        visited.append(focus->objectName().isEmpty() ? focus->metaObject()->className()
                                                     : focus->objectName());
        // The way round is complete. The first control lies above the last one, so the check of
        // the order below would fail for it.
        if (visited.size() > 1 && focus == first) {
            break;
        }
        if (visited.size() > 1) {
            // Later means further down, or at the same height and further right. Controls of one
            // row must therefore have their tops at the same height.
            QVERIFY2(place.y() > last.y() || (place.y() == last.y() && place.x() > last.x()),
                     qPrintable(visited.join(" > ")));
        }
        last = place;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited.size(), 7); // Up, places, folders, field, two buttons, Up again
}

// A Steam library deep in a long path neither widens the dialog past the
// screen nor hides its buttons: it is shown with its middle left out.
void GameFolderChooserTest::longPlacesStayOnTheScreen() {
    // Only the length of this path matters: the test does not create the folder, and the chooser
    // has to show it all the same.
    const QString deep =
        QStringLiteral("/home/player/.var/app/com.valvesoftware.Steam/.local/share/Steam/"
                       "steamapps/common/Soldier of Fortune II Double Helix Gold Edition/GameData");
    const QStringList places{QDir::rootPath(), deep};
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), places);
    chooser.SetDirectory(deep + QStringLiteral("/and/a/little/further/on"));
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    const QRect screen = chooser.screen()->availableGeometry();
    QVERIFY2(
        chooser.width() <= screen.width(),
        qPrintable(
            QStringLiteral("%1 px on a screen of %2 px").arg(chooser.width()).arg(screen.width())));
    // A button must lie wholly inside the dialog; one pushed partly over the edge fails too.
    for (QPushButton *button : chooser.findChildren<QPushButton *>()) {
        QVERIFY(chooser.rect().contains(QRect(button->mapTo(&chooser, QPoint()), button->size())));
    }
    auto *lookIn = chooser.findChild<MiddleElidedLabel *>(QStringLiteral("LookIn"));
    // The label keeps the whole path beside the shortened text it shows, so shortening loses
    // nothing.
    QCOMPARE(lookIn->FullText(), deep + QStringLiteral("/and/a/little/further/on"));
    // The ellipsis, U+2026, stands for the part left out. The start and the end must survive, as
    // the end is the folder the player is in.
    QVERIFY(lookIn->text().startsWith(QLatin1Char('/')) && lookIn->text().contains(QChar(0x2026)) &&
            lookIn->text().endsWith(QLatin1String("on")));
    QVERIFY(lookIn->width() <= chooser.width());
}

// The side bar names a place by its full path, the home folder as ~, but for
// a home folder at the root, where every place would start with it.
void GameFolderChooserTest::placeNames_data() {
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the home folder") << QByteArray("/home/player") << "/home/player"
                                     << "~";
    // The separator at the end is ignored: the result is neither "~/" nor the full path.
    QTest::newRow("the home folder, with a separator at the end")
        << QByteArray("/home/player") << "/home/player/"
        << "~";
    QTest::newRow("below the home folder")
        << QByteArray("/home/player") << "/home/player/Games/SoF2"
        << "~/Games/SoF2";
    QTest::newRow("a home given with a separator at the end")
        << QByteArray("/home/player/") << "/home/player/Games"
        << "~/Games";
    // Comparing the first letters alone would give "~-old/Games". The home folder's name has to be
    // followed by a separator or by the end.
    QTest::newRow("a name that begins as the home folder's")
        << QByteArray("/home/player") << "/home/player-old/Games"
        << "/home/player-old/Games";
    QTest::newRow("elsewhere") << QByteArray("/home/player") << "/mnt/games"
                               << "/mnt/games";
    QTest::newRow("a home at the root") << QByteArray("/") << "/"
                                        << "/";
    QTest::newRow("below a home at the root") << QByteArray("/") << "/mnt/games"
                                              << "/mnt/games";
}

void GameFolderChooserTest::placeNames() {
    QFETCH(QByteArray, home);
    QFETCH(QString, place);
    QFETCH(QString, shown);
    const QByteArray before = qgetenv("HOME");
    qputenv("HOME", home);
    const QString named = ShownPlace(place);
    // Put back before the comparison, since a failed one returns at once and would leave the later
    // tests with the wrong home folder.
    qputenv("HOME", before);
    QCOMPARE(named, shown);
}

// A screen reader hears each place by its full path, and the current folder
// with a caption.
void GameFolderChooserTest::screenReaderNames() {
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"),
                                    {QDir::rootPath(), QDir::homePath()});
    chooser.SetDirectory(QDir::homePath());
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto *sidebar = chooser.findChild<QListWidget *>(QStringLiteral("Places"));
    // The interface is what a screen reader is given, so the names are tested without a screen
    // reader running.
    QAccessibleInterface *places = QAccessible::queryAccessibleInterface(sidebar);
    QVERIFY(places != nullptr);
    QStringList heard;
    for (int i = 0; i < places->childCount(); ++i) {
        heard.append(places->child(i)->text(QAccessible::Name));
    }
    // The home folder is heard by its full path although the side bar shows it as ~. Comparing the
    // whole list also proves that nothing but the places is among the children.
    QCOMPARE(heard, (QStringList{QDir::rootPath(), QDir::homePath()}));
    const auto *lookIn = chooser.findChild<QLabel *>(QStringLiteral("LookIn"));
    // The accessibility call takes a QObject that is not const, and the label was found as a const
    // one; only its name is read.
    QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<QLabel *>(lookIn))
                 ->text(QAccessible::Name),
             QStringLiteral("Current folder: ") + QDir::homePath());
}

// What the player chose, as ChooseGameFolder takes it in the tree of
// MakeTree, with the home folder at its root: the folder given back, or the
// warning shown and the folder the chooser opens in again (then cancelled).
void GameFolderChooserTest::chosenPathsChecked_data() {
    // In the warning %1 stands for the tree's root, which the test fills in. An empty reopened
    // means the root as well, the home folder during the test.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("reopened");
    const QString choose =
        QStringLiteral(" Choose the SoF2 game folder, the one holding SoF2MP.exe.");
    QTest::newRow("a game folder") << "g/game"
                                   << "g/game"
                                   << ""
                                   << "";
    // A file is taken as the folder it is in, so a player who picks the program itself gets
    // g/game.
    QTest::newRow("the game's executable") << "g/game/SoF2MP.exe"
                                           << "g/game"
                                           << ""
                                           << "";
    QTest::newRow("a file in the game folder") << "g/game/readme.txt"
                                               << "g/game"
                                               << ""
                                               << "";
    // The quotes come off first and then ~ becomes the home folder, here the tree's root, so the
    // result is the same g/game.
    QTest::newRow("a quoted game folder") << "\"~/g/game\""
                                          << "g/game"
                                          << ""
                                          << "";
    QTest::newRow("a folder without the game: reopened inside it")
        << "a"
        << ""
        << "%1/a does not hold SoF2MP.exe." + choose << "a";
    // There is no such folder to open, so the second chooser shows what the first did, the root.
    QTest::newRow("a missing folder: named so, reopened where the player was")
        << "nowhere"
        << ""
        << "%1/nowhere does not exist." + choose << "";
}

void GameFolderChooserTest::chosenPathsChecked() {
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, warning);
    QFETCH(QString, reopened);
    const test::TestFolder folder;
    const fs::path root = fs::absolute(folder.Path());
    MakeTree(root);
    const QByteArray home = qgetenv("HOME");
    // With no hints the chooser opens in the home folder, so this makes the tree's root both the
    // start and the meaning of ~.
    qputenv("HOME", root.c_str());
    QStringList warnings;
    std::optional<fs::path> reopenedIn;
    int choosers = 0;
    QTimer answer;
    // ChooseGameFolder does not return while a dialog is open, but the dialogs' event loops run
    // this timer, which answers whichever is on top.
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // The warning may come between two choosers. It has to be closed here or the second one
        // would never open.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            warnings.append(box->text());
            box->button(QMessageBox::Ok)->click();
        } else if (modal != nullptr && modal->isVisible() &&
                   modal->objectName() == QLatin1String("GameFolderChooser")) {
            auto *chooser = static_cast<GameFolderChooserDialog *>(modal);
            // The count tells the two apart: the first chooser is given the text and Enter, and
            // the one after the warning is only noted and cancelled.
            if (choosers++ == 0) {
                QTest::keyClicks(chooser->findChild<QLineEdit *>("FolderName"),
                                 typed.arg(Text(root)));
                QTest::keyClick(chooser->findChild<QLineEdit *>("FolderName"), Qt::Key_Return);
            } else {
                reopenedIn = chooser->Directory();
                chooser->reject();
            }
        }
    });
    answer.start(20);
    const std::optional<fs::path> chosen = ChooseGameFolder();
    answer.stop();
    // Put back before the checks below, which return at once when they fail.
    qputenv("HOME", home);
    if (result.isEmpty()) {
        QVERIFY(!chosen);
        // Exactly one warning, with the whole of its text. An unset reopenedIn, when no second
        // chooser came, would fail the comparison after it.
        QCOMPARE(warnings, QStringList{warning.arg(Text(root))});
        QCOMPARE(reopenedIn, reopened.isEmpty() ? root : root / reopened.toStdString());
    } else {
        QCOMPARE(chosen, root / result.toStdString());
        QVERIFY(warnings.isEmpty());
    }
}

// A remembered folder that lost the game was most often moved or reinstalled
// beside where it was: the chooser opens there, unless it did not answer.
void GameFolderChooserTest::opensBesideTheFolderThatLostTheGame_data() {
    // Folders are relative to the tree's root, which is the home folder here. An empty opensIn
    // therefore means that the chooser falls back to the home folder.
    QTest::addColumn<QString>("gone");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("opensIn");
    QTest::newRow("no remembered folder") << QString() << true << "";
    // The folder a/b exists but is empty, so the chooser opens in its parent, a.
    QTest::newRow("it holds the game no more") << "a/b" << true << "a";
    QTest::newRow("it is gone, its parent stays") << "a/removed" << true << "a";
    // MakeTree makes neither x nor anything in it, so there is no parent to open.
    QTest::newRow("it and its parent are gone") << "x/removed" << true << "";
    // The same a/b as above, and its parent does exist, but after silence the chooser does not go
    // near it and opens in the home folder.
    QTest::newRow("it did not answer") << "a/b" << false << "";
}

void GameFolderChooserTest::opensBesideTheFolderThatLostTheGame() {
    QFETCH(QString, gone);
    QFETCH(bool, answered);
    QFETCH(QString, opensIn);
    const test::TestFolder folder;
    const fs::path root = fs::absolute(folder.Path());
    MakeTree(root);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", root.c_str());
    ChooserHints hints;
    if (!gone.isEmpty()) {
        // Without a remembered folder the hint stays as it was made, while goneAnswered is set in
        // either case.
        hints.gone = root / gone.toStdString();
    }
    hints.goneAnswered = answered;
    std::optional<fs::path> openedIn;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible() &&
            modal->objectName() == QLatin1String("GameFolderChooser")) {
            auto *chooser = static_cast<GameFolderChooserDialog *>(modal);
            openedIn = chooser->Directory();
            // Cancelling lets ChooseGameFolder return, which then has to give back no folder.
            chooser->reject();
        }
    });
    answer.start(20);
    const std::optional<fs::path> chosen = ChooseGameFolder(nullptr, hints);
    answer.stop();
    qputenv("HOME", home);
    QVERIFY(!chosen);
    QCOMPARE(openedIn, opensIn.isEmpty() ? root : root / opensIn.toStdString());
}

// In a share whose every look sleeps, the chooser says so while the window
// answers, goes up and elsewhere at once, and closes without waiting.
void GameFolderChooserTest::sleepingShareNeverWaited() {
    const test::TestFolder folder;
    const fs::path mount = fs::absolute(folder.Path()) / "share";
    // Made after the folder and so destroyed before it: the share's mount point lies inside that
    // folder.
    const test::SleepingShare share(mount);
    if (!share.Mounted()) {
        QSKIP("no share whose calls sleep: built without libfuse3, no /dev/fuse, or no mount");
    }
    {
        // Held by a pointer so that the test can destroy the chooser while a listing is under way
        // and time how long that takes.
        auto chooser = std::make_unique<GameFolderChooserDialog>(
            nullptr, QStringLiteral("Choose"), QStringList{Text(mount.parent_path())});
        chooser->SetDirectory(mount);
        chooser->show();
        auto *state = chooser->findChild<QLabel *>(QStringLiteral("ListingState"));
        // The state appears only after the listing has stayed silent for a while, so it is waited
        // for, up to 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(state->isVisible(), 5000);
        QVERIFY2(state->text().contains(QStringLiteral("does not answer")),
                 qPrintable(state->text()));
        QVERIFY(state->text().contains(Text(mount)));
        QVERIFY(ListedNames(*chooser).isEmpty());

        // The time runs until the chooser is gone and includes the wait of 1500 ms below. That
        // leaves about 1500 of the 3000 ms for going up, listing the parent and closing.
        QElapsedTimer answered;
        answered.start();
        chooser->findChild<QToolButton *>(QStringLiteral("ParentFolder"))->click();
        QCOMPARE(chooser->Directory(), mount.parent_path());
        // The parent's listing has to name the share without waiting for an answer from inside it.
        QTRY_COMPARE(ListedNames(*chooser), QStringList{"share"});
        // A folder that answered is not named as not answering, then or later.
        QVERIFY(!state->isVisible());
        // Long enough for a late message about the folder just left to appear, if its timer had
        // not been stopped.
        QTest::qWait(1500);
        QVERIFY(!state->isVisible());
        // Starts a new listing of the share and closes the chooser at once, with that listing
        // still unanswered.
        chooser->SetDirectory(mount);
        chooser.reset();
        // Generous for a loaded machine: what matters is that it is not the share's hour.
        QVERIFY2(answered.elapsed() < 3000, qPrintable(QString::number(answered.elapsed())));
    }
}

// After the warning that a folder chosen does not answer (the share's top,
// whose game file does not answer, or a folder in the share, which itself
// does not), the chooser opens beside it, where the player can go on, and
// says nothing more of the share there until the player chooses again.
void GameFolderChooserTest::aFolderThatDoesNotAnswerReopensBesideIt_data() {
    // Typed from the tree's root, where the first chooser opens. An empty reopened means that
    // root, which is the folder the share lies in.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reopened");
    QTest::newRow("the share's top") << "share"
                                     << "";
    // The parent of share/SoF2 is the share, so the second chooser opens in a folder that does not
    // answer either.
    QTest::newRow("a folder in the share") << "share/SoF2"
                                           << "share";
}

void GameFolderChooserTest::aFolderThatDoesNotAnswerReopensBesideIt() {
    QFETCH(QString, typed);
    QFETCH(QString, reopened);
    const test::TestFolder folder;
    const fs::path root = fs::absolute(folder.Path());
    const fs::path mount = root / "share";
    const test::SleepingShare share(mount);
    if (!share.Mounted()) {
        QSKIP("no share whose calls sleep: built without libfuse3, no /dev/fuse, or no mount");
    }
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", root.c_str());
    QStringList warnings;
    std::optional<fs::path> reopenedIn;
    // Unset means that no second chooser was seen, an empty text that it said nothing about its
    // listing. The comparison at the end relies on the difference.
    std::optional<QString> stateThen;
    int choosers = 0;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            warnings.append(box->text());
            box->button(QMessageBox::Ok)->click();
        } else if (modal != nullptr && modal->isVisible() &&
                   modal->objectName() == QLatin1String("GameFolderChooser")) {
            auto *chooser = static_cast<GameFolderChooserDialog *>(modal);
            if (choosers++ == 0) {
                QTest::keyClicks(chooser->findChild<QLineEdit *>("FolderName"),
                                 typed.arg(Text(root)));
                QTest::keyClick(chooser->findChild<QLineEdit *>("FolderName"), Qt::Key_Return);
                return;
            }
            // The wait below runs the event loop, where the timer would call this function again
            // for the same chooser and cancel it too early.
            answer.stop();
            reopenedIn = chooser->Directory();
            // Past the time the chooser gives a listing before it names the folder.
            QTest::qWait(1500);
            auto *state = chooser->findChild<QLabel *>(QStringLiteral("ListingState"));
            stateThen = state->isVisible() ? state->text() : QString();
            chooser->reject();
        }
    });
    answer.start(20);
    const std::optional<fs::path> chosen = ChooseGameFolder();
    answer.stop();
    qputenv("HOME", home);
    QVERIFY(!chosen);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.front().contains(QStringLiteral("does not answer")),
             qPrintable(warnings.front()));
    QCOMPARE(reopenedIn, reopened.isEmpty() ? root : root / reopened.toStdString());
    // Beside the share's top the listing answers; beside a folder in the
    // share, the share's own listing says that it does not.
    if (reopened.isEmpty()) {
        // Only this row has a fixed answer: the root can be listed, so the chooser must stay
        // silent although the share lies in it.
        QCOMPARE(stateThen, QString());
    }
}

// A folder whose listing stops part-way (a link into a share that has stopped
// answering, after folders that did answer): the folders read are shown and
// the chooser goes on answering. An alarm ends a frozen test.
void GameFolderChooserTest::aListingThatStallsPartWayFreezesNothing() {
    const test::TestFolder folder;
    const fs::path root = fs::absolute(folder.Path());
    const fs::path mount = root / "share";
    const test::SleepingShare share(mount);
    if (!share.Mounted()) {
        QSKIP("no share whose calls sleep: built without libfuse3, no /dev/fuse, or no mount");
    }
    const fs::path stalling = root / "stalling";
    fs::create_directory(stalling);
    // Many, so that some come before the link in any order of the folder.
    for (int i = 0; i < 200; ++i) {
        fs::create_directory(stalling / ("folder" + std::to_string(i)));
    }
    // To tell whether the link leads to a folder, the reader must look at its target, and that
    // look sleeps in the share.
    fs::create_directory_symlink(mount / "SoF2", stalling / "into the share");
    // A frozen event loop would also stop the time limits of the checks below. The alarm's signal
    // comes from the system and by default ends the process after 60 seconds.
    alarm(60);
    {
        GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), QStringList{});
        chooser.SetDirectory(stalling);
        chooser.show();
        // The listing cannot have finished, since the link is still unanswered, so a name shown
        // here proves that folders are handed over as they are read.
        QTRY_VERIFY_WITH_TIMEOUT(!ListedNames(chooser).isEmpty(), 10000);
        auto *state = chooser.findChild<QLabel *>(QStringLiteral("ListingState"));
        QTRY_VERIFY_WITH_TIMEOUT(state->isVisible(), 10000);
        // Going up while the reader still sleeps shows that the window takes clicks and that the
        // next listing does not queue behind the stalled one.
        chooser.findChild<QToolButton *>(QStringLiteral("ParentFolder"))->click();
        QCOMPARE(chooser.Directory(), root);
        QTRY_VERIFY(ListedNames(chooser).contains(QStringLiteral("stalling")));
    }
    // Called off only after the chooser has been destroyed in the block above, so that a freeze
    // while closing is caught too. Left running, the alarm would end the process during a later
    // test.
    alarm(0);
}

// Each listing's process between the program and the one reading the folder
// is reaped: opening folders leaves no defunct process behind.
void GameFolderChooserTest::listingsLeaveNoProcessToReap() {
    const test::TestFolder folder;
    const fs::path root = fs::absolute(folder.Path());
    MakeTree(root);
    {
        GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), QStringList{});
        chooser.show();
        // Each of these holds at least one folder, so a list that is not empty can be waited for.
        // The empty folder a/b would not do.
        for (const char *shown : {"", "a", "g", "m", ""}) {
            chooser.SetDirectory(root / shown);
            QTRY_VERIFY(!ListedNames(chooser).isEmpty());
        }
    }
    // Set to zero because, with WNOHANG, waitid also succeeds when no child has ended, and si_pid
    // then has to read as 0.
    siginfo_t ended{};
    // Asks for any ended child without waiting for those still running. WNOWAIT leaves the child
    // it finds unreaped, so the check itself changes nothing.
    const int waited = waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT);
    // A negative result is what waitid gives when there are no children, which is as good as none
    // left over. Otherwise si_pid names the process that was not reaped.
    QVERIFY2(waited < 0 || ended.si_pid == 0,
             qPrintable(QStringLiteral("process %1 was left to reap").arg(ended.si_pid)));
}

} // namespace varnholt

QTEST_MAIN(varnholt::GameFolderChooserTest)
#include "GameFolderChooserTest.moc"
