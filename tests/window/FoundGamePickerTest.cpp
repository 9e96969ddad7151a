#include "FoundGamePicker.h"
#include "GamePlaces.h"
#include "GameSearchApart.h"

#include "TestFolder.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

const QString kSeveralTitle = QStringLiteral("SoF2 found in several folders");

// Watches the list shown while the search goes on and touches it only once it
// names several copies, then as the player who will not choose: Escape. A list
// left up for longer than any of these searches is closed the same way, so
// that a list that never closes by itself fails the test rather than hangs it.
class Watcher : public QObject {
public:
    Watcher() {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &Watcher::Poll);
        m_poll.start();
        m_giveUp.setSingleShot(true);
        m_giveUp.setInterval(std::chrono::seconds(60));
        connect(&m_giveUp, &QTimer::timeout, this, [this] {
            m_seen.append(QStringLiteral("still up"));
            Escape();
        });
        m_giveUp.start();
    }

    [[nodiscard]] const QStringList &Seen() const { return m_seen; }

private:
    void Poll() {
        QWidget *picker = QApplication::activeModalWidget();
        if (picker == nullptr || !picker->isVisible() ||
            picker->objectName() != QLatin1String("FoundGamePicker") ||
            picker->windowTitle() != kSeveralTitle) {
            return;
        }
        auto *list = picker->findChild<QListWidget *>(QStringLiteral("FoundFolders"));
        QStringList folders;
        for (int row = 0; row < list->count(); ++row) {
            folders.append(list->item(row)->text());
        }
        m_seen.append(folders.join(QLatin1String(" | ")));
        Escape();
    }

    void Escape() {
        if (QWidget *picker = QApplication::activeModalWidget()) {
            QTest::keyClick(picker, Qt::Key_Escape);
        }
    }

    QTimer m_poll;
    QTimer m_giveUp;
    QStringList m_seen;
};

QString Shown(const fs::path &path) {
    return QString::fromStdString(path.string());
}

} // namespace

class FoundGamePickerTest : public QObject {
    Q_OBJECT

private slots:
    void searchEndsWhileTheListIsUp_data();
    void searchEndsWhileTheListIsUp();
};

void FoundGamePickerTest::searchEndsWhileTheListIsUp_data() {
    QTest::addColumn<QStringList>("copies");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("seen");

    using Answer = FoundGameChoice::Answer;
    // Nothing found: the list closes by itself and asks for the folder, as a
    // quick search would, not as the player's Cancel.
    QTest::newRow("none: the folder asked for")
        << QStringList{} << static_cast<int>(Answer::OtherFolder) << QString() << QString();
    QTest::newRow("one: taken") << QStringList{"SoF2"} << static_cast<int>(Answer::Folder)
                                << QStringLiteral("SoF2") << QString();
    // Several: the player is asked, and Escape takes none of them.
    QTest::newRow("several: the player asked")
        << QStringList{"SoF2", "SoF2 Gold"} << static_cast<int>(Answer::Cancel) << QString()
        << QStringLiteral("$COMMON/SoF2 | $COMMON/SoF2 Gold");
}

void FoundGamePickerTest::searchEndsWhileTheListIsUp() {
    QFETCH(QStringList, copies);
    QFETCH(int, answer);
    QFETCH(QString, folder);
    QFETCH(QString, seen);
    const test::TestFolder home;
    const fs::path root = fs::canonical(home.Path());
    const fs::path common = root / "home/.local/share/Steam/steamapps/common";
    fs::create_directories(common);
    for (const QString &copy : copies) {
        fs::create_directories(common / copy.toStdString());
        std::ofstream(common / copy.toStdString() / "SoF2MP.exe") << "MZ";
    }
    GameSearchApart search =
        GameSearchApart::Start(LinuxGamePlaces(root / "home", {}, {root / "mnt"}), std::nullopt,
                               {std::chrono::milliseconds(5000), std::chrono::milliseconds(5000)});

    const Watcher watcher;
    // Shown at once, before the search has told anything.
    const FoundGameChoice choice = PickWhileSearching(search);
    QCOMPARE(static_cast<int>(choice.answer), answer);
    QCOMPARE(Shown(choice.folder),
             folder.isEmpty() ? QString() : Shown(common / folder.toStdString()));
    QString expectedSeen = seen;
    expectedSeen.replace(QLatin1String("$COMMON"), Shown(common));
    QCOMPARE(watcher.Seen(), expectedSeen.isEmpty() ? QStringList{} : QStringList{expectedSeen});
}

} // namespace varnholt

QTEST_MAIN(varnholt::FoundGamePickerTest)
#include "FoundGamePickerTest.moc"
