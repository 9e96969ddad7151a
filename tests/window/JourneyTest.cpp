/*
 * Plays whole sessions with one or two main windows from short scripts, and checks after each
 * action that menus on disk changed only in ways the player could expect. A script line either
 * changes files, as another program would, or starts a window or works one of its controls, while
 * a Responder created just before it answers the dialogs that open. The menus are read before the
 * line and compared after it with what the window shows, what it showed earlier and which bytes
 * the program would write itself. A second test sends menus in unusual forms through one start and
 * one OK. Settings and home folder are temporary, shared by the rows and emptied before each one.
 */
#include "FindGameFolder.h"
#include "Form1.h"
#include "GameFolderChooserDialog.h"
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "RememberedGameFolder.h"

#include "TestFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

QString Text(const fs::path &path) {
    return QFileInfo(path).absoluteFilePath();
}

// The path in the form the dialogs print it. The journeys replace this text by the folder's short
// name, so that the expected messages need not know the temporary path.
QString Shown(const fs::path &path) {
    return QDir::toNativeSeparators(Text(path));
}

// No value means that there is no menu, which is not the same as an empty file. The comparisons of
// menus before and after a step rely on that difference.
std::optional<std::string> MenuIn(const fs::path &folder) {
    if (!fs::is_regular_file(folder / test::kMenuFile)) {
        return std::nullopt;
    }
    return test::ReadBytes(folder / test::kMenuFile);
}

std::optional<std::string> CopyIn(const fs::path &folder) {
    // += adds to the file name itself and gives "ingame_radio.menu.bak", where / would look for an
    // entry inside the menu. It changes its left side, hence the copy of the path.
    const fs::path copy = fs::path(folder / test::kMenuFile) += ".bak";
    if (!fs::is_regular_file(copy)) {
        return std::nullopt;
    }
    return test::ReadBytes(copy);
}

// The player in front of whatever the window opens: each chooser, list of
// found folders and question takes the next answer; plain message boxes are
// answered with OK. Everything is written down in order. An answer that starts
// with "world " is no answer: it is what another program does while the next
// dialog is up, before the player answers it.
class Responder : public QObject {
public:
    // Without a world function, an answer that starts with "world " must not occur, as calling an
    // empty std::function throws. A caller that passes no answers can leave it out.
    Responder(std::deque<QString> answers, std::map<QString, fs::path> folders,
              std::function<void(const QString &)> world = {})
        : m_answers(std::move(answers))
        , m_folders(std::move(folders))
        , m_world(std::move(world)) {
        // An interval of 0 fires whenever the event loop has nothing else to do. That holds for
        // the loop of a modal dialog too, and there the answers have to be given.
        m_poll.setInterval(0);
        connect(&m_poll, &QTimer::timeout, this, &Responder::Poll);
        m_poll.start();
    }

