#include "Form1.h"

#include "ApplicationTitle.h"
#include "Form1Layout.h"
#include "GameFolderTexts.h"
#include "KeyListAccessible.h"
#include "Pictures.h"
#include "ReadRadioMenu.h"
#include "SystemFolderChooser.h"
#include "WindowFit.h"
#include "WriteRadioMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>
#include <QToolTip>

#include <optional>
#include <utility>

namespace varnholt {

namespace layout = form1_layout;

namespace {

// Metric-compatible with Arial, and the nearest face of the same size to MS Sans Serif.
const QString kStandInFace = QStringLiteral("Liberation Sans");

// MS Sans Serif where it exists, else the nearest face of the same size.
const QStringList kDialogFaces{"MS Sans Serif", "Microsoft Sans Serif", kStandInFace};

QString FromAscii(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Colours a control's text and paints its background black, as on the design.
void SetColours(QWidget *widget, const QColor &text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

// Off Windows the design's faces are missing, and a missing face asked for
// first costs a search through the system's fallback fonts at every start
// (about a millisecond). There the stand-in, which the package depends on, the
// portable folder brings and the whole list ends up with anyway, is asked for
// alone: a list of faces also has the system's fallback fonts looked up at the
// first paint (2 % of the work up to it), where a single face has them looked
// up only for a character it lacks.
QStringList FacesToAsk(const QStringList &families) {
#ifndef Q_OS_WIN
    if (families.contains(kStandInFace)) {
        return {kStandInFace};
    }
#endif
    return families;
}

QFont DesignFont(const QStringList &families, qreal points, bool bold) {
    QFont font;
    font.setFamilies(FacesToAsk(families));
    font.setPointSizeF(points);
    font.setBold(bold);
#ifdef Q_OS_WIN
    // Under wine the design's faces are missing and the stand-in is used. Drawn with Windows'
    // hinting it grows wider than the controls made for the design's faces and loses thin strokes;
    // with its own metrics, as on Linux, it fits.
    if (QFontInfo(font).family() == kStandInFace) {
        font.setHintingPreference(QFont::PreferNoHinting);
    }
#endif
    return font;
}

void StyleLabel(QLabel *label, layout::LabelStyle style) {
    switch (style) {
    case layout::LabelStyle::Credit:
        SetColours(label, QColor(255, 0, 0));
        break;
    case layout::LabelStyle::Heading:
        SetColours(label, Qt::white);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        break;
    case layout::LabelStyle::ColumnTitle:
        // No toolkit colour for a title bar's text: the text colour of a
        // highlight, which title bars commonly use, is the nearest.
        SetColours(label, label->palette().color(QPalette::Active, QPalette::HighlightedText));
        break;
    case layout::LabelStyle::KeyDigit:
        SetColours(label, Qt::white);
        break;
    }
}

// The design's font of a label, in points at full size; the window's own for the others.
std::optional<QFont> LabelFont(layout::LabelStyle style, double scale) {
    switch (style) {
    case layout::LabelStyle::Heading:
        return DesignFont({"Arial", kStandInFace}, 18 * scale, true);
    case layout::LabelStyle::ColumnTitle:
        return DesignFont(kDialogFaces, 9.75 * scale, false);
    case layout::LabelStyle::Credit:
    case layout::LabelStyle::KeyDigit:
        break;
    }
    return std::nullopt;
}

} // namespace

Form1::Form1(std::filesystem::path gameFolder, QWidget *parent)
    : QDialog(parent)
    , m_gameFolder(std::move(gameFolder))
    , m_banner(QPixmap::fromImage(pictures::Banner()))
    , m_bannerArea(new QLabel(this))
    , m_image1(new QLabel(this))
    , m_check2(new QCheckBox(QStringLiteral("SoF2 Voice Manager Installed?"), this))
    , m_check1(new QCheckBox(QStringLiteral("&Make Menu Transparent"), this))
    , m_command1(new QPushButton(QStringLiteral("OK"), this))
    , m_command2(new QPushButton(QStringLiteral("E&xit"), this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ApplicationTitle());
    setWindowIcon(QIcon(QPixmap::fromImage(pictures::Icon())));
    setSizeGripEnabled(false);

    // The banner is painted with the window; this stands in for it to screen
    // readers, and lets the tooltip through to the window.
    m_bannerArea->setObjectName(QStringLiteral("Banner"));
    m_bannerArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bannerArea->setAccessibleName(QStringLiteral("Varnholt banner"));

    // Created first, so it lies behind the buttons.
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setPixmap(QPixmap::fromImage(pictures::Logo()));
    // What the picture says, for a screen reader.
    m_image1->setAccessibleName(QStringLiteral("Team Radio, keys 1 to 0"));
    m_image1->setScaledContents(true);

    for (std::size_t i = 0; i < layout::kLabels.size(); ++i) {
        const layout::LabelDesign &design = layout::kLabels[i];
        auto *label = new QLabel(QString::fromLatin1(design.caption), this);
        label->setObjectName(QString::fromLatin1(design.name));
        label->setTextFormat(Qt::PlainText);
        StyleLabel(label, design.style);
        m_labels[i] = label;
    }

    // The lists are made with the window's font: a list told of a new font
    // builds its popup list at once, which the ten of them would do at every
    // start (5 ms of it on one CPU), not when one is first opened.
    setFont(WindowFont());
    for (const KeySlot slot : KeySlot::All()) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("Combo(%1)").arg(slot.Number()));
        combo->setEditable(false);
        // A screen reader names the list after the key it is for.
        QLabel *digit = m_labels[slot.Index() + 1];
        digit->setBuddy(combo);
        NameListAfterItsKey(combo, QStringLiteral("Key %1").arg(slot.KeyDigit()));
        m_combos[slot.Index()] = combo;
    }

