// The window when another program (an editor that takes no lock) writes the
// menu while OK saves it: this program is linked with the C library's fsync
// wrapped (-Wl,--wrap), and the wrapper makes the edit the moment the new
// menu's folder is flushed, once the new menu has taken the menu's place.
#include "Form1.h"

#include "TestFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <climits>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set: the path of the menu the wrapper writes, once.
std::string g_editMenu;
const std::string kEdited = "// edited by hand\r\nmenuDef { name radio }\r\n";

} // namespace

extern "C" int __real_fsync(int descriptor);

extern "C" int __wrap_fsync(int descriptor) {
    const int result = __real_fsync(descriptor);
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    if (!g_editMenu.empty() && length > 0 &&
        std::string(path, static_cast<std::size_t>(length)).ends_with("/base/mp/ui")) {
        const int file = open(g_editMenu.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        g_editMenu.clear();
        if (file >= 0) {
            (void)!write(file, kEdited.data(), kEdited.size());
            close(file);
        }
    }
    return result;
}

namespace varnholt {

namespace {

const std::filesystem::path &kMenu = test::kMenuFile;

// The next message box: its icon and text, closed with Escape.
struct Box {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
};

// Clicks OK in the window and closes the box that follows.
std::optional<Box> ClickOk(Form1 &form) {
    std::optional<Box> seen;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box != nullptr && !seen) {
            seen = Box{box->icon(), box->text()};
            poll.stop();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    poll.start();
    form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    QElapsedTimer waited;
    waited.start();
    while (!seen && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return seen;
}

} // namespace

class EditDuringSaveTest : public QObject {
    Q_OBJECT

private slots:
    // The save says it did not save, with a warning, keeps the edit, and the
    // next OK asks before it replaces what the player has not seen.
    void anEditWhileSavingIsSaidAndTheNextOkAsks() {
        test::TestFolder game;
        game.AddGameExecutable();
        game.WriteFile(kMenu, test::Fixture("default-all-chosen.menu"));
        Form1 form(game.Path());
        form.Form1_Load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        g_editMenu = (game.Path() / kMenu).string();
        const std::optional<Box> told = ClickOk(form);
        QVERIFY(told.has_value());
        QCOMPARE(told->icon, QMessageBox::Warning);
        QVERIFY2(told->text.startsWith(QStringLiteral("Did not save base/mp/ui/ingame_radio.menu: "
                                                      "it was changed by another program while "
                                                      "saving.")),
                 qPrintable(told->text));
        QCOMPARE(test::ReadBytes(game.Path() / kMenu), kEdited);

        const std::optional<Box> asked = ClickOk(form);
        QVERIFY(asked.has_value());
        QVERIFY2(asked->text.contains(QStringLiteral("was changed since")),
                 qPrintable(asked->text));
        QCOMPARE(test::ReadBytes(game.Path() / kMenu), kEdited);
    }
};

} // namespace varnholt

QTEST_MAIN(varnholt::EditDuringSaveTest)
#include "EditDuringSaveTest.moc"