    [[nodiscard]] const QStringList &Seen() const { return m_seen; }
    // The places of the chooser seen last; empty when none has opened.
    [[nodiscard]] const QStringList &Sidebar() const { return m_sidebar; }
    // Asked after a step: an answer left over means that a dialog the script expected did not
    // open.
    [[nodiscard]] bool AllAnswered() const { return m_answers.empty(); }

private:
    // With "world installs game, Replace, Cancel" the first dialog runs the world's step and gets
    // Replace, and the next one gets Cancel. When the answers have run out it gives Escape, so an
    // unexpected dialog is closed and written down and does not block the test.
    QString Next() {
        while (!m_answers.empty() && m_answers.front().startsWith(QLatin1String("world "))) {
            m_world(m_answers.front());
            m_answers.pop_front();
        }
        if (m_answers.empty()) {
            return QStringLiteral("Escape");
        }
        QString answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    void Poll() {
        QWidget *modal = QApplication::activeModalWidget();
        // A dialog answered may stay up for a moment: it is answered once.
        if (modal == nullptr || !modal->isVisible() || modal == m_answered) {
            return;
        }
        // Noted before the dialog is answered, because the answer can open another dialog whose
        // event loop calls this method again.
        m_answered = modal;
        if (modal->objectName() == QLatin1String("GameFolderChooser")) {
            auto *chooser = static_cast<GameFolderChooserDialog *>(modal);
            // The note is there only when a remembered folder lost the game. Without it the entry
            // is the bare word "chooser", so its absence is checked as well.
            const auto *note = chooser->findChild<QLabel *>(QStringLiteral("GoneNote"));
            m_seen.append(QStringLiteral("chooser") +
                          (note == nullptr ? QString() : QStringLiteral(": ") + note->text()));
            m_sidebar = chooser->Places();
            const QString answer = Next();
            // An answer that names no folder, such as "cancel" or the Escape of an empty list,
            // closes the chooser without a choice.
            if (m_folders.contains(answer)) {
                chooser->SetDirectory(Text(m_folders.at(answer)));
                chooser->accept();
            } else {
                chooser->reject();
            }
        } else if (modal->objectName() == QLatin1String("FoundGamePicker")) {
            auto *list = modal->findChild<QListWidget *>(QStringLiteral("FoundFolders"));
            m_seen.append(QStringLiteral("picker of %1").arg(list->count()));
            const QString answer = Next();
            if (answer == QLatin1String("Other")) {
                modal->findChild<QPushButton *>(QStringLiteral("OtherFolder"))->click();
            } else if (answer == QLatin1String("DoubleClick")) {
                // The second row, so that the result differs from that of Enter, which takes the
                // first.
                const QPoint place = list->visualItemRect(list->item(1)).center();
                // A double-click arrives after the first click of it.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place);
            } else {
                // The key goes to the widget with the focus, as it would from a keyboard. The
                // dialog itself takes it when none of its widgets has the focus.
                QTest::keyClick(modal->focusWidget() != nullptr ? modal->focusWidget() : modal,
                                answer == QLatin1String("Return") ? Qt::Key_Return
                                                                  : Qt::Key_Escape);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box->objectName() == QLatin1String("MenuOnDiskQuestion")) {
                m_seen.append(QStringLiteral("question: ") + box->text());
                const QString answer = Next();
                if (answer == QLatin1String("Escape")) {
                    QTest::keyClick(box, Qt::Key_Escape);
                } else if (answer == QLatin1String("Return")) {
                    QTest::keyClick(box, Qt::Key_Return);
                } else if (answer == QLatin1String("Close")) {
                    box->close(); // as the close box does
                } else {
                    // The remaining answers are the object names of the question's buttons:
                    // Replace, Load and Cancel. Another word would find no button.
                    box->findChild<QPushButton *>(answer)->click();
                }
                return;
            }
            // A plain message takes no answer from the list, so scripts do not mention it, but it
            // is still written down.
            m_seen.append(QStringLiteral("message: ") + box->text());
            box->button(QMessageBox::Ok)->click();
        }
    }

    QTimer m_poll;
    // A QPointer becomes null when its dialog is destroyed. With a plain pointer, a new dialog at
    // the same address would be taken for the one already answered and would wait for ever.
    QPointer<QWidget> m_answered;
    std::deque<QString> m_answers;
    std::map<QString, fs::path> m_folders;
    std::function<void(const QString &)> m_world;
    QStringList m_seen;
    QStringList m_sidebar;
};

void WriteIn(const fs::path &folder, const fs::path &relative, const std::string &bytes) {
    fs::create_directories((folder / relative).parent_path());
    // Replaces the whole file. Binary mode keeps the line ends exactly as given, which matters
    // because menus are compared byte by byte.
    std::ofstream(folder / relative, std::ios::binary) << bytes;
}

// Reads the choices from the widgets and not from the form's own data, so the checks rest on what
// the player sees.
MenuChoices ShownChoices(const Form1 &form) {
    MenuChoices choices;
    choices.catalogue = form.findChild<QCheckBox *>(QStringLiteral("Check2"))->isChecked()
                            ? CatalogueKind::VoiceManager
                            : CatalogueKind::Default;
    for (const KeySlot slot : KeySlot::All()) {
        // Positions count from 1 while a combo box counts from 0 and gives -1 when nothing is
        // selected. The first entry becomes 1 and no selection becomes 0.
        choices.positions[slot.Index()] =
            form.findChild<QComboBox *>(QStringLiteral("Combo(%1)").arg(slot.Number()))
                ->currentIndex() +
            1;
    }
    choices.transparent = form.findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked();
    return choices;
}

// The game's menu as the installer or an earlier save left it: key 1 says
// "Advance!" (a golden file, transcribed by hand).
const std::string kGameMenu = test::Fixture("default-all-chosen.menu");

// The same menu as a player edited it in a text editor: spaces for the TABs
// of key 1's command, which the game still reads; from the second edit on, a
// comment of the player's at the end as well, one for each edit.
std::string HandEdited(int edit) {
    std::string menu = kGameMenu;
    const std::string command = "\t\t\t\texec \"cmd vsay_team advance\"";
    // Needs the command to be in the menu: replace() throws when the search found nothing, so a
    // changed fixture shows up here at once.
    menu.replace(menu.find(command), command.size(), "    exec \"cmd vsay_team advance\"");
    // The first edit differs from the game's menu by the spaces alone, the second also ends in "//
    // edit 2". Since no two edits have the same bytes, each one needs a copy of its own.
    if (edit > 1) {
        menu += "// edit " + std::to_string(edit) + "\r\n";
    }
    return menu;
}

// Whether one of the copies beside the menu in `folder` holds `bytes`.
bool KeptAsACopy(const fs::path &folder, const std::string &bytes) {
    const fs::path ui = (folder / test::kMenuFile).parent_path();
    const std::string menu = test::kMenuFile.filename().string() + ".";
    for (const fs::directory_entry &entry : fs::directory_iterator(ui)) {
        const std::string name = entry.path().filename().string();
        // Accepts "ingame_radio.menu.bak" as well as numbered names such as
        // "ingame_radio.menu.2.bak". The number does not matter here, the bytes do.
        if (name.starts_with(menu) && name.ends_with(".bak") && entry.is_regular_file() &&
            test::ReadBytes(entry.path()) == bytes) {
            return true;
        }
    }
    return false;
}

} // namespace

class JourneyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void journeys_data();
    void journeys();
    void handEditedMenus_data();
    void handEditedMenus();

private:
    // These two folders take the place of the user's settings and home for the whole run. They are
    // members, so they outlast the single rows.
    test::TestFolder m_settings;
    test::TestFolder m_home;
};

