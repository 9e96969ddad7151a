/*
 * Runs the search for the game folder, the chooser and the window's OK button against throwaway
 * folders, and compares the dialogs that appear with the expected ones as lines of text. Calls
 * such as FindGameFolder block in a dialog's own event loop, so a Player has to exist before the
 * call; its timer fires inside that loop, answers the dialog and notes it. The settings, the home
 * folder and one game folder are shared by the tests, and init clears what an earlier test left in
 * them. Small helpers build the expected lines, so a missing, extra or reordered dialog fails the
 * comparison of the whole list.
 */
#include "FindGameFolder.h"
#include "Form1.h"
#include "GameFolderChooser.h"
#include "GameFolderChooserDialog.h"
#include "RememberedGameFolder.h"

#include "SleepingShareMount.h"
#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// Goes into each expected chooser line through ChooserIn, so a changed title fails these tests
// too.
const QString kChooserTitle =
    QStringLiteral("Choose the SoF2 game folder (the one holding SoF2MP.exe)");

// Makes the path absolute without resolving links. Expected and recorded chooser folders both pass
// through here, so they differ only when the folders do.
QString Text(const fs::path &path) {
    return QFileInfo(path).absoluteFilePath();
}

// Plays the player in front of the folder chooser: answers each chooser with
// the next folder (or Cancel when none), each list of found folders with the
// next keys (or the button they name), presses OK on each message box, and
// writes down what it saw in order.
class Player : public QObject {
public:
    // With no answers at all the player still closes whatever opens, so a test that expects
    // silence fails on the recorded lines instead of hanging in a dialog.
    explicit Player(std::deque<std::optional<fs::path>> answers, QStringList picks = {})
        : m_answers(std::move(answers))
        , m_picks(std::move(picks)) {
        // An interval of 0 fires whenever the running event loop has handled its pending events,
        // including the nested loop of a dialog that is blocking the test.
        m_poll.setInterval(0);
        connect(&m_poll, &QTimer::timeout, this, &Player::Poll);
        m_poll.start();
    }

