/*
 * Drives windows and choosers and checks the accessibility events Qt sends meanwhile. Hear,
 * installed once as Qt's update handler, copies events into the shared vector heard; the tests act
 * on a window, then search that vector for an event type and a piece of text. The vector is
 * emptied before each test, and again within a test where an earlier event could satisfy a later
 * check. The logo's name is read directly from its accessible interface instead.
 */
#include "Form1.h"
#include "FoundGamePicker.h"
#include "GameFolderChooserDialog.h"
#include "GamePlaces.h"
#include "GameSearchApart.h"

#include "SleepingShareMount.h"
#include "TestFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// What the window tells screen readers, as the toolkit's bridge to them is
// given it.
struct Heard {
    // Compared by address only: an entry can outlive the object, so it must not be dereferenced.
    QObject *object;
    QAccessible::Event type;
    QString text;
};

// Global because Qt's update handler is a plain function pointer that carries no context.
std::vector<Heard> heard;

// The text is read during the call, since the event is gone afterwards and the widget's name or
// description may change.
void Hear(QAccessibleEvent *event) {
    QString text;
    if (event->type() == QAccessible::TextUpdated) {
        text = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
    } else if (QAccessibleInterface *interface = event->accessibleInterface()) {
        // An alert is therefore recorded with its object's name, not its description.
        text = interface->text(event->type() == QAccessible::DescriptionChanged
                                   ? QAccessible::Description
                                   : QAccessible::Name);
    }
    // With no accessible interface the event is still recorded, with empty text.
    heard.push_back({event->object(), event->type(), text});
}

// An empty part matches any text, so passing QString() asks only whether such an event came from
// the object.
bool WasHeard(const QObject *object, QAccessible::Event type, const QString &part) {
    for (const Heard &one : heard) {
        if (one.object == object && one.type == type && one.text.contains(part)) {
            return true;
        }
    }
    return false;
}

QString Text(const fs::path &path) {
    return QString::fromStdString(path.native());
}

} // namespace

// What a wait or a choice tells reaches a screen reader, not only the screen:
// on the control that has the focus, or as an alert.
class HeardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void aFolderThatDoesNotAnswerIsAnnounced();
    void goingUpTellsTheFocusedFoldersWhereTheyAre();
    void eachCommandChosenInAKeysListIsHeard();
    void theLogoIsNamed();
    void lookingForTheGameIsAnnounced();
};

void HeardTest::initTestCase() {
    // Qt drops updates while accessibility is inactive, so without the wait below the tests could
    // hear nothing.
    QAccessible::installUpdateHandler(&Hear);
    // Once the toolkit's bridge to screen readers has found their bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
}

void HeardTest::init() {
    heard.clear();
}

void HeardTest::aFolderThatDoesNotAnswerIsAnnounced() {
    const test::TestFolder folder;
    const fs::path mount = fs::absolute(folder.Path()) / "share";
    // Locals go in reverse order: the chooser first, then the share, then the folder that holds
    // its mount point.
    const test::SleepingShare share(mount);
    if (!share.Mounted()) {
        QSKIP("no share whose calls sleep: built without libfuse3, no /dev/fuse, or no mount");
    }
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), QStringList{});
    chooser.SetDirectory(mount);
    chooser.show();
    const auto *state = chooser.findChild<QLabel *>(QStringLiteral("ListingState"));
    const auto *folders = chooser.findChild<QTreeView *>(QStringLiteral("Folders"));
    QTRY_VERIFY_WITH_TIMEOUT(state->isVisible(), 5000);
    QVERIFY(WasHeard(state, QAccessible::Alert, QString()));
    QVERIFY(WasHeard(folders, QAccessible::DescriptionChanged, QStringLiteral("does not answer")));
    // Elsewhere, nothing is said of the share any more.
    heard.clear();
    chooser.SetDirectory(mount.parent_path());
    // This proves only that the description changed; the comparison after it proves that it is now
    // empty.
    QVERIFY(WasHeard(folders, QAccessible::DescriptionChanged, QString()));
    QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<QTreeView *>(folders))
                 ->text(QAccessible::Description),
             QString());
}

void HeardTest::goingUpTellsTheFocusedFoldersWhereTheyAre() {
    const test::TestFolder folder;
    const fs::path root = fs::absolute(folder.Path());
    fs::create_directories(root / "a" / "b");
    GameFolderChooserDialog chooser(nullptr, QStringLiteral("Choose"), QStringList{});
    chooser.SetDirectory(root / "a" / "b");
    chooser.show();
    const auto *folders = chooser.findChild<QTreeView *>(QStringLiteral("Folders"));
    // The starting path root/a/b contains root/a, so a name announced while opening would pass the
    // check below.
    heard.clear();
    chooser.findChild<QToolButton *>(QStringLiteral("ParentFolder"))->click();
    QVERIFY(WasHeard(folders, QAccessible::NameChanged, Text(root / "a")));
}

void HeardTest::eachCommandChosenInAKeysListIsHeard() {
    const test::TestFolder game;
    game.AddGameExecutable();
    Form1 form(game.Path());
    form.Form1_Load();
    form.show();
    QComboBox *list = form.findChild<QComboBox *>(QStringLiteral("Combo(9)"));
    list->setFocus();
    for (int step = 0; step < 3; ++step) {
        // Cleared at every step, so each of the three key presses must produce its own event.
        heard.clear();
        QTest::keyClick(list, Qt::Key_Down);
        // An empty text would match any update and make the next check meaningless.
        QVERIFY(!list->currentText().isEmpty());
        QVERIFY2(WasHeard(list, QAccessible::TextUpdated, list->currentText()),
                 qPrintable(list->currentText()));
    }
}

void HeardTest::theLogoIsNamed() {
    const test::TestFolder game;
    const Form1 form(game.Path());
    const auto *logo = form.findChild<QLabel *>(QStringLiteral("Image1"));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(const_cast<QLabel *>(logo))->text(QAccessible::Name),
        QStringLiteral("Team Radio, keys 1 to 0"));
}

// While the search goes on, the list that waits for it says so.
void HeardTest::lookingForTheGameIsAnnounced() {
    const test::TestFolder home;
    const fs::path root = fs::canonical(home.Path());
    const fs::path copy = root / "home/.local/share/Steam/steamapps/common/SoF2";
    fs::create_directories(copy);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // search starts.
    std::ofstream(copy / "SoF2MP.exe") << "MZ";
    GameSearchApart search =
        GameSearchApart::Start(LinuxGamePlaces(root / "home", {}, {root / "mnt"}), std::nullopt,
                               {std::chrono::milliseconds(5000), std::chrono::milliseconds(5000)});

    QCOMPARE(PickWhileSearching(search).answer, FoundGameChoice::Answer::Folder);
    // The picker is gone by now: only what was heard is looked at.
    const auto told = [](QAccessible::Event type) {
        // Matched by type and text alone, as the test holds no pointer to the picker's widgets.
        return std::ranges::any_of(heard, [type](const Heard &one) {
            return one.type == type && one.text.contains(QStringLiteral("Looking for SoF2MP.exe"));
        });
    };
    QVERIFY(told(QAccessible::Alert));
    QVERIFY(told(QAccessible::DescriptionChanged));
}

} // namespace varnholt

QTEST_MAIN(varnholt::HeardTest)
#include "HeardTest.moc"
