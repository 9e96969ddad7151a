/*
 * Checks that RememberGameFolder and RememberedGameFolder leave settings alone when their folder
 * or file belongs to another user, and that NotRememberedText then names the folder and its owner.
 * Before each run init makes a fresh folder and points QSettings' user scope at it, so the
 * player's real settings stay out of play. The tests then change the owner with chown or the
 * running user with seteuid, call the functions and compare the disk with what it was. Both
 * changes need root, so for another user the tests are skipped.
 */
#include "RememberedGameFolder.h"

#include "TestFolder.h"

#include <QFile>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace varnholt {

namespace {

// The expected messages call this user "nobody", so the system's user database must know 65534 by
// that name.
constexpr uid_t kNobody = 65534;

QString Text(const fs::path &path) {
    return QFile::decodeName(path.c_str());
}

} // namespace

// Settings left by another user, as `sudo -E` leaves root's in the player's
// home, are neither written nor read, and the player is told why.
class ForeignSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void foreignPlaceIsNotWritten_data();
    void foreignPlaceIsNotWritten();
    void foreignFileIsNotBelieved();
    void rootsFolderIsNamedToThePlayer();
    void ownSettingsAreKept();

private:
    // Empty until init fills it. Folder() and File() read through it without a check, so they may
    // be called only after init has got past its skip.
    std::optional<test::TestFolder> m_settings;
    [[nodiscard]] fs::path Folder() const { return m_settings->Path() / "Varnholt"; }
    [[nodiscard]] fs::path File() const { return Folder() / "Varnholt.conf"; }
};

void ForeignSettingsTest::init() {
    if (geteuid() != 0) {
        QSKIP("needs root to give a folder to another user");
    }
    // Runs before each data row too: emplace destroys the folder of the row before, so no owner or
    // file carries over.
    m_settings.emplace();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Text(m_settings->Path()));
}

void ForeignSettingsTest::foreignPlaceIsNotWritten_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("ownFileInside");
    QTest::newRow("its folder") << true << false;
    QTest::newRow("its folder, holding the runner's own file") << true << true;
    QTest::newRow("the folder above, its own not yet made") << false << false;
}

void ForeignSettingsTest::foreignPlaceIsNotWritten() {
    QFETCH(bool, folderExists);
    QFETCH(bool, ownFileInside);
    // The folder given away is also the one the message must name. With no Varnholt folder yet,
    // that is the folder it would be made in.
    const fs::path foreign = folderExists ? Folder() : m_settings->Path();
    if (folderExists) {
        fs::create_directory(Folder());
    }
    if (ownFileInside) {
        m_settings->WriteFile("Varnholt/Varnholt.conf", "[General]\nGameFolder=/games/sof2\n");
    }
    QCOMPARE(chown(foreign.c_str(), kNobody, kNobody), 0);
    // Taken after the chown, so that a difference later can only come from RememberGameFolder.
    const std::string before = m_settings->Snapshot();

    QVERIFY(!RememberGameFolder(m_settings->Path()));

    QCOMPARE(m_settings->Snapshot(), before);
    QCOMPARE(NotRememberedText(),
             QStringLiteral("Varnholt cannot remember the game folder: %1 is owned by nobody, not "
                            "by root, who runs Varnholt now. Run Varnholt as nobody.")
                 .arg(Text(foreign)));
}

void ForeignSettingsTest::foreignFileIsNotBelieved() {
    m_settings->WriteFile("Varnholt/Varnholt.conf", "[General]\nGameFolder=/games/sof2\n");
    QCOMPARE(chown(File().c_str(), kNobody, kNobody), 0);
    const std::string before = test::ReadBytes(File());

    QCOMPARE(RememberedGameFolder(), std::nullopt);
    QVERIFY(!RememberGameFolder(m_settings->Path()));
    QCOMPARE(test::ReadBytes(File()), before);
}

void ForeignSettingsTest::rootsFolderIsNamedToThePlayer() {
    fs::create_directory(Folder());
    // The player may look into the settings' place, as in their own home.
    fs::permissions(m_settings->Path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Only the effective user changes; the real one stays root, which lets seteuid(0) below
    // succeed. Nothing is checked in between but kept in variables, as a failed check returns at
    // once and would leave the later tests running as nobody.
    QCOMPARE(seteuid(kNobody), 0);
    const bool remembered = RememberGameFolder(m_settings->Path());
    const QString text = NotRememberedText();
    QCOMPARE(seteuid(0), 0);

    QVERIFY(!remembered);
    QVERIFY(!fs::exists(File()));
    QCOMPARE(text, QStringLiteral("Varnholt cannot remember the game folder: %1 is owned by root "
                                  "(the program was once run with sudo -E). Remove that folder, "
                                  "or run Varnholt as yourself.")
                       .arg(Text(Folder())));
}

// The check refuses only what is another's: the runner's own place is written and read.
void ForeignSettingsTest::ownSettingsAreKept() {
    fs::create_directory(Folder());
    QVERIFY(RememberGameFolder(m_settings->Path()));
    QCOMPARE(RememberedGameFolder(), std::optional<fs::path>(m_settings->Path()));
}

} // namespace varnholt

QTEST_MAIN(varnholt::ForeignSettingsTest)
#include "ForeignSettingsTest.moc"
