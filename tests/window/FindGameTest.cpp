#include "FindGameFolder.h"
#include "Form1.h"
#include "GameFolderChooser.h"
#include "RememberedGameFolder.h"

#include "TestFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <optional>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

const QString kChooserTitle =
    QStringLiteral("Choose the SoF2 game folder (the one holding SoF2MP.exe)");

QString Text(const fs::path &path) {
    return QFileInfo(path).absoluteFilePath();
}

// Plays the player in front of the folder chooser: answers each chooser with
// the next folder (or Cancel when none), presses OK on each message box, and
// writes down what it saw in order.
class Player : public QObject {
public:
    explicit Player(std::deque<std::optional<fs::path>> answers)
        : m_answers(std::move(answers)) {
        m_poll.setInterval(0);
        connect(&m_poll, &QTimer::timeout, this, &Player::Poll);
        m_poll.start();
    }

    [[nodiscard]] const QStringList &Seen() const { return m_seen; }

private:
    void Poll() {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
            if (chooser->isVisible()) {
                Answer(chooser);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_seen.append(QStringLiteral("message [%1] %2").arg(box->windowTitle(), box->text()));
            box->button(QMessageBox::Ok)->click();
        }
    }

    void Answer(QFileDialog *chooser) {
        const bool foldersOnly = chooser->fileMode() == QFileDialog::Directory &&
                                 chooser->testOption(QFileDialog::ShowDirsOnly);
        m_seen.append(QStringLiteral("chooser [%1] in %2%3")
                          .arg(chooser->windowTitle(), chooser->directory().absolutePath(),
                               foldersOnly ? QString() : QStringLiteral(" (not folders only)")));
        const std::optional<fs::path> answer = m_answers.empty() ? std::nullopt : m_answers.front();
        if (!m_answers.empty()) {
            m_answers.pop_front();
        }
        if (answer) {
            chooser->setDirectory(Text(*answer));
            // As the dialog's own Choose button does. QFileDialog keeps its
            // accept() protected; through QDialog the same override runs.
            static_cast<QDialog *>(chooser)->accept();
        } else {
            chooser->reject();
        }
    }

    QTimer m_poll;
    std::deque<std::optional<fs::path>> m_answers;
    QStringList m_seen;
};

QString ChooserIn(const QString &folder) {
    return QStringLiteral("chooser [%1] in %2").arg(kChooserTitle, folder);
}

QString ChooserIn(const fs::path &folder) {
    return ChooserIn(Text(folder));
}

QString NoGameIn(const fs::path &folder) {
    return QStringLiteral("message [Varnholt] %1 does not hold SoF2MP.exe. Choose the SoF2 game "
                          "folder, the one holding SoF2MP.exe.")
        .arg(QDir::toNativeSeparators(Text(folder)));
}

// Writes an entry as an earlier start, or the player's own editing, left it.
void StoreEntry(const QString &entry) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Varnholt"),
                       QStringLiteral("Varnholt"));
    settings.setValue(QStringLiteral("GameFolder"), entry);
}

} // namespace

class FindGameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rememberedFolderIsUsedWithoutAsking();
    void rememberedEntryNotUsed_data();
    void rememberedEntryNotUsed();
    void chooserStartsAtHomeAndTakesTheGameFolder();
    void wrongFolderIsRefusedAndAskedAgain();
    void cancelGivesNoFolder_data();
    void cancelGivesNoFolder();
    void choosingAloneRemembersNothing();
    void nonAsciiFolderSurvives();
    void onlyASuccessfulSaveIsReported();

private:
    // The settings of these tests, never the user's own.
    test::TestFolder m_settings;
    test::TestFolder m_home;
    test::TestFolder m_game;
};

void FindGameTest::initTestCase() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Text(m_settings.Path()));
    // The search looks in the home folder: one of these tests', never the user's own.
    qputenv("HOME", QFile::encodeName(Text(m_home.Path())));
    qunsetenv("WINEPREFIX");
    m_game.AddGameExecutable();
}

void FindGameTest::init() {
    fs::remove_all(m_settings.Path() / "Varnholt");
}

