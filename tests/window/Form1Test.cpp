/*
 * Runs a Form1 dialog under Qt Test and checks its layout, scaling, keyboard use, start-up from a
 * saved radio menu, saving and closing. Each test builds its own form. Those that touch files
 * point it at a TestFolder, filled before Form1_Load() reads the menu from it and before the
 * window is shown. Message boxes are picked up by a MessageBoxCatcher, which has to exist before
 * the action that opens the box. Menus read or written are compared with fixture files, so the
 * fixtures and the expected list positions have to change together.
 */
#include "Form1.h"

#include "MessageBoxCatcher.h"
#include "TestFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include <sys/stat.h>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

using Catcher = test::MessageBoxCatcher;

// Has to stay a relative path: the tests join it to the game folder with operator/, which drops
// the left side when the right side is absolute.
const fs::path &kMenu = test::kMenuFile;

// Slots run from 1 to 10 and are found by object name, such as "Combo(3)". Another number gives
// null, and the callers use the result without a check.
QComboBox *Combo(const Form1 &form, int slot) {
    return form.findChild<QComboBox *>(QStringLiteral("Combo(%1)").arg(slot));
}

// Finds a control by name and type; a control of another type counts as not found. QVERIFY cannot
// be used here because it returns without a value, so a miss ends the whole run through qFatal,
// and callers may use the pointer unchecked.
template <typename T> T *Control(const Form1 &form, const char *name) {
    T *control = form.findChild<T *>(QString::fromLatin1(name));
    if (control == nullptr) {
        qFatal("no control named %s", name);
    }
    return control;
}

// Copies the item texts in list order, so comparing two results also catches entries that have
// moved.
QStringList Entries(const QComboBox *combo) {
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) {
        entries.append(combo->itemText(i));
    }
    return entries;
}

// Opens the form in the order the tests rely on: built, loaded, shown, made active. A menu file
// that a test wants restored must be in the folder before this call.
std::unique_ptr<Form1> OpenForm(const test::TestFolder &game) {
    auto form = std::make_unique<Form1>(game.Path());
    form->Form1_Load();
    form->show();
    form->activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the tests that send keys
    // to it would crash. Stopping here gives a clear reason instead.
    if (!QTest::qWaitForWindowActive(form.get())) {
        qFatal("the window did not become active");
    }
    return form;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once per row.
class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void windowIsFixedAndBlack();
    void windowFitsTheWorkArea_data();
    void windowFitsTheWorkArea();
    void listsMakeTheirPopupsWhenOpened();
    void focusOrder();
    void listsAreTiedToTheirKeys();
    void startWithoutMenu();
    void startRestoresDefaultMenu();
    void startRestoresVoiceManagerMenu();
    void switchingCatalogueRefillsAndForgets();
    void loadProblemShownOnceWithTheWindowOnScreen();
    void noLoadProblemWithoutAMenuFile_data();
    void noLoadProblemWithoutAMenuFile();
    void okSavesWhatIsChosen();
    void okRightAfterStartWritesTheDefaultMenu();
    void okOutsideTheGameFolder();
    void okWhenTheSaveFails();
    void keyboardShortcuts();
    void exitSaysWhereToGoAndCloses();
    void closeBoxEndsWithoutAMessage();
};