    [[nodiscard]] const QStringList &Seen() const { return m_seen; }
    // The side bar of the last chooser.
    [[nodiscard]] const QStringList &Sidebar() const { return m_sidebar; }

private:
    // Handles at most one dialog per tick. The chooser and the picker are known by object name, a
    // message box by its type; one of the first two that is not visible yet is left for a later
    // tick.
    void Poll() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->objectName() == QLatin1String("GameFolderChooser")) {
            if (modal->isVisible()) {
                // The cast is unchecked and rests on the object name, so only a
                // GameFolderChooserDialog may carry that name.
                Answer(static_cast<GameFolderChooserDialog *>(modal));
            }
        } else if (modal != nullptr && modal->objectName() == QLatin1String("FoundGamePicker")) {
            if (modal->isVisible()) {
                Pick(modal);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // The text is taken before the click, which closes the box. The box must have an OK
            // button.
            m_seen.append(QStringLiteral("message [%1] %2").arg(box->windowTitle(), box->text()));
            box->button(QMessageBox::Ok)->click();
        }
    }

    // Records the list as one line, rows joined by " | ": two copies with the first one current
    // give "picker [title] A (selected) | B". Anything wrong with the display is added to that
    // line, so the test's ordinary comparison reports it.
    void Pick(QWidget *picker) {
        auto *list = picker->findChild<QListWidget *>(QStringLiteral("FoundFolders"));
        QStringList folders;
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem *item = list->item(row);
            // The whole path is its tooltip and what a screen reader says.
            const bool whole = item->toolTip() == item->text() &&
                               item->data(Qt::AccessibleTextRole).toString() == item->text();
            folders.append(
                item->text() +
                (whole ? QString() : QStringLiteral(" (not whole to tooltip or reader)")) +
                (list->currentRow() == row ? QStringLiteral(" (selected)") : QString()));
        }
        // Concerns the list as a whole, so it is added like one more row; a list set up as
        // expected adds nothing.
        if (list->textElideMode() != Qt::ElideMiddle || list->wordWrap()) {
            folders.append(QStringLiteral("(long paths not elided in the middle)"));
        }
        m_seen.append(
            QStringLiteral("picker [%1] %2").arg(picker->windowTitle(), folders.join(" | ")));
        // Each picker uses up one entry; when none is left the picker is closed with Escape.
        const QString pick = m_picks.isEmpty() ? QStringLiteral("Escape") : m_picks.takeFirst();
        if (pick == QLatin1String("Other")) {
            // This pick names a button rather than keys, so it must not reach the loop below,
            // where an unknown word counts as Escape.
            picker->findChild<QPushButton *>(QStringLiteral("OtherFolder"))->click();
            return;
        }
        // Keys as the player types them, to what has the focus in the dialog.
        QWidget *focus = picker->focusWidget() != nullptr ? picker->focusWidget() : picker;
        // "Down Return" becomes two key presses, both sent to the widget that had the focus before
        // the first one.
        for (const QString &key : pick.split(QLatin1Char(' '))) {
            QTest::keyClick(focus, key == QLatin1String("Down")     ? Qt::Key_Down
                                   : key == QLatin1String("Return") ? Qt::Key_Return
                                                                    : Qt::Key_Escape);
        }
    }

    // Notes the title, folder and note before answering, because SetDirectory changes the folder
    // the chooser stands in. The note is added only when its label exists, so an expected line
    // without a note also checks that there was none.
    void Answer(GameFolderChooserDialog *chooser) {
        // Which folders it lists (hidden ones, no files) is the chooser's own test's.
        const auto *note = chooser->findChild<QLabel *>(QStringLiteral("GoneNote"));
        m_seen.append(
            QStringLiteral("chooser [%1] in %2%3")
                .arg(chooser->windowTitle(), Text(chooser->Directory()),
                     note == nullptr ? QString() : QStringLiteral(" note: ") + note->text()));
        m_sidebar = chooser->Places();
        // An empty queue and a queued entry without a value both mean Cancel; only the latter is
        // used up.
        const std::optional<fs::path> answer = m_answers.empty() ? std::nullopt : m_answers.front();
        if (!m_answers.empty()) {
            m_answers.pop_front();
        }
        if (answer) {
            chooser->SetDirectory(Text(*answer));
            chooser->accept(); // as its Choose button does
        } else {
            chooser->reject();
        }
    }

    QTimer m_poll;
    // Used from the front, one entry per chooser.
    std::deque<std::optional<fs::path>> m_answers;
    // Each entry is "Other" or key names separated by single spaces, and answers one picker.
    QStringList m_picks;
    QStringList m_seen;
    QStringList m_sidebar;
};

// Takes the folder as text and leaves it unchanged, for QDir::homePath(); the overload for paths
// converts with Text first.
QString ChooserIn(const QString &folder) {
    return QStringLiteral("chooser [%1] in %2").arg(kChooserTitle, folder);
}

QString ChooserIn(const fs::path &folder) {
    return ChooserIn(Text(folder));
}

// Message texts show the folder with native separators, while the "in" part of a chooser line uses
// the plain form from Text.
QString NoGameIn(const fs::path &folder) {
    return QStringLiteral("message [Varnholt] %1 does not hold SoF2MP.exe. Choose the SoF2 game "
                          "folder, the one holding SoF2MP.exe.")
        .arg(QDir::toNativeSeparators(Text(folder)));
}

// The chooser opened again after `folder` was refused, saying why inside it.
QString ChooserAfterRefusing(const fs::path &folder) {
    return ChooserIn(folder) + QStringLiteral(" note: %1 does not hold SoF2MP.exe.")
                                   .arg(QDir::toNativeSeparators(Text(folder)));
}