void JourneyTest::initTestCase() {
    // Has to come before the first QSettings object, as those already created keep their old
    // place. Otherwise a test run would change the settings of the person running it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Text(m_settings.Path()));
    qputenv("HOME", QFile::encodeName(Text(m_home.Path())));
    // A value inherited from the person's own environment could otherwise reach the code under
    // test and make the rows depend on the machine.
    qunsetenv("WINEPREFIX");
}

// Qt Test calls this before each row. What one row remembered or installed would otherwise decide
// which folder the next one opens.
void JourneyTest::init() {
    fs::remove_all(m_settings.Path() / "Varnholt");
    // Empties the folder but keeps it, because HOME was set to its path once for all rows.
    for (const fs::directory_entry &entry : fs::directory_iterator(m_home.Path())) {
        fs::remove_all(entry.path());
    }
}

// Each step is one line: "<window> <action>[ : answer, answer...]". Windows
// are A and B. Actions: "start plain" (in the folder "game"), "start game"
// (named on the command line), "start find" (--find-game, from the folder
// "here", which holds no game), "choose <key> <position>", "transparent",
// "voicemanager" (its check box), "ok".
// The world's steps: "world edits game" (another program writes a hand-edited
// menu there), "world installs empty" (a menu appears in "empty"), "world removes
// game", "world uninstalls game" (SoF2MP.exe is removed). Answers: a folder's
// name or "cancel" for a chooser; "Return", "Escape", "Other" or "DoubleClick"
// for the list of found folders; "Replace", "Load", "Cancel", "Escape", "Return"
// or "Close" (its close box) for the question; a world's step, taken while the
// next dialog is up.
//
// The folders: "game" holds the game and a menu; "empty" the game and no menu;
// "wrong" no game; "here" (the working directory) no game. "found" lists the
// folders the search finds (they are put in the home folder's Steam library),
// "remembered" the one an earlier save remembered.
void JourneyTest::journeys_data() {
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QStringList>("steps");
    // What the player saw, in order (empty: not checked beyond the invariant).
    QTest::addColumn<QStringList>("seen");
    // The menu in "game" at the end: key 1's position (1 Advance! ... 0 none).
    QTest::addColumn<int>("gameKey1");

    // The %1 takes a folder's short name, as the paths in the dialogs' texts are replaced by these
    // names before the comparison.
    const QString saved = QStringLiteral("message: Radio Menu is now changed\n%1");
    const QString changed = QStringLiteral("question: The radio menu in %1 was changed since "
                                           "Varnholt read it, by another program or another "
                                           "Varnholt window.\nReplace it with the choices in this "
                                           "window, or load it into the window? Nothing has been "
                                           "saved yet.");
    const QString there = QStringLiteral("question: %1 already holds a radio menu.\nReplace it "
                                         "with the choices in this window, or load it into the "
                                         "window? Nothing has been saved yet.");
    const QString loaded =
        QStringLiteral("message: %1 holds a radio menu: the lists now show it.\nNothing was "
                       "saved; OK saves the lists there.");
    const QString kept = QStringLiteral("\nThe old menu was kept as %1.")
                             .arg(QDir::toNativeSeparators("base/mp/ui/ingame_radio.menu.bak"));
    // The positions of the two commands in the default catalogue that the rows use for key 1. A
    // row with -1 in this column requires a menu in "game" but leaves key 1 unchecked.
    const int advance = 1;
    const int grenade = 12;

    // A window that was not told its folder leaves the folder out of the message.
    QTest::newRow("plain start in a game folder, OK keeps the menu, the design's text")
        << QStringList() << QString() << QStringList{"A start plain", "A ok"}
        << QStringList{"message: Radio Menu is now changed"} << advance;
    QTest::newRow("plain start, a choice, OK")
        << QStringList() << QString() << QStringList{"A start plain", "A choose 1 12", "A ok"}
        << QStringList{"message: Radio Menu is now changed"} << grenade;
    // Neither Escape nor Cancel settles the matter, so the second OK has to ask the same question
    // again.
    QTest::newRow("folder named, another program rewrites the menu, OK, Escape")
        << QStringList() << QString()
        << QStringList{"A start game", "A choose 1 12", "world edits game", "A ok : Escape",
                       "A ok : Cancel"}
        << QStringList{changed.arg("game"), changed.arg("game")} << -1;
    // Enter presses the default button of the question. The second question shows that it did not
    // replace the menu, so a hasty Enter loses nothing.
    QTest::newRow("folder named, another program rewrites the menu, OK, Enter, the close box")
        << QStringList() << QString()
        << QStringList{"A start game", "A choose 1 12", "world edits game", "A ok : Return",
                       "A ok : Close"}
        << QStringList{changed.arg("game"), changed.arg("game")} << -1;
    QTest::newRow("folder named, another program rewrites the menu, OK, Load, OK")
        << QStringList() << QString()
        << QStringList{"A start game", "A choose 1 12", "world edits game", "A ok : Load", "A ok"}
        << QStringList{changed.arg("game"), saved.arg("game") + kept} << -1;
    // The player's edit is replaced with consent, yet it is still kept as a copy, since the
    // program would not have written those bytes itself.
    QTest::newRow("folder named, another program rewrites the menu, OK, Replace")
        << QStringList() << QString()
        << QStringList{"A start game", "A choose 1 12", "world edits game", "A ok : Replace"}
        << QStringList{changed.arg("game"), saved.arg("game") + kept} << grenade;
    // Window B read the menu before A saved it. Load brings A's choice for key 1 into B, so key 1
    // is still at 12 after B has saved its own choice for key 2. No copy is mentioned, because the
    // program wrote the menu being replaced.
    QTest::newRow("two windows on one folder: the second is asked, not silently saved")
        << QStringList() << QString()
        << QStringList{"A start game",  "B start game", "A choose 1 12", "A ok", "B choose 2 12",
                       "B ok : Cancel", "B ok : Load",  "B choose 2 12", "B ok"}
        << QStringList{saved.arg("game"), changed.arg("game"), changed.arg("game"),
                       saved.arg("game")}
        << grenade;
    // Load has to bring back the catalogue as well as the positions. Position 40 was chosen from
    // the other catalogue and is dropped with it.
    QTest::newRow("two windows, the second in the Voice Manager's commands, Load, OK")
        << QStringList() << QString()
        << QStringList{"A start game",  "B start game", "B voicemanager", "B choose 2 40",
                       "A choose 1 12", "A ok",         "B ok : Load",    "B ok"}
        << QStringList{saved.arg("game"), changed.arg("game"), saved.arg("game")} << grenade;
    QTest::newRow("a menu appears in a folder that had none")
        << QStringList() << QString()
        << QStringList{"A start find : empty", "world installs empty", "A ok : Escape"}
        << QStringList{"chooser", QStringLiteral("question: A radio menu was put into %1 since "
                                                 "Varnholt looked there, by another program or "
                                                 "another Varnholt window.\nReplace it with the "
                                                 "choices in this window, or load it into the "
                                                 "window? Nothing has been saved yet.")
                                      .arg("empty")}
        << advance;
    // Nothing was chosen in the window, so there is nothing to lose: the menu found is loaded
    // without a question, and the second OK saves it.
    QTest::newRow("find-game with none, Cancel, OK, the chooser, a folder with a menu")
        << QStringList() << QString() << QStringList{"A start find : cancel", "A ok : game", "A ok"}
        << QStringList{"chooser", "chooser", loaded.arg("game"), saved.arg("game")} << advance;
    // The same path as above, but now the window holds a choice. Loading would throw it away and
    // saving would replace the menu, so the player is asked.
    QTest::newRow("find-game with none, Cancel, choices, OK, a folder with a menu, Escape")
        << QStringList() << QString()
        << QStringList{"A start find : cancel", "A choose 1 12", "A ok : game, Escape"}
        << QStringList{"chooser", "chooser", there.arg("game")} << advance;
    QTest::newRow("find-game with none, Cancel, choices, OK, a folder with a menu, Replace")
        << QStringList() << QString()
        << QStringList{"A start find : cancel", "A choose 1 12", "A ok : game, Replace"}
        << QStringList{"chooser", "chooser", there.arg("game"), saved.arg("game")} << grenade;
    QTest::newRow("find-game with none, Cancel, choices, OK, a folder with a menu, Load")
        << QStringList() << QString()
        << QStringList{"A start find : cancel", "A choose 1 12", "A ok : game, Load", "A ok"}
        << QStringList{"chooser", "chooser", there.arg("game"), loaded.arg("game"),
                       saved.arg("game")}
        << advance;
    // The wrong folder is refused and the chooser opens again for the second answer. The texts are
    // not compared here, but both answers have to be used up.
    QTest::newRow("find-game with none, Cancel, OK, a wrong folder, then one without a menu")
        << QStringList() << QString()
        << QStringList{"A start find : cancel", "A choose 1 12", "A ok : wrong, empty"}
        << QStringList() << advance;
    QTest::newRow("find-game with none, Cancel, OK, Cancel again")
        << QStringList() << QString()
        << QStringList{"A start find : cancel", "A ok : cancel", "A ok : cancel"}
        << QStringList{"chooser", "chooser", "chooser"} << advance;
    QTest::newRow("find-game opens on the one found, whose menu has choices, and OK keeps them")
        << QStringList{"game"} << QString() << QStringList{"A start find", "A ok"}
        << QStringList{saved.arg("game")} << advance;
    QTest::newRow("find-game opens on the remembered folder, whose menu has choices")
        << QStringList() << QStringLiteral("game") << QStringList{"A start find", "A ok"}
        << QStringList{saved.arg("game")} << advance;
    QTest::newRow("a remembered folder that lost the game, Cancel, OK into a folder chosen")
        << QStringList() << QStringLiteral("wrong")
        << QStringList{"A start find : cancel", "A ok : empty"}
        << QStringList{QStringLiteral("chooser: The game folder %1 no longer holds SoF2MP.exe")
                           .arg("wrong"),
                       QStringLiteral("chooser: The game folder %1 no longer holds SoF2MP.exe")
                           .arg("wrong"),
                       saved.arg("empty")}
        << advance;
    // The window works on the folder it was started in after the chooser is cancelled. OK then
    // saves there and opens no second chooser.
    QTest::newRow("a remembered folder that lost the game, started in a game folder, Cancel, OK")
        << QStringList() << QStringLiteral("wrong")
        << QStringList{"A start find empty : cancel", "A ok"}
        << QStringList{QStringLiteral("chooser: The game folder %1 no longer holds SoF2MP.exe")
                           .arg("wrong"),
                       saved.arg("empty")}
        << advance;
    // The world's step comes first, so the menu is read-only before the window reads it.
    QTest::newRow("a found folder with a read-only menu: OK says so and opens no chooser")
        << QStringList{"game"} << QString()
        << QStringList{"world protects game", "A start find", "A ok"}
        << QStringList{"message: Could not save " +
                       QDir::toNativeSeparators("base/mp/ui/ingame_radio.menu") +
                       ": the file is read-only.\nThe radio menu was not changed."}
        << advance;
    // The copy holding a menu is offered first.
    QTest::newRow("several found, Enter takes the first, its menu is shown and kept")
        << QStringList{"game", "empty"} << QString() << QStringList{"A start find : Return", "A ok"}
        << QStringList{"picker of 2", saved.arg("game")} << advance;
    // "empty" is the second entry although it has no menu, or rather because of that. The message
    // names it, which proves that the click decided and not the selection of the first row.
    QTest::newRow("several found, a double-click takes the one clicked")
        << QStringList{"game", "empty"} << QString()
        << QStringList{"A start find : DoubleClick", "A ok"}
        << QStringList{"picker of 2", saved.arg("empty")} << advance;
    QTest::newRow("several found, Other folder, the chooser with the side bar")
        << QStringList{"game", "empty"} << QStringLiteral("wrong")
        << QStringList{"A start find : Other, game", "A ok"}
        << QStringList{"picker of 2",
                       QStringLiteral("chooser: The game folder %1 no longer holds SoF2MP.exe")
                           .arg("wrong"),
                       saved.arg("game")}
        << advance;
    QTest::newRow("a hand-edited menu, OK keeps the player's bytes as a copy")
        << QStringList() << QString() << QStringList{"world edits game", "A start game", "A ok"}
        << QStringList{saved.arg("game") + kept} << -1;
    const auto keptAs = [](const char *copy) {
        return QStringLiteral("\nThe old menu was kept as %1.")
            .arg(QDir::toNativeSeparators(QStringLiteral("base/mp/ui/") + QLatin1String(copy)));
    };
    // The name with .bak is taken by the first copy, so later ones count from 2. A copy made
    // earlier is not overwritten.
    QTest::newRow("a second and a third hand edit, each started and saved, get copies of their own")
        << QStringList() << QString() << QStringList{"world edits game", "A start game", "A ok",
                                                     "world edits game", "B start game", "B ok",
                                                     "world edits game", "A start game", "A ok"}
        << QStringList{saved.arg("game") + keptAs("ingame_radio.menu.bak"),
                       saved.arg("game") + keptAs("ingame_radio.menu.2.bak"),
                       saved.arg("game") + keptAs("ingame_radio.menu.3.bak")}
        << -1;
    QTest::newRow("the menu removed since, OK, Replace")
        << QStringList() << QString()
        << QStringList{"A start game", "world removes game", "A ok : Replace"}
        << QStringList{QStringLiteral("question: The radio menu in %1 was removed since Varnholt "
                                      "read it.\nReplace it with the choices in this window, or "
                                      "load it into the window? Nothing has been saved yet.")
                           .arg("game"),
                       saved.arg("game")}
        << advance;
    const QString removed = QStringLiteral("question: The radio menu in %1 was removed since "
                                           "Varnholt read it.\nReplace it with the choices in "
                                           "this window, or load it into the window? Nothing has "
                                           "been saved yet.");
    const QString lost =
        QStringLiteral("chooser: The game folder %1 no longer holds SoF2MP.exe").arg("game");
    // Loading a menu that is gone gives empty lists, and the OK after it writes a menu in which
    // key 1 has no command, hence the 0.
    QTest::newRow("the menu removed since, OK, Load empties the lists and says why, OK")
        << QStringList() << QString()
        << QStringList{"A start game", "world removes game", "A ok : Load", "A ok"}
        << QStringList{removed.arg("game"),
                       QStringLiteral("message: The radio menu in %1 is gone, so the lists are "
                                      "now empty.\nNothing was saved; OK saves the lists there.")
                           .arg("game"),
                       saved.arg("game")}
        << 0;
    // The player agreed to replace the menu the question was about, not the one written while it
    // was open. The second question is cancelled, so the world's menu stays and key 1 is at
    // "Advance!".
    QTest::newRow("a menu written while the question is up, Replace: asked again, not overwritten")
        << QStringList() << QString()
        << QStringList{"A start game", "A choose 1 12", "world edits game",
                       "A ok : world installs game, Replace, Cancel"}
        << QStringList{changed.arg("game"), changed.arg("game")} << advance;
    QTest::newRow("a chosen folder's menu written while the question is up, Replace: asked again")
        << QStringList() << QString()
        << QStringList{"A start find : cancel", "A choose 1 12",
                       "A ok : game, world edits game, Replace, Cancel"}
        << QStringList{"chooser", "chooser", there.arg("game"), changed.arg("game")} << -1;
    // OK finds that the game is gone and asks for another folder. The new one has no menu that
    // could be lost, so the lists are saved there at once.
    QTest::newRow("the game gone from a folder whose menu was shown, OK into one without a menu")
        << QStringList() << QStringLiteral("game")
        << QStringList{"A start find", "world uninstalls game", "A ok : empty"}
        << QStringList{lost, saved.arg("empty")} << advance;
    // The lists still show the menu of the lost folder, but the player changed nothing in them. So
    // the new folder's menu is loaded unasked, as on a start without a folder.
    QTest::newRow("the game gone, nothing chosen, OK into a folder with a menu: loaded unasked")
        << QStringList() << QStringLiteral("game")
        << QStringList{"A start find", "world installs empty", "world uninstalls game",
                       "A ok : empty"}
        << QStringList{lost, loaded.arg("empty")} << advance;
}