void Form1Test::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("textColour"); // invalid: the toolkit's own

    const QColor red(255, 0, 0);
    const QColor white(Qt::white);
    // A default-constructed QColor is not valid, and layout() uses that to leave out its colour
    // checks for the row.
    const QColor standard;
    // Twips from the design divided by 15, rounded (Label1's top is 76.7 pixels).
    const auto row = [](const char *name, QRect pixels, const char *caption, QColor colour) {
        // The object name doubles as the row name, so a failure report tells which control is out
        // of place.
        QTest::newRow(name) << QString::fromLatin1(name) << pixels << QString::fromLatin1(caption)
                            << colour;
    };
    row("Label1", {168, 77, 89, 17}, "   by: Pemberlin", red);
    row("Label14", {56, 96, 153, 25}, "Radio Menu", white);
    row("Label12", {16, 128, 25, 17}, "Key:", standard);
    row("Label13", {113, 128, 33, 17}, "Say:", standard);
    row("Label2", {24, 152, 9, 17}, "1.", white);
    row("Label3", {24, 184, 9, 17}, "2.", white);
    row("Label4", {24, 218, 9, 17}, "3.", white);
    row("Label5", {24, 251, 9, 17}, "4.", white);
    row("Label6", {24, 283, 9, 17}, "5.", white);
    row("Label7", {24, 316, 9, 17}, "6.", white);
    row("Label8", {24, 349, 9, 17}, "7.", white);
    row("Label9", {24, 382, 9, 17}, "8.", white);
    row("Label10", {24, 415, 9, 17}, "9.", white);
    row("Label11", {24, 448, 9, 17}, "0.", white);
    row("Combo(1)", {53, 148, 153, 21}, "", standard);
    row("Combo(2)", {53, 180, 153, 21}, "", standard);
    row("Combo(3)", {53, 214, 153, 21}, "", standard);
    row("Combo(4)", {53, 247, 153, 21}, "", standard);
    row("Combo(5)", {53, 279, 153, 21}, "", standard);
    row("Combo(6)", {53, 312, 153, 21}, "", standard);
    row("Combo(7)", {53, 345, 153, 21}, "", standard);
    row("Combo(8)", {53, 378, 153, 21}, "", standard);
    row("Combo(9)", {53, 411, 153, 21}, "", standard);
    row("Combo(10)", {53, 444, 153, 21}, "", standard);
    row("Check2", {53, 478, 177, 17}, "SoF2 Voice Manager Installed?", white);
    // The ampersand is part of the text that text() returns. It also makes Alt+M the shortcut, as
    // the one in "E&xit" makes Alt+X, and the keyboard tests depend on both.
    row("Check1", {53, 496, 145, 17}, "&Make Menu Transparent", white);
    row("Command1", {53, 528, 65, 25}, "OK", standard);
    row("Command2", {141, 528, 65, 25}, "E&xit", standard);
    row("Image1", {8, 528, 240, 104}, "", standard);
}

// Checks one control per row on a form that is neither loaded nor shown, so position, text and
// colours must be set by the constructor. A combo box passes neither cast below, which leaves only
// its geometry compared.
void Form1Test::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QFETCH(QString, caption);
    QFETCH(QColor, textColour);

    Form1 form;
    auto *control = form.findChild<QWidget *>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    QCOMPARE(control->geometry(), pixels);
    // A label whose row has an empty caption is not compared. Buttons and check boxes get no such
    // exception, so their rows need the full text.
    if (auto *label = qobject_cast<QLabel *>(control); label != nullptr && !caption.isEmpty()) {
        QCOMPARE(label->text(), caption);
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        QCOMPARE(button->text(), caption);
    }
    // The black Window colour in the palette is painted behind a child widget only if it fills its
    // own background, which is why the flag is checked along with the colours.
    if (textColour.isValid()) {
        QCOMPARE(control->palette().color(QPalette::WindowText), textColour);
        QCOMPARE(control->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(control->autoFillBackground());
    }
}

void Form1Test::windowFitsTheWorkArea_data() {
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("size");
    // The design's 259 x 633 where it fits with room for a frame; else scaled
    // down to the narrower of the two limits, its proportions kept.
    QTest::newRow("fits") << QSize(1024, 1400) << QSize(259, 633);
    // The smallest area that leaves the design at full size: 275 - 259 keeps 16 pixels of width
    // free, and 673 - 633 keeps 40 of height.
    QTest::newRow("just fits") << QSize(275, 673) << QSize(259, 633);
    // Height decides: 356 - 40 = 316, a scale of 316 / 633 = 0.499, and 259 times that is 129.3,
    // so 129 wide.
    QTest::newRow("too low") << QSize(1920, 356) << QSize(129, 316);
    // Width decides: 145 - 16 = 129, a scale of 129 / 259 = 0.498, and 633 times that is 315.3, so
    // 315 high.
    QTest::newRow("too narrow") << QSize(145, 1400) << QSize(129, 315);
}