// Writes an entry as an earlier start, or the player's own editing, left it.
void StoreEntry(const QString &entry) {
    // Sets the entry directly instead of calling RememberGameFolder, so a test can store text that
    // is empty, relative or names a folder without the game.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varnholt"),
                       QStringLiteral("Varnholt"));
    settings.setValue(QStringLiteral("GameFolder"), entry);
}

} // namespace

// Qt Test calls initTestCase once and init before each test and each of its data rows, so rows do
// not see each other's settings or home folder. A slot ending in _data supplies the rows for the
// slot of the same name.
class FindGameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rememberedFolderIsUsedWithoutAsking();
    void rememberedEntryNotUsed_data();
    void rememberedEntryNotUsed();
    void chooserNamesAFolderThatDidNotAnswer();
    void aRememberedFolderThatDoesNotAnswerIsNamedSo();
    void chooserStartsAtHomeAndTakesTheGameFolder();
    void wrongFolderIsRefusedAndAskedAgain();
    void cancelGivesNoFolder_data();
    void cancelGivesNoFolder();
    void choosingAloneRemembersNothing();
    void nonAsciiFolderSurvives();
    void onlyASuccessfulSaveIsReported();
    void oneGameFoundIsUsedWithoutAsking();
    void severalGamesFoundAreOffered_data();
    void severalGamesFoundAreOffered();
    void severalGamesFoundAreOrdered();
    void noGameFoundOffersThePlacesSeen();
    void okWithoutGameFolderAsksForOne();
    void okAfterTheGameWentAsksForAnother();
    void plainStartKeepsTheDesignsTexts();
    void startedForAFolderNamesIt();

private:
    // The settings of these tests, never the user's own.
    test::TestFolder m_settings;
    test::TestFolder m_home;
    // Lies outside m_home, so a test reaches it by remembering it, choosing it or passing it to
    // the window, not through the search of the home folder.
    test::TestFolder m_game;
};

void FindGameTest::initTestCase() {
    // Has to come before the first QSettings object, since setPath does not affect objects that
    // already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Text(m_settings.Path()));
    // The search looks in the home folder: one of these tests', never the user's own.
    qputenv("HOME", QFile::encodeName(Text(m_home.Path())));
    // Wine takes its prefix from this variable in place of ~/.wine, so a value from the tester's
    // own environment must not reach the search.
    qunsetenv("WINEPREFIX");
    m_game.AddGameExecutable();
}

void FindGameTest::init() {
    // Drops the remembered folder of the previous test. When nothing was stored there is nothing
    // to remove, and remove_all does not count that as an error.
    fs::remove_all(m_settings.Path() / "Varnholt");
    // Each test starts with a game folder that holds no menu.
    fs::remove_all(m_game.Path() / "base");
    // Removes only what is inside, because HOME keeps pointing at the folder itself.
    for (const fs::directory_entry &entry : fs::directory_iterator(m_home.Path())) {
        fs::remove_all(entry.path());
    }
}

void FindGameTest::rememberedFolderIsUsedWithoutAsking() {
    QVERIFY(RememberGameFolder(m_game.Path()));
    // Shows that the redirected settings path took effect and the entry landed in the test's
    // folder.
    QVERIFY(fs::is_regular_file(m_settings.Path() / "Varnholt" / "Varnholt.conf"));

    Player player({});
    QCOMPARE(FindGameFolder().folder, std::optional<fs::path>(m_game.Path()));
    QCOMPARE(player.Seen(), QStringList());
}

void FindGameTest::rememberedEntryNotUsed_data() {
    QTest::addColumn<std::optional<QString>>("entry");
    // Whether the chooser names the entry as a folder that no longer holds the game.
    QTest::addColumn<bool>("named");

    // No value means nothing is stored at all, unlike the next row, which stores an entry that is
    // empty.
    QTest::newRow("nothing remembered") << std::optional<QString>() << false;
    QTest::newRow("empty entry") << std::optional<QString>(QString()) << false;
    // Would name a game folder below the working directory of this test.
    QTest::newRow("relative entry") << std::optional<QString>(QStringLiteral("game")) << false;
    QTest::newRow("folder since removed") << std::optional(Text(m_game.Path() / "removed")) << true;
    // This folder exists but has no executable in it, whereas the one in the row above does not
    // exist.
    QTest::newRow("folder without the game") << std::optional(Text(m_settings.Path())) << true;
}

