// A long session in one window: a thousand saves with changing choices and a
// thousand catalogue switches. Run under the sanitizer build, it also shows
// that nothing leaks or wears out.
#include "Form1.h"

#include "MenuScript.h"
#include "MessageBoxCatcher.h"
#include "TestFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <random>

namespace varnholt {

namespace fs = std::filesystem;

class LongSessionTest : public QObject {
    Q_OBJECT

private slots:
    // One window and one folder serve every round, so each save replaces the menu the round before
    // it wrote.
    void thousandSavesAndSwitches();
};

void LongSessionTest::thousandSavesAndSwitches() {
    test::TestFolder game;
    game.AddGameExecutable();
    Form1 form(game.Path());
    form.Form1_Load();
    form.show();

    auto *check1 = form.findChild<QCheckBox *>(QStringLiteral("Check1"));
    auto *check2 = form.findChild<QCheckBox *>(QStringLiteral("Check2"));
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(check1 && check2 && ok);
    const fs::path menu = game.Path() / test::kMenuFile;

    // The seed is fixed, so a failing round comes back with the same choices on the next run.
    std::minstd_rand random(2026);
    for (int round = 0; round < 1000; ++round) {
        // Toggling this box refills the lists and clears their selections, so it has to come
        // before the positions are set.
        check2->click();
        if (round % 7 == 0) {
            check1->click();
        }
        MenuChoices expected;
        expected.catalogue =
            check2->isChecked() ? CatalogueKind::VoiceManager : CatalogueKind::Default;
        expected.transparent = check1->isChecked();
        const int size = CatalogueOf(expected.catalogue).Size();
        for (const KeySlot slot : KeySlot::All()) {
            // Runs from 0 to size, both included. Position 0 means no choice and becomes index -1,
            // which empties the list; position 1 becomes index 0, the first entry.
            const int position = static_cast<int>(random() % static_cast<unsigned>(size + 1));
            expected.positions[slot.Index()] = position;
            form.findChild<QComboBox *>(QStringLiteral("Combo(%1)").arg(slot.Number()))
                ->setCurrentIndex(position - 1);
        }

        // The click returns only once the box is closed, so the catcher must already be polling,
        // or the test would hang there.
        test::MessageBoxCatcher catcher;
        ok->click();
        const auto box = catcher.Wait();
        QVERIFY(box.has_value());
        QCOMPARE(box->text, QStringLiteral("Radio Menu is now changed"));
        QCOMPARE(test::FirstDifference(RenderRadioMenu(expected), test::ReadBytes(menu)),
                 std::string());
    }
    // After all the saves the folder holds just the game and the one menu, with no temporary or
    // backup file left behind.
    QCOMPARE(game.Listing(),
             std::string("SoF2MP.exe\nbase\nbase/mp\nbase/mp/ui\nbase/mp/ui/ingame_radio.menu\n"));
}

} // namespace varnholt

QTEST_MAIN(varnholt::LongSessionTest)
#include "LongSessionTest.moc"
