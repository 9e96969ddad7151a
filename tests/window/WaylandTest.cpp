#include "Form1.h"

#include "MessageBoxCatcher.h"
#include "TestFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

namespace varnholt {

// The window on a Wayland compositor through Qt's own Wayland platform, not
// XWayland: it comes up, and a save from it writes the menu the choices make.
// Run under a headless compositor by wayland-session.sh.
class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void windowComesUpAndSaves();
};

void WaylandTest::windowComesUpAndSaves() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    test::TestFolder game;
    game.AddGameExecutable();
    Form1 form(game.Path());
    form.Form1_Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(259, 633));

    form.findChild<QCheckBox *>(QStringLiteral("Check2"))->click();
    form.findChild<QCheckBox *>(QStringLiteral("Check1"))->click();
    const int positions[] = {1, 0, 14, 0, 52, 64, 0, 22, 0, 15};
    for (int slot = 1; slot <= 10; ++slot) {
        form.findChild<QComboBox *>(QStringLiteral("Combo(%1)").arg(slot))
            ->setCurrentIndex(positions[slot - 1] - 1);
    }
    test::MessageBoxCatcher catcher;
    form.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    const auto box = catcher.Wait();
    QVERIFY(box.has_value());
    QCOMPARE(*box, test::MessageBoxCatcher::Message("Radio Menu is now changed"));
    QCOMPARE(test::FirstDifference(test::Fixture("voice-manager-panel.menu"),
                                   test::ReadBytes(game.Path() / test::kMenuFile)),
             std::string());
}

} // namespace varnholt

QTEST_MAIN(varnholt::WaylandTest)
#include "WaylandTest.moc"