    m_check2->setObjectName(QStringLiteral("Check2"));
    SetColours(m_check2, Qt::white);

    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setChecked(true);
    SetColours(m_check1, Qt::white);

    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setDefault(true);

    m_command2->setObjectName(QStringLiteral("Command2"));
    KeepAnsweringWhileSystemChooses(m_command2);

    // Focus runs OK, the two options, the lists from key 0 up to key 1, Exit.
    QList<QWidget *> tabOrder{m_command1, m_check1, m_check2};
    for (auto combo = m_combos.rbegin(); combo != m_combos.rend(); ++combo) {
        tabOrder.append(*combo);
    }
    tabOrder.append(m_command2);
    for (qsizetype i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    m_command1->setFocus();
    LayOut();

    connect(m_check2, &QCheckBox::toggled, this, &Form1::Check2_Click);
    connect(m_command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(m_command2, &QPushButton::clicked, this, &Form1::Command2_Click);
}

void Form1::FitInto(const QRect &available) {
    m_scale = FittingScale(
        QSize(layout::ToPixels(layout::kClientWidth), layout::ToPixels(layout::kClientHeight)),
        available.size());
    LayOut();
}

QRect Form1::Placed(const QRect &designed) const {
    return {qRound(designed.x() * m_scale), qRound(designed.y() * m_scale),
            qRound(designed.width() * m_scale), qRound(designed.height() * m_scale)};
}

QFont Form1::WindowFont() const {
    return DesignFont(kDialogFaces, 8 * m_scale, false);
}

void Form1::LayOut() {
    setProperty(kFittingScaleProperty, m_scale);
    setFont(WindowFont()); // nothing to do when it is the font the window has
    const QRect client = Placed(QRect(0, 0, layout::ToPixels(layout::kClientWidth),
                                      layout::ToPixels(layout::kClientHeight)));
    setFixedSize(client.size());
    m_bannerArea->setGeometry(
        Placed(QRect(QPoint(0, 0), m_banner.deviceIndependentSize().toSize())));
    m_image1->setGeometry(Placed(layout::ToPixels(layout::kImage1)));
    for (std::size_t i = 0; i < layout::kLabels.size(); ++i) {
        m_labels[i]->setGeometry(Placed(layout::ToPixels(layout::kLabels[i].rect)));
        if (const std::optional<QFont> font = LabelFont(layout::kLabels[i].style, m_scale)) {
            m_labels[i]->setFont(*font);
        }
    }
    for (const KeySlot slot : KeySlot::All()) {
        Combo(slot)->setGeometry(Placed(layout::ToPixels(layout::kCombos[slot.Index()])));
    }
    m_check2->setGeometry(Placed(layout::ToPixels(layout::kCheck2)));
    m_check1->setGeometry(Placed(layout::ToPixels(layout::kCheck1)));
    m_command1->setGeometry(Placed(layout::ToPixels(layout::kCommand1)));
    m_command2->setGeometry(Placed(layout::ToPixels(layout::kCommand2)));
}

void Form1::Form1_Load() {
    m_loadProblem = ShowMenuOnDisk();
}

std::optional<QString> Form1::ShowMenuOnDisk() {
    const LoadedMenu loaded = ReadRadioMenu(m_gameFolder);
    const bool voiceManager = loaded.choices.catalogue == CatalogueKind::VoiceManager;
    if (m_check2->isChecked() != voiceManager) {
        m_check2->setChecked(voiceManager); // refills the lists through Check2_Click
    } else {
        FillLists();
    }
    for (const KeySlot slot : KeySlot::All()) {
        Combo(slot)->setCurrentIndex(loaded.choices.PositionAt(slot) - 1);
    }
    m_builtFrom = loaded.file;
    m_builtChoices = ChoicesFromControls();
    if (loaded.problem) {
        return QString::fromStdString(*loaded.problem);
    }
    return std::nullopt;
}

void Form1::NameGameFolder() {
    m_nameGameFolder = true;
    DescribeBanner();
}

void Form1::SetGameFolder(const std::filesystem::path &folder) {
    m_gameFolder = folder;
    DescribeBanner();
}

void Form1::DescribeBanner() {
    m_bannerArea->setAccessibleDescription(
        m_nameGameFolder ? QStringLiteral("Game folder: ") + ShownFolder(m_gameFolder) : QString());
}

void Form1::AskForMissingGameFolder(ChooserHints hints) {
    m_askForGameFolder = std::move(hints);
}

void Form1::Check2_Click() {
    FillLists();
}

void Form1::Command1_Click() {
    std::optional<SaveOutcome> outcome =
        WriteRadioMenu(ChoicesFromControls(), m_gameFolder, m_builtFrom);
    if (outcome->result == SaveOutcome::Result::NotGameFolder && m_askForGameFolder) {
        ChooserHints hints = *m_askForGameFolder;
        if (!m_gameFolder.empty()) {
            hints.gone = m_gameFolder;
        }
        // Cancel saves nothing and says nothing: the next OK asks again.
        const std::optional<std::filesystem::path> chosen = ChooseGameFolder(this, hints);
        if (!chosen || !TakeChosenFolder(*chosen)) {
            return;
        }
        outcome = WriteRadioMenu(ChoicesFromControls(), m_gameFolder, m_builtFrom);
    }
    outcome = AskWhileChanged(std::move(*outcome));
    if (!outcome) {
        return;
    }
    if (outcome->menu) {
        m_builtFrom = *outcome->menu;
    }
    QString message = QString::fromStdString(outcome->message);
    if (outcome->result == SaveOutcome::Result::Saved) {
        emit MenuSaved();
        if (m_nameGameFolder) {
            // Under the confirmation's first line, before any note that follows it.
            const qsizetype lineEnd = message.indexOf(QLatin1Char('\n'));
            message.insert(lineEnd < 0 ? message.size() : lineEnd,
                           QLatin1Char('\n') + ShownFolder(m_gameFolder));
        }
    }
    const bool ownFailure = outcome->result == SaveOutcome::Result::Failed ||
                            outcome->result == SaveOutcome::Result::ChangedWhileSaving;
    ShowMessage(ApplicationTitle(), message,
                ownFailure ? QMessageBox::Warning : QMessageBox::NoIcon);
}

bool Form1::TakeChosenFolder(const std::filesystem::path &folder) {
    const LoadedMenu there = ReadRadioMenu(folder);
    if (!there.file.Exists()) {
        SetGameFolder(folder);
        m_builtFrom = there.file;
        return true;
    }
    if (ChoicesFromControls() != m_builtChoices) {
        switch (AskAboutMenuOnDisk(this, MenuOnDisk::AlreadyThere, folder)) {
        case MenuOnDiskAnswer::Replace:
            SetGameFolder(folder);
            m_builtFrom = there.file;
            return true;
        case MenuOnDiskAnswer::Load:
            break;
        case MenuOnDiskAnswer::Cancel:
            return false;
        }
    }
    SetGameFolder(folder);
    const std::optional<QString> problem = ShowMenuOnDisk();
    ShowMessage(ApplicationTitle(),
                problem.value_or(QStringLiteral("%1 holds a radio menu: the lists now show it.\n"
                                                "Nothing was saved; OK saves the lists there.")
                                     .arg(ShownFolder(folder))),
                problem ? QMessageBox::Warning : QMessageBox::NoIcon);
    return false;
}

std::optional<SaveOutcome> Form1::AskWhileChanged(SaveOutcome outcome) {
    while (outcome.result == SaveOutcome::Result::MenuChanged) {
        const FileState found = outcome.menu.value_or(FileState{});
        const MenuOnDisk situation = !found.Exists()         ? MenuOnDisk::Removed
                                     : !m_builtFrom.Exists() ? MenuOnDisk::Appeared
                                                             : MenuOnDisk::Changed;
        switch (AskAboutMenuOnDisk(this, situation, m_gameFolder)) {
        case MenuOnDiskAnswer::Replace:
            // Replaces what the player was asked about, and nothing newer.
            outcome = WriteRadioMenu(ChoicesFromControls(), m_gameFolder, found);
            break;
        case MenuOnDiskAnswer::Load:
            if (const std::optional<QString> problem = ShowMenuOnDisk()) {
                ShowMessage(ApplicationTitle(), *problem, QMessageBox::Warning);
            } else if (!m_builtFrom.Exists()) {
                // No menu to show: the lists were emptied, and the player hears why.
                ShowMessage(ApplicationTitle(),
                            QStringLiteral("The radio menu in %1 is gone, so the lists are now "
                                           "empty.\nNothing was saved; OK saves the lists there.")
                                .arg(ShownFolder(m_gameFolder)),
                            QMessageBox::NoIcon);
            }
            return std::nullopt;
        case MenuOnDiskAnswer::Cancel:
            return std::nullopt;
        }
    }
    return outcome;
}

void Form1::Command2_Click() {
    ShowMessage(QStringLiteral("Exit"), QStringLiteral("Visit ") + QLatin1String(kForumAddress),
                QMessageBox::Information);
    accept();
}

CatalogueKind Form1::CatalogueInUse() const {
    return m_check2->isChecked() ? CatalogueKind::VoiceManager : CatalogueKind::Default;
}

void Form1::FillLists() {
    const CatalogueKind kind = CatalogueInUse();
    const VoiceCatalogue &catalogue = CatalogueOf(kind);
    QStringList labels;
    for (int position = 1; position <= catalogue.Size(); ++position) {
        labels.append(FromAscii(kind == CatalogueKind::VoiceManager ? VoiceMgrList(position)
                                                                    : DefaultList(position)));
    }
    // One model holds the labels for all ten lists, each of which keeps its
    // own selection: the catalogue is turned into entries once, not ten times.
    auto *entries = new QStringListModel(labels, this);
    for (QComboBox *combo : m_combos) {
        combo->setModel(entries);
        combo->setCurrentIndex(-1);
    }
    delete std::exchange(m_entries, entries);
}

MenuChoices Form1::ChoicesFromControls() const {
    MenuChoices choices;
    choices.catalogue = CatalogueInUse();
    for (const KeySlot slot : KeySlot::All()) {
        choices.positions[slot.Index()] = Combo(slot)->currentIndex() + 1;
    }
    choices.transparent = m_check1->isChecked();
    return choices;
}

void Form1::ShowMessage(const QString &caption, const QString &text, QMessageBox::Icon icon) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
    box.exec();
}

bool Form1::event(QEvent *event) {
    // The banner names the game folder, which leaves the caption and layout as designed.
    if (event->type() == QEvent::ToolTip && m_nameGameFolder) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QRect banner = m_bannerArea->geometry();
        if (banner.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), ShownFolder(m_gameFolder), this, banner);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QDialog::event(event);
}

void Form1::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    // Painted rather than set in the palette, which message boxes would inherit.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(m_bannerArea->geometry(), m_banner);
    if (m_loadProblem) {
        // Painted means on screen: the message stands in front of the window. Taken
        // out here, so it is shown once however often the window is painted.
        QMetaObject::invokeMethod(
            this,
            [this, problem = *std::exchange(m_loadProblem, std::nullopt)] {
                ShowMessage(ApplicationTitle(), problem, QMessageBox::Warning);
            },
            Qt::QueuedConnection);
    }
}

void Form1::keyPressEvent(QKeyEvent *event) {
    // There is no cancel button: Escape neither presses a button nor closes the window.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace varnholt