void FindGameTest::rememberedEntryNotUsed() {
    QFETCH(std::optional<QString>, entry);
    QFETCH(bool, named);
    if (entry) {
        StoreEntry(*entry);
    }
    // The relative entry "game" would lead to a real match from this working directory, so the row
    // fails if such an entry is ever resolved instead of ignored.
    const test::TestFolder here;
    here.WriteFile(fs::path("game") / "SoF2MP.exe", "MZ");
    const fs::path workingDirectory = fs::current_path();
    fs::current_path(here.Path());

    Player player({m_game.Path()});
    const std::optional<fs::path> found = FindGameFolder().folder;
    // Restored before the checks: a failing QCOMPARE returns at once, and the current directory
    // would then be one that is about to be removed.
    fs::current_path(workingDirectory);
    QCOMPARE(found, std::optional<fs::path>(m_game.Path()));
    // A folder that lost the game is most often found again beside where it was.
    QString chooser =
        ChooserIn(named ? Text(fs::path(entry->toStdString()).parent_path()) : QDir::homePath());
    // For the removed folder the expected line is the chooser in m_game, the parent of the entry,
    // with a note giving the full path of the entry. Rows that are not named expect the home
    // folder and no note.
    if (named) {
        chooser += QStringLiteral(" note: The game folder %1 no longer holds SoF2MP.exe")
                       .arg(QDir::toNativeSeparators(*entry));
    }
    QCOMPARE(player.Seen(), QStringList{chooser});
}

void FindGameTest::chooserStartsAtHomeAndTakesTheGameFolder() {
    Player player({m_game.Path()});
    QCOMPARE(ChooseGameFolder(), std::optional<fs::path>(m_game.Path()));
    QCOMPARE(player.Seen(), QStringList{ChooserIn(QDir::homePath())});
}

void FindGameTest::wrongFolderIsRefusedAndAskedAgain() {
    const test::TestFolder wrong;
    // Two near misses: the right name in the wrong place, and a name that only begins like the
    // executable's.
    wrong.WriteFile(fs::path("base") / "SoF2MP.exe", "MZ"); // one level too deep
    wrong.WriteFile("sof2mp.exe.txt", "");

    Player player({wrong.Path(), m_game.Path()});
    QCOMPARE(ChooseGameFolder(), std::optional<fs::path>(m_game.Path()));
    // Two answers give three lines, since the message box between the choosers is closed without
    // using one up. The second chooser opens in the refused folder.
    QCOMPARE(player.Seen(), (QStringList{ChooserIn(QDir::homePath()), NoGameIn(wrong.Path()),
                                         ChooserAfterRefusing(wrong.Path())}));
}

void FindGameTest::cancelGivesNoFolder_data() {
    QTest::addColumn<bool>("wrongFirst");
    QTest::newRow("cancel at once") << false;
    QTest::newRow("cancel after a wrong folder") << true;
}

void FindGameTest::cancelGivesNoFolder() {
    QFETCH(bool, wrongFirst);
    const test::TestFolder wrong;
    std::deque<std::optional<fs::path>> answers;
    QStringList expected{ChooserIn(QDir::homePath())};
    if (wrongFirst) {
        answers.push_back(wrong.Path());
        expected << NoGameIn(wrong.Path()) << ChooserAfterRefusing(wrong.Path());
    }
    // The Cancel comes last in both rows. After a wrong folder the queue is {wrong, none}, so the
    // refusal leads to a second chooser and that one is cancelled.
    answers.push_back(std::nullopt);

    Player player(answers);
    QCOMPARE(FindGameFolder().folder, std::optional<fs::path>());
    QCOMPARE(player.Seen(), expected);
}