void JourneyTest::journeys() {
    QFETCH(QStringList, found);
    QFETCH(QString, remembered);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, seen);
    QFETCH(int, gameKey1);

    const test::TestFolder outside;
    std::map<QString, fs::path> folders;
    // Folders named in "found" are created where the search looks, the others in a temporary
    // folder outside of the home folder, so the search does not come upon them.
    for (const QString name : {"game", "empty", "wrong", "here"}) {
        // Found copies lie in the Steam library of the home folder.
        folders[name] =
            found.contains(name)
                ? m_home.Path() / ".local/share/Steam/steamapps/common" / name.toStdString()
                : outside.Path() / name.toStdString();
        fs::create_directories(folders[name]);
        if (name == QLatin1String("game") || name == QLatin1String("empty")) {
            WriteIn(folders[name], "SoF2MP.exe", "MZ");
        }
    }
    for (auto &[name, folder] : folders) {
        // Resolves links once the folders exist, which canonical() requires. The paths are later
        // compared with current_path(), which holds no links.
        folder = fs::canonical(folder);
    }
    WriteIn(folders["game"], test::kMenuFile, kGameMenu);
    if (!remembered.isEmpty()) {
        QVERIFY(RememberGameFolder(folders[remembered]));
    }
    // Put back however the row ends: a failed check leaves it early, and the
    // next row must not start in a folder that is gone.
    struct WorkingDirectory {
        // Set when the object is made, so the object has to be declared before the working
        // directory is changed below.
        fs::path before = fs::current_path();
        // Has to be spelled out, because declaring the copy constructor, even as deleted, takes
        // away the implicit default one.
        WorkingDirectory() = default;
        WorkingDirectory(const WorkingDirectory &) = delete;
        WorkingDirectory &operator=(const WorkingDirectory &) = delete;
        ~WorkingDirectory() {
            // The overload with an error code does not throw, which a destructor must not do. The
            // object is declared after the temporary folder and so destroyed before it: the
            // process has left the folder when it is removed.
            std::error_code ignored;
            fs::current_path(before, ignored);
        }
    } const workingDirectory;
    fs::current_path(folders["here"]);

    // Bytes this program wrote, or would: only other bytes need a copy when replaced.
    std::set<std::string> own{kGameMenu};
    int edits = 0; // by the world, each a menu of its own
    std::map<QString, std::unique_ptr<Form1>> windows;
    // Per window, the folder and menu it last showed or saved.
    std::map<QString, std::pair<fs::path, std::optional<std::string>>> shown;
    QStringList allSeen;
    QStringList sidebar;
    // An empty game folder means that the window works in the current directory.
    const auto folderOf = [&](const Form1 &form) {
        return form.GameFolder().empty() ? fs::current_path() : form.GameFolder();
    };

    // What each folder's menu was before the step, or since the world changed it.
    std::map<QString, std::optional<std::string>> before;
    // Carries out one step of the world, split into "world", the action and the folder. It serves
    // both for lines of the script and for steps among the answers, which run while a dialog is
    // up.
    const auto worldActs = [&](const QStringList &words) {
        const fs::path folder = folders[words[2]];
        if (words[1] == QLatin1String("edits")) {
            WriteIn(folder, test::kMenuFile, HandEdited(++edits));
        } else if (words[1] == QLatin1String("protects")) {
            // Sets the mode to reading for all and writing for nobody.
            fs::permissions(folder / test::kMenuFile,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        } else if (words[1] == QLatin1String("installs")) {
            WriteIn(folder, test::kMenuFile, kGameMenu);
        } else if (words[1] == QLatin1String("uninstalls")) {
            fs::remove(folder / "SoF2MP.exe");
        } else {
            fs::remove(folder / test::kMenuFile);
        }
        // Takes the new state as the starting point, so the checks after the step do not blame the
        // window for what the world did.
        before[words[2]] = MenuIn(folder);
    };

    for (const QString &line : steps) {
        const QStringList parts = line.split(QStringLiteral(" : "));
        std::deque<QString> answers;
        // In "A ok : game, Replace" the part before the colon is the step, and the rest becomes
        // the answers "game" and "Replace" in that order.
        if (parts.size() > 1) {
            for (const QString &answer : parts[1].split(QStringLiteral(", "))) {
                answers.push_back(answer);
            }
        }
        const QStringList words = parts[0].split(QLatin1Char(' '));
        // Read anew before each line, so that a difference found afterwards belongs to this line
        // alone.
        before.clear();
        for (const auto &[name, folder] : folders) {
            before[name] = MenuIn(folder);
        }
        // Has to exist before the step, because starting a window or pressing OK can stay inside a
        // dialog until it is answered. It lives for one line, so what it has seen belongs to that
        // line.
        Responder responder(answers, folders, [&](const QString &answer) {
            worldActs(answer.split(QLatin1Char(' ')));
        });
        const QString who = words[0];
        if (who == QLatin1String("world")) {
            worldActs(words);
            continue;
        }
        const QString action = words[1];
        if (action == QLatin1String("start")) {
            // As the program's start does for each way of starting it.
            std::unique_ptr<Form1> form;
            // Of the three ways to start, this one alone does not call NameGameFolder. Its window
            // takes its folder from the working directory.
            if (words[2] == QLatin1String("plain")) {
                fs::current_path(folders["game"]);
                form = std::make_unique<Form1>();
                form->Form1_Load();
            } else if (words[2] == QLatin1String("game")) {
                form = std::make_unique<Form1>(folders["game"]);
                form->Form1_Load();
                form->NameGameFolder();
            } else {
                if (words.size() > 3) {
                    fs::current_path(folders[words[3]]);
                }
                FoundGame game = FindGameFolder();
                // No folder found gives an empty path, and the window starts without a game
                // folder. AskForMissingGameFolder then has the hints to ask with.
                form = std::make_unique<Form1>(game.folder.value_or(fs::path()));
                form->Form1_Load();
                form->NameGameFolder();
                form->AskForMissingGameFolder(std::move(game.hints));
            }
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            // Noted after the questions of the start, as an answer to them may have changed the
            // window's folder.
            shown[who] = {folderOf(*form), MenuIn(folderOf(*form))};
            // Starting a name again destroys the window that had it, as in the row that starts A
            // twice.
            windows[who] = std::move(form);
        } else {
            Form1 &form = *windows.at(who);
            const fs::path folderBefore = folderOf(form);
            if (action == QLatin1String("choose")) {
                // Scripts count positions from 1 and the combo box from 0, so "choose 1 12"
                // selects index 11 for key 1.
                form.findChild<QComboBox *>(QStringLiteral("Combo(%1)").arg(words[2]))
                    ->setCurrentIndex(words[3].toInt() - 1);
            } else if (action == QLatin1String("transparent")) {
                form.findChild<QCheckBox *>(QStringLiteral("Check1"))->click();
            } else if (action == QLatin1String("voicemanager")) {
                form.findChild<QCheckBox *>(QStringLiteral("Check2"))->click();
            } else {
                form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
            }
            // The invariant: a menu is replaced only by the choices the window
            // shows, only over what the window showed or the player agreed to
            // replace, and a menu the program would not write back exactly
            // keeps its copy.
            const std::string written = RenderRadioMenu(ShownChoices(form));
            // Many steps open no chooser, so the last list of places that was not empty is kept
            // for the check at the end.
            if (!responder.Sidebar().isEmpty()) {
                sidebar = responder.Sidebar();
            }
            // Consent counts when a question was really shown and the script answers Replace. The
            // word in the script alone is not enough.
            const bool agreed = !responder.Seen().filter(QStringLiteral("question")).isEmpty() &&
                                parts.size() > 1 && parts[1].contains(QStringLiteral("Replace"));
            for (const auto &[name, folder] : folders) {
                const std::optional<std::string> now = MenuIn(folder);
                if (now == before[name]) {
                    continue;
                }
                // Also catches a window that deletes a menu: no value is not equal to the text
                // that would be written.
                QVERIFY2(now == written, qPrintable(line + " changed the menu in " + name));
                // Both folder and bytes have to agree. A menu shown earlier does not count if the
                // file has changed since, nor does the same text in another folder.
                const bool overWhatWasShown =
                    shown[who].first == folder && shown[who].second == before[name];
                QVERIFY2(!before[name] || overWhatWasShown || agreed,
                         qPrintable(line + " replaced a menu unseen in " + name));
                if (before[name] && !own.contains(*before[name])) {
                    QVERIFY2(KeptAsACopy(folder, *before[name]), qPrintable(line + ": no copy"));
                }
                // From now on this menu is one the window knows and the program can write, so
                // saving over it again needs neither a question nor a copy.
                own.insert(*now);
                shown[who] = {folder, now};
            }
            const bool loaded = parts.size() > 1 && parts[1].contains(QStringLiteral("Load"));
            // A window can also come to show another menu without writing one, by Load or by
            // moving to another folder. The next save is then measured against that menu.
            if (loaded || folderOf(form) != folderBefore) {
                shown[who] = {folderOf(form), MenuIn(folderOf(form))};
            }
            // Loaded: the lists show the menu now on disk, in its catalogue;
            // none when it is gone.
            if (loaded) {
                // With no menu on disk the comparison is with default choices, which is how the
                // lists have to look when they were emptied.
                const MenuChoices onDisk =
                    shown[who].second ? ParseRadioMenu(*shown[who].second) : MenuChoices{};
                const MenuChoices inWindow = ShownChoices(form);
                QVERIFY2(inWindow.catalogue == onDisk.catalogue &&
                             inWindow.positions == onDisk.positions,
                         qPrintable(line + ": the lists do not show the menu loaded"));
            }
        }
        // An answer that is left over means that a dialog did not appear, which the comparison of
        // the texts would miss in a row that leaves them out.
        QVERIFY2(responder.AllAnswered(), qPrintable(line + ": answers left over"));
        // Taken by value, because the folders' paths in it are replaced by their short names. What
        // the Responder holds stays as it was.
        for (QString text : responder.Seen()) {
            for (const auto &[name, folder] : folders) {
                text.replace(Shown(folder), name);
            }
            allSeen.append(text);
        }
    }
    fs::current_path(workingDirectory.before);
    // Destroys the windows before the final checks, so anything they write to the menu or the
    // settings while going away is checked too.
    windows.clear();
    if (!seen.isEmpty()) {
        QCOMPARE(allSeen, seen);
    }
    const std::optional<std::string> game = MenuIn(folders["game"]);
    if (gameKey1 >= 0) {
        QVERIFY(game);
        QCOMPARE(ParseRadioMenu(*game).positions[0], gameKey1);
    } else {
        QVERIFY(game);
    }
    // The chooser offers the Steam library the search looked in.
    if (!found.isEmpty() && !sidebar.isEmpty()) {
        // Checked only when a chooser was shown to a player whose search found something, since
        // without both there is no list of places to look at.
        QVERIFY(sidebar.contains(Text(fs::canonical(m_home.Path() / ".local/share/Steam"))));
    }
    // A start that is not told its folder leaves the settings alone.
    if (steps.first() == QLatin1String("A start plain")) {
        QVERIFY(!fs::exists(m_settings.Path() / "Varnholt"));
    }
}