void FindGameTest::rememberedFolderIsUsedWithoutAsking() {
    QVERIFY(RememberGameFolder(m_game.Path()));
    QVERIFY(fs::is_regular_file(m_settings.Path() / "Varnholt" / "Varnholt.conf"));

    Player player({});
    QCOMPARE(FindGameFolder().folder, std::optional<fs::path>(m_game.Path()));
    QCOMPARE(player.Seen(), QStringList());
}

void FindGameTest::rememberedEntryNotUsed_data() {
    QTest::addColumn<std::optional<QString>>("entry");

    QTest::newRow("nothing remembered") << std::optional<QString>();
    QTest::newRow("empty entry") << std::optional<QString>(QString());
    // Would name a game folder below the working directory of this test.
    QTest::newRow("relative entry") << std::optional<QString>(QStringLiteral("game"));
    QTest::newRow("folder since removed") << std::optional(Text(m_game.Path() / "removed"));
    QTest::newRow("folder without the game") << std::optional(Text(m_settings.Path()));
}

void FindGameTest::rememberedEntryNotUsed() {
    QFETCH(std::optional<QString>, entry);
    if (entry) {
        StoreEntry(*entry);
    }
    const test::TestFolder here;
    here.WriteFile(fs::path("game") / "SoF2MP.exe", "MZ");
    const fs::path workingDirectory = fs::current_path();
    fs::current_path(here.Path());

    Player player({m_game.Path()});
    const std::optional<fs::path> found = FindGameFolder().folder;
    fs::current_path(workingDirectory);
    QCOMPARE(found, std::optional<fs::path>(m_game.Path()));
    QCOMPARE(player.Seen(), QStringList{ChooserIn(QDir::homePath())});
}

void FindGameTest::chooserStartsAtHomeAndTakesTheGameFolder() {
    Player player({m_game.Path()});
    QCOMPARE(ChooseGameFolder(), std::optional<fs::path>(m_game.Path()));
    QCOMPARE(player.Seen(), QStringList{ChooserIn(QDir::homePath())});
}

void FindGameTest::wrongFolderIsRefusedAndAskedAgain() {
    const test::TestFolder wrong;
    wrong.WriteFile(fs::path("base") / "SoF2MP.exe", "MZ"); // one level too deep
    wrong.WriteFile("sof2mp.exe.txt", "");

    Player player({wrong.Path(), m_game.Path()});
    QCOMPARE(ChooseGameFolder(), std::optional<fs::path>(m_game.Path()));
    QCOMPARE(player.Seen(), (QStringList{ChooserIn(QDir::homePath()), NoGameIn(wrong.Path()),
                                         ChooserIn(wrong.Path())}));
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
        expected << NoGameIn(wrong.Path()) << ChooserIn(wrong.Path());
    }
    answers.push_back(std::nullopt);

    Player player(answers);
    QCOMPARE(FindGameFolder().folder, std::optional<fs::path>());
    QCOMPARE(player.Seen(), expected);
}

void FindGameTest::choosingAloneRemembersNothing() {
    {
        Player player({m_game.Path()});
        QCOMPARE(FindGameFolder().folder, std::optional<fs::path>(m_game.Path()));
    }
    // Only a save remembers: the next start asks again.
    Player player({});
    QCOMPARE(FindGameFolder().folder, std::optional<fs::path>());
    QCOMPARE(player.Seen(), QStringList{ChooserIn(QDir::homePath())});
}

void FindGameTest::nonAsciiFolderSurvives() {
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
    for (const fs::path &folder : {m_game.Path(), elsewhere.Path()}) {
        Form1 form(folder);
        form.Form1_Load();
        form.show();
        QSignalSpy saved(&form, &Form1::MenuSaved);
        Player player({});
        form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        QCOMPARE(player.Seen().size(), 1);
        QCOMPARE(saved.count(), folder == m_game.Path() ? 1 : 0);
    }
}

} // namespace varnholt

QTEST_MAIN(varnholt::FindGameTest)
#include "FindGameTest.moc"