void FindGameTest::choosingAloneRemembersNothing() {
    {
        // The block ends this player before the next one starts; otherwise two timers would
        // compete for the same dialog.
        Player player({m_game.Path()});
        QCOMPARE(FindGameFolder().folder, std::optional<fs::path>(m_game.Path()));
    }
    // Only a save remembers: the next start asks again.
    Player player({});
    QCOMPARE(FindGameFolder().folder, std::optional<fs::path>());
    QCOMPARE(player.Seen(), QStringList{ChooserIn(QDir::homePath())});
}

void FindGameTest::nonAsciiFolderSurvives() {
    // Mixes umlauts, Chinese characters, a dash and an emoji. The emoji needs two UTF-16 units in
    // a QString and four bytes in UTF-8, so a lossy conversion in either direction breaks the
    // comparison.
    const fs::path name(u8"Spiele \u00e4\u00f6\u00df \u5175\u58eb \u2013 \U0001f3ae");
    m_game.WriteFile(name / "SoF2MP.exe", "MZ");
    const fs::path game = m_game.Path() / name;

    QVERIFY(RememberGameFolder(game));
    Player player({});
    QCOMPARE(FindGameFolder().folder, std::optional<fs::path>(game));
    QCOMPARE(player.Seen(), QStringList());
}