namespace {

std::string Replaced(std::string text, const std::string &from, const std::string &to,
                     bool everywhere = false) {
    // Goes on behind the text just put in. Replacing a command by "//" and the same command would
    // otherwise find it again without end. A text that does not occur leaves everything as it is.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = everywhere ? text.find(from, at + to.size()) : std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

// Menus as players and other tools leave them, through a start and OK: the
// game reads all of them, the reader only some, so every one the program would
// not write back exactly is kept first.
void JourneyTest::handEditedMenus_data() {
    // Bytes and not text, so that line ends, a byte order mark and an empty menu reach the file
    // unchanged.
    QTest::addColumn<QByteArray>("menu");
    QTest::addColumn<bool>("copied");

    const std::string own = kGameMenu;
    const std::string panel = test::Fixture("voice-manager-panel.menu");
    const std::string command = "\t\t\t\texec \"cmd vsay_team advance\"";
    const auto row = [](const char *name, const std::string &bytes, bool copied) {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << copied;
    };
    // The two menus the program writes itself come out of a save the same, or can be written
    // again, so they need no copy. An empty file holds nothing to keep.
    row("this program's menu", own, false);
    row("this program's menu with the panel", panel, false);
    row("empty", "", false);
    row("spaces for every TAB", Replaced(own, "\t", "    ", true), true);
    row("a trailing space after a command", Replaced(own, command + "\r", command + " \r"), true);
    row("a command line commented out", Replaced(own, command, "//" + command), true);
    // The marker tells which catalogue the commands come from. Without it the file is no longer
    // what the program would write, although the commands are the same.
    row("the catalogue's marker line removed",
        Replaced(panel, "// SoF2 voice manager commands\r\n", ""), true);
    row("a command with two spaces",
        Replaced(own, "exec \"cmd vsay_team advance", "exec  \"cmd vsay_team advance"), true);
    row("a command in upper case",
        Replaced(own, "exec \"cmd vsay_team advance", "EXEC \"cmd vsay_team advance"), true);
    // The comment goes behind the first opening brace only, as the replacement is not done
    // everywhere.
    row("a comment added", Replaced(own, "{\r\n", "{\r\n// my own radio menu\r\n"), true);
    row("CR only", Replaced(own, "\r\n", "\r", true), true);
    row("LF only", Replaced(own, "\r\n", "\n", true), true);
    // Cuts off the last two bytes, the CR and LF of the final line.
    row("no final line end", own.substr(0, own.size() - 2), true);
    row("a byte order mark", "\xEF\xBB\xBF" + own, true);
    // Swapping takes three steps with "@" as a stopgap. Replacing one command by the other
    // directly would leave two equal lines, and the second step could not tell them apart.
    row("two buttons' commands swapped",
        Replaced(Replaced(Replaced(own, command, "@"),
                          "\t\t\t\texec \"cmd vsay_team obj_complete\"", command),
                 "@", "\t\t\t\texec \"cmd vsay_team obj_complete\""),
        true);
}

void JourneyTest::handEditedMenus() {
    QFETCH(QByteArray, menu);
    QFETCH(bool, copied);
    const test::TestFolder game;
    game.AddGameExecutable();
    game.WriteFile(test::kMenuFile, menu.toStdString());

    // Built with the folder but without a call of NameGameFolder, so the message expected below
    // does not mention the folder.
    Form1 form(game.Path());
    form.Form1_Load();
    form.show();
    // Created before the click, whose message box would otherwise wait for an answer. It needs no
    // answers of its own, since a plain message is closed with OK.
    Responder responder({}, {});
    form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    QTRY_COMPARE(responder.Seen().size(), 1);
    const QString kept = QStringLiteral("\nThe old menu was kept as %1.")
                             .arg(QDir::toNativeSeparators("base/mp/ui/ingame_radio.menu.bak"));
    QCOMPARE(responder.Seen().front(),
             QStringLiteral("message: Radio Menu is now changed") + (copied ? kept : QString()));
    // The save has to match the lists in the window byte for byte, however the old menu was
    // written.
    QCOMPARE(MenuIn(game.Path()), std::optional(RenderRadioMenu(ShownChoices(form))));
    // Compares the bytes of the copy with the menu as the row gave it. Where no copy is expected,
    // the file must not exist at all.
    QCOMPARE(CopyIn(game.Path()),
             copied ? std::optional(menu.toStdString()) : std::optional<std::string>());
}

} // namespace varnholt

// Builds the application object and runs both tests row by row. The generated file is included
// after it, because the class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(varnholt::JourneyTest)
#include "JourneyTest.moc"