// Compares a fitted form with a second one left at design size, so the expected values come from
// the real controls and not from another table.
void Form1Test::windowFitsTheWorkArea() {
    QFETCH(QSize, available);
    QFETCH(QSize, size);
    Form1 design;
    Form1 form;
    form.FitInto(QRect(QPoint(), available));
    QCOMPARE(form.size(), size);
    // Every control and picture, and every font, scaled with the window.
    const double scale = size.height() / 633.0;
    // Allows one pixel for rounding. The scale is worked out from the already rounded height, so
    // it can differ slightly from the one the form used: 315 / 633 is 0.4976 where 129 / 259 is
    // 0.4981.
    const auto near = [](int a, double b) { return std::abs(a - b) <= 1; };
    // Direct children only, which leaves out widgets that Qt creates inside the controls. The
    // match is by object name, so a control added to the form needs a unique name.
    for (const QWidget *child :
         design.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto *scaled = form.findChild<QWidget *>(child->objectName());
        QVERIFY2(scaled != nullptr, qPrintable(child->objectName()));
        const QRect was = child->geometry();
        const QRect is = scaled->geometry();
        QVERIFY2(near(is.x(), was.x() * scale) && near(is.y(), was.y() * scale) &&
                     near(is.width(), was.width() * scale) &&
                     near(is.height(), was.height() * scale),
                 qPrintable(child->objectName()));
        // Fonts must be set in points. pointSizeF() gives -1 for a font set in pixels, and this
        // comparison would then fail on the scaled rows.
        QVERIFY2(std::abs(scaled->font().pointSizeF() - child->font().pointSizeF() * scale) < 0.01,
                 qPrintable(child->objectName()));
    }
    // The banner is the design's, scaled: like it, pixel by pixel, but for smoothing.
    const QRect banner = design.findChild<QWidget *>(QStringLiteral("Banner"))->geometry();
    const QRect fitted = form.findChild<QWidget *>(QStringLiteral("Banner"))->geometry();
    // The aspect ratio is ignored because width and height are rounded separately. The result must
    // have exactly the fitted size, as the loop below reads both images at the same coordinates.
    const QImage expected = design.grab(banner).toImage().scaled(
        fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage shown = form.grab(fitted).toImage();
    double difference = 0;
    for (int y = 0; y < fitted.height(); ++y) {
        for (int x = 0; x < fitted.width(); ++x) {
            difference += std::abs(qGray(expected.pixel(x, y)) - qGray(shown.pixel(x, y)));
        }
    }
    // The mean grey difference per pixel, on a scale of 0 to 255. A limit of 12 is under 5
    // percent: enough for different smoothing, too little for a banner that is blank or cut off.
    const double mean = difference / (fitted.width() * fitted.height());
    QVERIFY2(mean < 12, qPrintable(QString::number(mean)));
}

void Form1Test::listsMakeTheirPopupsWhenOpened() {
    // As the program starts: made, fitted to a screen it fits, loaded. A list
    // that makes its popup list before it is opened costs every start.
    test::TestFolder game;
    game.AddGameExecutable();
    Form1 form(game.Path());
    form.FitInto(QRect(0, 0, 1920, 1080));
    form.Form1_Load();
    const QList<QComboBox *> lists = form.findChildren<QComboBox *>();
    QCOMPARE(lists.size(), 10);
    // QComboBox makes its popup view on first need, and calling view() would itself create it. The
    // test therefore searches the children for a QListView, which leaves the list as it was.
    for (const QComboBox *list : lists) {
        QVERIFY2(list->findChildren<QListView *>().isEmpty(), qPrintable(list->objectName()));
        QCOMPARE(list->font(), form.font());
    }
    // Opened, a list shows the commands in the window's font.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QComboBox *opened = lists.front();
    opened->showPopup();
    QCOMPARE(opened->view()->model()->rowCount(), opened->count());
    QCOMPARE(opened->view()->font(), form.font());
    opened->hidePopup();
    // Opening the first list must not have made a popup for the last one.
    QVERIFY(lists.back()->findChildren<QListView *>().isEmpty());
}

// Equal minimum and maximum sizes keep the user from resizing the window. The pixels are read from
// grab(), which renders the form without showing it.
void Form1Test::windowIsFixedAndBlack() {
    Form1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Varnholt"));
    QCOMPARE(form.size(), QSize(259, 633));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    // value(0) gives an invalid size when the icon is empty, so the comparison fails where
    // indexing an empty list would crash.
    QCOMPARE(form.windowIcon().availableSizes().value(0), QSize(32, 32));

    const QImage shot = form.grab().toImage();
    QCOMPARE(shot.pixelColor(257, 10), QColor(Qt::black)); // right of the 256-pixel banner
    QCOMPARE(shot.pixelColor(5, 140), QColor(Qt::black));
    QVERIFY(shot.pixelColor(100, 40) != QColor(Qt::black)); // the banner itself

    const QFont heading = Control<QLabel>(form, "Label14")->font();
    QVERIFY(heading.bold());
    QCOMPARE(heading.pointSizeF(), 18.0);
    // The mask drops the vertical part of the alignment, which may be anything.
    QCOMPARE(Control<QLabel>(form, "Label14")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(Control<QLabel>(form, "Label12")->font().pointSizeF(), 9.75);
}

// OK, two check boxes, ten lists and Exit make 14 stops, so the fourteenth Tab must come back to
// OK. Each key goes to the widget that has the focus at that moment, and the lists are visited
// from the last to the first.
void Form1Test::focusOrder() {
    test::TestFolder game;
    const auto form = OpenForm(game);
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int step = 0; step < 14; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, QStringList({"Command1", "Check1", "Check2", "Combo(10)", "Combo(9)",
                                   "Combo(8)", "Combo(7)", "Combo(6)", "Combo(5)", "Combo(4)",
                                   "Combo(3)", "Combo(2)", "Combo(1)", "Command2", "Command1"}));
}

// Label numbers run one ahead of the slots, since Label1 is not a digit: Label2 belongs to
// Combo(1) and Label11 to Combo(10).
void Form1Test::listsAreTiedToTheirKeys() {
    Form1 form;
    for (int slot = 1; slot <= 10; ++slot) {
        QComboBox *combo = Combo(form, slot);
        auto *digit = Control<QLabel>(form, qPrintable(QStringLiteral("Label%1").arg(slot + 1)));
        QCOMPARE(digit->buddy(), combo);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(combo);
        QVERIFY(accessible != nullptr);
        // Slot 10 stands for the 0 key, as 10 % 10 = 0. The name has to be set on the list itself,
        // because the buddy label alone would offer only its caption, such as "1.".
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Key %1").arg(slot % 10));
        const auto labelledBy = accessible->relations(QAccessible::Label);
        QVERIFY(!labelledBy.isEmpty());
        QCOMPARE(labelledBy.first().first->object(), digit);
    }
}

// With no menu in the folder, the lists are filled from the shorter catalogue of 21 entries and
// nothing is chosen. An index of -1 with empty text is how a slot without a command looks.
void Form1Test::startWithoutMenu() {
    test::TestFolder game;
    Form1 form(game.Path());
    form.Form1_Load();
    for (int slot = 1; slot <= 10; ++slot) {
        QCOMPARE(Combo(form, slot)->count(), 21);
        QCOMPARE(Combo(form, slot)->currentIndex(), -1);
        QCOMPARE(Combo(form, slot)->currentText(), QString());
        QVERIFY(!Combo(form, slot)->isEditable());
    }
    QCOMPARE(Combo(form, 1)->itemText(16), QStringLiteral("Ojective complete"));
    QVERIFY(!Control<QCheckBox>(form, "Check2")->isChecked());
    QVERIFY(Control<QCheckBox>(form, "Check1")->isChecked());
}

void Form1Test::startRestoresDefaultMenu() {
    test::TestFolder game;
    // The file must be in place before Form1_Load(), which reads it and sets the lists.
    game.WriteFile(kMenu, test::Fixture("default-all-chosen.menu"));
    Form1 form(game.Path());
    form.Form1_Load();
    QVERIFY(!Control<QCheckBox>(form, "Check2")->isChecked());
    QCOMPARE(Combo(form, 1)->currentText(), QStringLiteral("Advance!"));
    QCOMPARE(Combo(form, 2)->currentText(), QStringLiteral("Ojective complete"));
    QCOMPARE(Combo(form, 10)->currentText(), QStringLiteral("Fire in the hole!"));
}

// Loading this menu must tick Check2 and fill the lists with the 64-entry catalogue before it sets
// the choices: positions such as 51 and 63 do not exist among the 21 default entries.
void Form1Test::startRestoresVoiceManagerMenu() {
    test::TestFolder game;
    game.WriteFile(kMenu, test::Fixture("voice-manager-panel.menu"));
    Form1 form(game.Path());
    form.Form1_Load();
    QVERIFY(Control<QCheckBox>(form, "Check2")->isChecked());
    // okSavesWhatIsChosen() produces this same fixture with Check1 switched off, yet the box
    // starts ticked here.
    QVERIFY(Control<QCheckBox>(form, "Check1")->isChecked()); // never restored
    // Zero-based positions for slots 1 to 10, with -1 for an empty slot. They are the positions of
    // okSavesWhatIsChosen() less one, so the two tests cover reading and writing the same menu.
    const int expected[] = {0, -1, 13, -1, 51, 63, -1, 21, -1, 14};
    for (int slot = 1; slot <= 10; ++slot) {
        QCOMPARE(Combo(form, slot)->count(), 64);
        QCOMPARE(Combo(form, slot)->currentIndex(), expected[slot - 1]);
    }
    QCOMPARE(Combo(form, 3)->currentText(), QStringLiteral("Getting on my nerves"));
}

void Form1Test::switchingCatalogueRefillsAndForgets() {
    test::TestFolder game;
    Form1 form(game.Path());
    form.Form1_Load();
    const QStringList defaults = Entries(Combo(form, 1));
    // Position 5, like the 2 chosen further down, exists in both catalogues. A choice carried over
    // by index would therefore show up as something other than -1.
    Combo(form, 4)->setCurrentIndex(5);

    auto *check2 = Control<QCheckBox>(form, "Check2");
    // click() acts as the user does and emits clicked(), which setChecked() would not.
    check2->click();
    QCOMPARE(Combo(form, 4)->count(), 64);
    QCOMPARE(Combo(form, 4)->itemText(0), QStringLiteral("1,2,3 Go!"));
    QCOMPARE(Combo(form, 4)->currentIndex(), -1);
    Combo(form, 7)->setCurrentIndex(2);

    check2->click();
    for (int slot = 1; slot <= 10; ++slot) {
        QCOMPARE(Entries(Combo(form, slot)), defaults);
        QCOMPARE(Combo(form, slot)->currentIndex(), -1);
    }
}

void Form1Test::loadProblemShownOnceWithTheWindowOnScreen() {
    test::TestFolder game;
    // A menu that is there but that no one can read, root included: reading a
    // process's own memory from address 0 fails with an input/output error.
    fs::create_directories(game.Path() / kMenu.parent_path());
    // The target counts as a regular file, unlike the folder and fifos that
    // noLoadProblemWithoutAMenuFile() expects to be passed over in silence, so the failure comes
    // from the read itself.
    fs::create_symlink("/proc/self/mem", game.Path() / kMenu);
    Form1 form(game.Path());
    form.Form1_Load();
    {
        // Form1_Load() has already met the error here, but it must hold the report back until
        // there is a window to show it over. The inner scope ends this catcher before the next one
        // starts.
        test::MessageBoxCatcher early;
        QVERIFY(!early.Wait(300).has_value());
    }

    // Made before show(), so that it is already waiting when the box opens.
    test::MessageBoxCatcher catcher;
    form.show();
    const auto box = catcher.Wait();
    QVERIFY(box.has_value());
    QCOMPARE(*box, Catcher::Message("Could not read base/mp/ui/ingame_radio.menu: Input/output "
                                    "error.\nThe lists start without choices.",
                                    QMessageBox::Warning));
    QVERIFY(catcher.OwnerWasOnScreen());
    for (int slot = 1; slot <= 10; ++slot) {
        QCOMPARE(Combo(form, slot)->count(), 21);
        QCOMPARE(Combo(form, slot)->currentIndex(), -1);
    }

    // Told once: not again later, nor when the window is shown again.
    test::MessageBoxCatcher again;
    QVERIFY(!again.Wait(300).has_value());
    // Showing the form again repeats its show event, so a report tied to that event has to be
    // dropped once it has been given.
    form.hide();
    form.show();
    QVERIFY(!again.Wait(300).has_value());
}

void Form1Test::noLoadProblemWithoutAMenuFile_data() {
    QTest::addColumn<QString>("inPlaceOfTheMenu");
    // The empty value matches none of the branches in the test, so only the parent folders are
    // made.
    QTest::newRow("nothing") << QString();
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("link to a fifo") << QStringLiteral("link to a fifo");
}

// Anything but a regular file in the menu's place counts as no menu at all. Opening a fifo for
// reading normally blocks until someone writes to it, and nobody does here, so a plain open during
// the load would hang the test.
void Form1Test::noLoadProblemWithoutAMenuFile() {
    QFETCH(QString, inPlaceOfTheMenu);
    test::TestFolder game;
    const fs::path menu = game.Path() / kMenu;
    fs::create_directories(menu.parent_path());
    if (inPlaceOfTheMenu == QStringLiteral("folder")) {
        fs::create_directory(menu);
    } else if (inPlaceOfTheMenu == QStringLiteral("fifo")) {
        QCOMPARE(mkfifo(menu.c_str(), 0600), 0);
    } else if (inPlaceOfTheMenu == QStringLiteral("link to a fifo")) {
        QCOMPARE(mkfifo((game.Path() / "fifo").c_str(), 0600), 0);
        // Looking at the link alone would not reveal the fifo; the type that matters is that of
        // the target.
        fs::create_symlink(game.Path() / "fifo", menu);
    }
    test::MessageBoxCatcher catcher;
    const auto form = OpenForm(game);
    QVERIFY(!catcher.Wait(300).has_value());
    QCOMPARE(Combo(*form, 1)->count(), 21);
}

void Form1Test::okSavesWhatIsChosen() {
    test::TestFolder game;
    // OK saves only in a folder that holds the game executable; okOutsideTheGameFolder() shows the
    // refusal without it.
    game.AddGameExecutable();
    const auto form = OpenForm(game);
    // Check2 has to come before the choices, because switching the catalogue refills the lists and
    // clears what was chosen.
    Control<QCheckBox>(*form, "Check2")->click();
    Control<QCheckBox>(*form, "Check1")->click();
    // One-based positions with 0 for an empty slot, turned into list indexes by the - 1 below: 52
    // becomes index 51 and 0 becomes -1, which clears the list.
    const int positions[] = {1, 0, 14, 0, 52, 64, 0, 22, 0, 15};
    for (int slot = 1; slot <= 10; ++slot) {
        Combo(*form, slot)->setCurrentIndex(positions[slot - 1] - 1);
    }

    // The second round saves over the file of the first. The bytes must come out the same, so
    // nothing may be appended or left over from the earlier save.
    for (int save = 0; save < 2; ++save) {
        test::MessageBoxCatcher catcher;
        Control<QPushButton>(*form, "Command1")->click();
        const auto box = catcher.Wait();
        QVERIFY(box.has_value());
        QCOMPARE(*box, Catcher::Message("Radio Menu is now changed"));
        QCOMPARE(test::FirstDifference(test::Fixture("voice-manager-panel.menu"),
                                       test::ReadBytes(game.Path() / kMenu)),
                 std::string());
    }
    QVERIFY(form->isVisible());
    // Saving must leave the window open with its choices intact: slot 3 was given 14, which is
    // index 13.
    QCOMPARE(Combo(*form, 3)->currentIndex(), 13);
}

void Form1Test::okRightAfterStartWritesTheDefaultMenu() {
    test::TestFolder game;
    game.AddGameExecutable();
    const auto form = OpenForm(game);
    test::MessageBoxCatcher catcher;
    // OpenForm() leaves the focus on OK, so Return presses it without a click. No list has been
    // touched, and what is written must equal the default fixture byte for byte.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(catcher.Wait().has_value());
    QCOMPARE(test::ReadBytes(game.Path() / kMenu), test::Fixture("default.menu"));
}

void Form1Test::okOutsideTheGameFolder() {
    test::TestFolder notGame;
    const auto form = OpenForm(notGame);
    test::MessageBoxCatcher catcher;
    Control<QPushButton>(*form, "Command1")->click();
    const auto box = catcher.Wait();
    QVERIFY(box.has_value());
    QCOMPARE(*box, Catcher::Message("Error! Place this program in SoFII folder"));
    // The refusal must come before anything is written: not even the folders on the way to the
    // menu may be left behind.
    QCOMPARE(notGame.Listing(), std::string());
    QVERIFY(form->isVisible());
}

void Form1Test::okWhenTheSaveFails() {
    test::TestFolder game;
    game.AddGameExecutable();
    // A plain file named base stops the folders of the menu path from being created. Unlike taking
    // away write permission, this also makes the save fail when the tests run as root.
    game.WriteFile("base", "in the way");
    const auto form = OpenForm(game);
    test::MessageBoxCatcher catcher;
    Control<QPushButton>(*form, "Command1")->click();
    const auto box = catcher.Wait();
    QVERIFY(box.has_value());
    QCOMPARE(box->caption, QStringLiteral("Varnholt"));
    // Only the start of the message is compared, which leaves the wording of the reason open.
    QVERIFY2(box->text.startsWith(QStringLiteral("Could not save base/mp/ui/ingame_radio.menu")),
             qPrintable(box->text));
    QCOMPARE(box->icon, QMessageBox::Warning);
    QVERIFY(form->isVisible());
}

void Form1Test::keyboardShortcuts() {
    test::TestFolder game;
    const auto form = OpenForm(game);
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(*form, "Command1"));

    auto *check1 = Control<QCheckBox>(*form, "Check1");
    // The key goes to the form, not to the box, so the shortcut has to do the work. Qt presses the
    // button with a short delay, hence the polling; the second Alt+M must wait until the first has
    // taken effect.
    QTest::keyClick(form.get(), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(!check1->isChecked());
    QTest::keyClick(form.get(), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(check1->isChecked());

    // A QDialog closes on Escape by default, so the form has to suppress that. The short wait lets
    // a close that is still queued show itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(50);
    QVERIFY(form->isVisible());

    // Enter on a closed list presses OK, the default button.
    Combo(*form, 5)->setFocus();
    test::MessageBoxCatcher catcher;
    // The closed list does not use the key, so it passes to the dialog, which presses its default
    // button. This folder has no game executable, so the refusal is the proof that OK was pressed.
    QTest::keyClick(Combo(*form, 5), Qt::Key_Return);
    const auto box = catcher.Wait();
    QVERIFY(box.has_value());
    QCOMPARE(*box, Catcher::Message("Error! Place this program in SoFII folder"));
}

void Form1Test::exitSaysWhereToGoAndCloses() {
    test::TestFolder game;
    const auto form = OpenForm(game);
    // Connected before the key is sent, or the signal could be missed. The count is polled below
    // because the dialog may finish only after the catcher has returned.
    QSignalSpy finished(form.get(), &QDialog::finished);
    test::MessageBoxCatcher catcher;
    QTest::keyClick(form.get(), Qt::Key_X, Qt::AltModifier);
    const auto box = catcher.Wait();
    QVERIFY(box.has_value());
    QCOMPARE(*box,
             Catcher::Message("Visit varnholt.example/forums", QMessageBox::Information, "Exit"));
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(!form->isVisible());
}

void Form1Test::closeBoxEndsWithoutAMessage() {
    test::TestFolder game;
    const auto form = OpenForm(game);
    QSignalSpy finished(form.get(), &QDialog::finished);
    test::MessageBoxCatcher catcher;
    // close() sends the same close event as the box in the title bar. The dialog finishes within
    // the call, so the count is compared at once, and the message that Exit shows must not appear.
    QVERIFY(form->close());
    QCOMPARE(finished.count(), 1);
    QVERIFY(!catcher.Wait(300).has_value());
}

} // namespace varnholt

// Supplies main() with a QApplication, which widgets need. Since the Q_OBJECT class is defined in
// a .cpp, its moc output has to be included after it, or the meta-object code would be missing at
// link time.
QTEST_MAIN(varnholt::Form1Test)
#include "Form1Test.moc"