void FindGameTest::onlyASuccessfulSaveIsReported() {
    const test::TestFolder elsewhere;
    // A game folder whose save fails: the menu is read-only.
    const test::TestFolder refusing;
    refusing.AddGameExecutable();
    refusing.WriteFile(test::kMenuFile, "\t\t\t\texec \"cmd vsay_team grenade\"\r\n");
    fs::permissions(refusing.Path() / test::kMenuFile,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const struct {
        fs::path folder;
        int reported;
    } cases[] = {{m_game.Path(), 1}, {elsewhere.Path(), 0}, {refusing.Path(), 0}};
    // Each case shows exactly one message box, whether the save works or not; only the signal
    // count tells them apart, 1 for the game folder and 0 for the other two.
    for (const auto &save : cases) {
        Form1 form(save.folder);
        form.Form1_Load();
        form.show();
        // Connected before the click, since click() returns only after the save is done and the
        // player has closed the box.
        QSignalSpy saved(&form, &Form1::MenuSaved);
        Player player({});
        form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QCOMPARE(player.Seen().size(), 1);
        QCOMPARE(saved.count(), save.reported);
    }
}

namespace {

// A copy of the game in the test's home, where Steam or wine put it.
fs::path InstallGame(const fs::path &home, const fs::path &folder) {
    // Creates the folder first, because canonical needs an existing path. The result has links
    // resolved, the form in which the tests expect the search to report a copy.
    const fs::path game = home / folder;
    fs::create_directories(game);
    std::ofstream(game / "SoF2MP.exe", std::ios::binary) << "MZ";
    return fs::canonical(game);
}

const fs::path kSteamGame = fs::path(".local/share/Steam/steamapps/common/Soldier of Fortune II");
const fs::path kWineGame = fs::path(".wine/drive_c/Program Files (x86)/Activision/SoF2");

QString Shown(const fs::path &folder) {
    return QDir::toNativeSeparators(Text(folder));
}

// The second line naming the folder is expected only after NameGameFolder was called;
// plainStartKeepsTheDesignsTexts covers the message without it.
QString Saved(const fs::path &folder) {
    return QStringLiteral("message [Varnholt] Radio Menu is now changed\n%1").arg(Shown(folder));
}

QPushButton *Ok(const Form1 &form) {
    return form.findChild<QPushButton *>(QStringLiteral("Command1"));
}

} // namespace

// A remembered folder on a share that stopped answering (the end-to-end test
// sleeping-share.sh makes one) is named as such, not as one without the game.
void FindGameTest::chooserNamesAFolderThatDidNotAnswer() {
    // This folder is never created. The hints alone tell the chooser that it did not answer, so
    // the wording can be tested without a real share.
    const fs::path asleep = m_home.Path() / "nas" / "SoF2";
    Player player({m_game.Path()});
    QCOMPARE(ChooseGameFolder(nullptr, ChooserHints{{}, asleep, false}),
             std::optional<fs::path>(m_game.Path()));
    QCOMPARE(player.Seen(),
             QStringList{ChooserIn(QDir::homePath()) +
                         QStringLiteral(" note: The game folder %1 does not answer (a network "
                                        "drive asleep or gone?)")
                             .arg(Shown(asleep))});
}

// The same from the start: the remembered folder lies on a share that has
// stopped answering, and the chooser the search leads to says so, in the home
// folder rather than beside it.
void FindGameTest::aRememberedFolderThatDoesNotAnswerIsNamedSo() {
    // Outside m_home, so only the remembered entry leads to the share.
    const fs::path mount = m_settings.Path() / "share";
    const test::SleepingShare share(mount);
    if (!share.Mounted()) {
        QSKIP("no share whose calls sleep: built without libfuse3, no /dev/fuse, or no mount");
    }
    const fs::path asleep = mount / "SoF2";
    // Remembering must succeed even though the folder itself does not answer.
    QVERIFY(RememberGameFolder(asleep));
    Player player({m_game.Path()});
    QCOMPARE(FindGameFolder().folder, std::optional<fs::path>(m_game.Path()));
    QCOMPARE(player.Seen(),
             QStringList{ChooserIn(QDir::homePath()) +
                         QStringLiteral(" note: The game folder %1 does not answer (a network "
                                        "drive asleep or gone?)")
                             .arg(Shown(asleep))});
}

void FindGameTest::oneGameFoundIsUsedWithoutAsking() {
    // A single copy is taken silently: the player would note any dialog, and its list has to stay
    // empty.
    const fs::path game = InstallGame(m_home.Path(), kSteamGame);
    Player player({});
    const FoundGame found = FindGameFolder();
    QCOMPARE(found.folder, std::optional<fs::path>(game));
    QCOMPARE(player.Seen(), QStringList());
}

void FindGameTest::severalGamesFoundAreOffered_data() {
    QTest::addColumn<QString>("pick");
    QTest::addColumn<int>("taken"); // 0 Steam's copy, 1 wine's, 2 the one chosen by hand, -1 none

    // The first row is already current, so Return alone takes it; one Down moves from row 0 to row
    // 1, the wine copy.
    QTest::newRow("Enter takes the first") << QStringLiteral("Return") << 0;
    QTest::newRow("down, then Enter") << QStringLiteral("Down Return") << 1;
    QTest::newRow("other folder") << QStringLiteral("Other") << 2;
    QTest::newRow("Escape") << QStringLiteral("Escape") << -1;
}

void FindGameTest::severalGamesFoundAreOffered() {
    QFETCH(QString, pick);
    QFETCH(int, taken);
    // Indexed by the taken column. The first two are the copies the picker lists; m_game at index
    // 2 is not listed and can only come from the chooser.
    const std::vector<fs::path> games{InstallGame(m_home.Path(), kSteamGame),
                                      InstallGame(m_home.Path(), kWineGame), m_game.Path()};

    // The folder answer is used only in the "Other" row, the one case where a chooser follows the
    // picker.
    Player player({m_game.Path()}, {pick});
    const FoundGame found = FindGameFolder();
    QCOMPARE(found.folder, taken < 0 ? std::optional<fs::path>()
                                     : std::optional<fs::path>(games[std::size_t(taken)]));
    QStringList seen{QStringLiteral("picker [SoF2 found in several folders] %1 (selected) | %2")
                         .arg(Shown(games[0]), Shown(games[1]))};
    if (taken == 2) {
        seen << ChooserIn(QDir::homePath());
    }
    QCOMPARE(player.Seen(), seen);
}

// The copies holding a menu first, then the rest in the order of the places,
// each path whole (the order with the remembered folder: GameSearchTest).
void FindGameTest::severalGamesFoundAreOrdered() {
    const fs::path steam = InstallGame(m_home.Path(), kSteamGame);
    const fs::path wine = InstallGame(m_home.Path(), kWineGame);
    // Installed last and in the same wine prefix as another copy, yet expected first, so neither
    // creation order nor place can explain its position. The long folder name checks that the
    // item's text is not shortened.
    const fs::path withMenu =
        InstallGame(m_home.Path(), ".wine/drive_c/Program Files/A folder name long enough to be "
                                   "elided in the middle of the list of copies/SoF2");
    fs::create_directories((withMenu / test::kMenuFile).parent_path());
    std::ofstream(withMenu / test::kMenuFile) << "{\n}\n";
    Player player({}, {QStringLiteral("Escape")});
    (void)FindGameFolder();
    QCOMPARE(player.Seen(),
             QStringList{QStringLiteral("picker [SoF2 found in several folders] %1 (selected) | "
                                        "%2 | %3")
                             .arg(Shown(withMenu), Shown(steam), Shown(wine))});
}

void FindGameTest::noGameFoundOffersThePlacesSeen() {
    // Both places exist but hold no game, so the search has somewhere to look and still finds
    // nothing.
    fs::create_directories(m_home.Path() / ".local/share/Steam/steamapps/common/Other Game");
    fs::create_directories(m_home.Path() / ".wine/drive_c/Program Files");

    Player player({m_game.Path()});
    const FoundGame found = FindGameFolder();
    QCOMPARE(found.folder, std::optional<fs::path>(m_game.Path()));
    // Home, hidden folders shown (the suffix would say otherwise).
    QCOMPARE(player.Seen(), QStringList{ChooserIn(QDir::homePath())});
    const QStringList sidebar = player.Sidebar();
    // The side bar is expected to hold resolved paths, hence canonical before the comparison.
    for (const fs::path &place : {m_home.Path() / ".local/share/Steam", m_home.Path() / ".wine"}) {
        QVERIFY2(sidebar.contains(Text(fs::canonical(place))), qPrintable(Text(place)));
    }
    QVERIFY(sidebar.contains(QDir::homePath()));
}

void FindGameTest::okWithoutGameFolderAsksForOne() {
    // Becomes the working directory and must still be empty at the end, which shows that a window
    // without a game folder does not write its menu there.
    const test::TestFolder here;
    const fs::path workingDirectory = fs::current_path();
    fs::current_path(here.Path());
    Form1 form;
    form.Form1_Load();
    form.NameGameFolder();
    // With this call OK opens the chooser when the folder is missing; without it the window shows
    // the error text checked in plainStartKeepsTheDesignsTexts.
    form.AskForMissingGameFolder({});
    form.show();
    QSignalSpy saved(&form, &Form1::MenuSaved);
    {
        // Cancel: nothing saved, nothing said, and OK is still there to ask again.
        Player player({});
        Ok(form)->click();
        QCOMPARE(player.Seen(), QStringList{ChooserIn(QDir::homePath())});
        QCOMPARE(saved.count(), 0);
    }
    {
        Player player({m_game.Path()});
        Ok(form)->click();
        QCOMPARE(player.Seen(), (QStringList{ChooserIn(QDir::homePath()), Saved(m_game.Path())}));
    }
    {
        // The player has no folder to offer, so the save can only succeed because the window kept
        // the one chosen before. That makes two saves in all, as counted below.
        Player player({});
        Ok(form)->click();
        QCOMPARE(player.Seen(), QStringList{Saved(m_game.Path())});
    }
    fs::current_path(workingDirectory);
    QCOMPARE(saved.count(), 2);
    QCOMPARE(form.GameFolder(), m_game.Path());
    QVERIFY(fs::is_regular_file(m_game.Path() / test::kMenuFile));
    QCOMPARE(here.Listing(), std::string());
}

void FindGameTest::okAfterTheGameWentAsksForAnother() {
    const test::TestFolder gone;
    gone.AddGameExecutable();
    Form1 form(gone.Path());
    form.Form1_Load();
    form.NameGameFolder();
    form.AskForMissingGameFolder({});
    form.show();
    // Removed only after the window is open, so it is the click on OK that has to notice. The
    // chooser then starts in the parent of the lost folder, and the save goes to the folder chosen
    // there.
    fs::remove(gone.Path() / "SoF2MP.exe");

    Player player({m_game.Path()});
    Ok(form)->click();
    QCOMPARE(player.Seen(),
             (QStringList{ChooserIn(Text(gone.Path().parent_path())) +
                              QStringLiteral(" note: The game folder %1 no longer holds SoF2MP.exe")
                                  .arg(Shown(gone.Path())),
                          Saved(m_game.Path())}));
}

void FindGameTest::plainStartKeepsTheDesignsTexts() {
    const test::TestFolder elsewhere;
    // Neither NameGameFolder nor AskForMissingGameFolder is called, so the messages, the tooltip
    // and the banner's description must not mention a folder, with or without the game.
    for (const fs::path &folder : {m_game.Path(), elsewhere.Path()}) {
        Form1 form(folder);
        form.Form1_Load();
        form.show();
        Player player({});
        Ok(form)->click();
        QCOMPARE(player.Seen(),
                 QStringList{folder == m_game.Path()
                                 ? QStringLiteral("message [Varnholt] Radio Menu is now changed")
                                 : QStringLiteral("message [Varnholt] Error! Place this program "
                                                  "in SoFII folder")});
        // Sent straight to the window, so the test does not depend on the mouse pointer or the
        // hover delay.
        QHelpEvent onBanner(QEvent::ToolTip, QPoint(20, 20), form.mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(&form, &onBanner);
        QCOMPARE(QToolTip::text(), QString());
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Banner"))->accessibleDescription(),
                 QString());
    }
}

void FindGameTest::startedForAFolderNamesIt() {
    Form1 form(m_game.Path());
    form.Form1_Load();
    // The one call that differs from the plain start: it adds the folder to the message, the
    // tooltip and the banner's description, while the window title stays the same.
    form.NameGameFolder();
    form.show();
    Player player({});
    Ok(form)->click();
    QCOMPARE(player.Seen(), QStringList{Saved(m_game.Path())});
    QCOMPARE(form.windowTitle(), QStringLiteral("Varnholt"));

    QHelpEvent onBanner(QEvent::ToolTip, QPoint(20, 20), form.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&form, &onBanner);
    QCOMPARE(QToolTip::text(), Shown(m_game.Path()));
    // A screen reader hears the same from the banner.
    const auto *banner = form.findChild<QLabel *>(QStringLiteral("Banner"));
    QCOMPARE(banner->accessibleName(), QStringLiteral("Varnholt banner"));
    QCOMPARE(banner->accessibleDescription(),
             QStringLiteral("Game folder: ") + Shown(m_game.Path()));
    // Below the banner the window's own controls speak for themselves.
    QHelpEvent belowBanner(QEvent::ToolTip, QPoint(20, 300), form.mapToGlobal(QPoint(20, 300)));
    QApplication::sendEvent(&form, &belowBanner);
    // Retried because Qt takes a visible tooltip down after a short delay, so the old text may
    // still be there right after the event.
    QTRY_COMPARE(QToolTip::text(), QString());
}

} // namespace varnholt

// Supplies a main with the QApplication that the dialogs and the player's timer need.
QTEST_MAIN(varnholt::FindGameTest)
#include "FindGameTest.moc"
