/*
 * Builds and runs a folder dialog whose listings are read by ChooserSubfolders objects and arrive
 * through their Changed signal, so the window shows a folder first and fills it afterwards.
 * SetDirectory is the one way into a folder: it resets the list, the field and the timer, then
 * starts a listing that ShowListing turns into rows. Rows of the model and entries of m_shown
 * share their indexes, and each lookup of a selected folder relies on that. Typing takes a second
 * route, from Complete to a listing of its own and on to ShowCompletions. Enter and the Choose
 * button end in m_chosen, which the caller reads once the dialog is accepted.
 */
#include "GameFolderChooserDialog.h"

#include "GameSearch.h"
#include "HoldsGameWithin.h"
#include "MiddleElidedLabel.h"
#include "ShownPlace.h"
#include "TypedFolder.h"
#include "Waits.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCollator>
#include <QCompleter>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace varnholt {

namespace {

// These follow the order of the header labels set in the constructor and of the items ShowListing
// appends to a row; a change to one needs the others changed too.
constexpr int kNameColumn = 0;
constexpr int kDateColumn = 1;
// The side bar's share of the screen at most: a longer place is elided.
constexpr int kSidebarScreenShare = 3;

// A time whose short form is about the widest: two-digit month, day and hour.
QString WidestDate() {
    return QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)),
                                      QLocale::ShortFormat);
}

// What an item view adds to a text: the focus frame's margins on both sides, and a
// character to spare.
int TextPadding(const QWidget *view) {
    // With a focus margin of 2 and an M that is 10 wide, this gives 2 * (2 + 1) + 10 = 16 pixels.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return 2 * margin + view->fontMetrics().horizontalAdvance(QLatin1Char('M'));
}

// By the path alone: nothing here may wait on a folder.
QIcon PlaceIcon(const QStyle *style, const QString &folder) {
    const QString path = QDir::cleanPath(folder);
    // A path equal to its own root is a whole drive or file system, such as "/". This is tested
    // before the home folder, so a home folder at the root gets the drive icon.
    if (PathOfText(path) == PathOfText(path).root_path()) {
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    }
    // Both sides are cleaned, so a trailing slash or a doubled separator does not hide a match:
    // "/home/player/" counts as "/home/player".
    if (path == QDir::cleanPath(QDir::homePath())) {
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    }
    return style->standardIcon(QStyle::SP_DirIcon);
}

QString NativeText(const std::filesystem::path &path) {
    return QDir::toNativeSeparators(TextOfPath(path));
}

} // namespace

// The order of the steps matters. The header labels are set before SetUpFolders measures the
// header, the model is attached before ConnectControls asks for the selection model, and
// FitToScreen comes last because it measures the finished layout. No folder is shown yet:
// m_directory stays empty until SetDirectory is called, and that call also starts the timer
// configured here.
GameFolderChooserDialog::GameFolderChooserDialog(QWidget *parent, const QString &title,
                                                 const QStringList &places)
    : QDialog(parent)
    , m_places(places)
    , m_model(new QStandardItemModel(0, 2, this))
    , m_completions(new QStringListModel(this))
    , m_completer(new QCompleter(m_completions, this))
    , m_answerTimer(new QTimer(this))
    , m_sidebar(new QListWidget(this))
    , m_folders(new QTreeView(this))
    , m_name(new QLineEdit(this))
    , m_lookIn(new MiddleElidedLabel(this))
    , m_state(new QLabel(this)) {
    setObjectName(QStringLiteral("GameFolderChooser"));
    setWindowTitle(title);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date Modified")});

    SetUpPlaces();
    SetUpFolders();
    SetUpLabels();
    QToolButton *const up = MakeUpButton();
    QLabel *const nameLabel = SetUpNameField();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // AcceptRole makes the button box emit accepted, which ConnectControls ties to accept(). The
    // button therefore chooses straight away, without the look for the game that Enter makes.
    buttons->addButton(QStringLiteral("&Choose"), QDialogButtonBox::AcceptRole);

    LayOut(up, nameLabel, buttons);
    OrderTabs(up, buttons);
    ConnectControls(up, buttons);
    m_answerTimer->setSingleShot(true);
    m_answerTimer->setInterval(kListingAnswer);
    AddShortcuts();

    FitToScreen();
    m_name->setFocus();
}

void GameFolderChooserDialog::SetUpPlaces() {
    m_sidebar->setObjectName(QStringLiteral("Places"));
    m_sidebar->setAccessibleName(QStringLiteral("Places"));
    m_sidebar->setTextElideMode(Qt::ElideMiddle);
    // Items are added in the order of m_places, so a row of the side bar is also an index into
    // m_places; OpenPlace and FitToScreen count on it. Passing m_sidebar as parent both adds the
    // item and gives the list its ownership.
    for (const QString &place : m_places) {
        auto *item = new QListWidgetItem(PlaceIcon(style(), place), ShownPlace(place), m_sidebar);
        item->setToolTip(QDir::toNativeSeparators(place));
        // Read out in full: "~" is no name for a screen reader.
        item->setData(Qt::AccessibleTextRole, QDir::toNativeSeparators(place));
    }
}

void GameFolderChooserDialog::SetUpFolders() {
    m_folders->setObjectName(QStringLiteral("Folders"));
    m_folders->setAccessibleName(QStringLiteral("Folders"));
    m_folders->setModel(m_model);
    // With no decoration and no expanding, the tree view serves as a flat list with columns.
    m_folders->setRootIsDecorated(false);
    m_folders->setItemsExpandable(false);
    m_folders->setUniformRowHeights(true);
    m_folders->setAllColumnsShowFocus(true);
    // Items of a QStandardItemModel are editable by default, and a double click would open an
    // editor on the name instead of only entering the folder.
    m_folders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FitColumns();
}

void GameFolderChooserDialog::SetUpLabels() {
    m_lookIn->setObjectName(QStringLiteral("LookIn"));
    m_state->setObjectName(QStringLiteral("ListingState"));
    // The text includes a folder's path, which may hold characters that look like markup; plain
    // text shows them as they are.
    m_state->setTextFormat(Qt::PlainText);
    m_state->setWordWrap(true);
    m_state->hide();
}

QToolButton *GameFolderChooserDialog::MakeUpButton() {
    auto *up = new QToolButton(this);
    up->setObjectName(QStringLiteral("ParentFolder"));
    up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip(QStringLiteral("Parent folder (Alt+Up)"));
    up->setAccessibleName(QStringLiteral("Parent folder"));
    return up;
}

QLabel *GameFolderChooserDialog::SetUpNameField() {
    m_name->setObjectName(QStringLiteral("FolderName"));
    m_name->setAccessibleName(QStringLiteral("Folder"));
    // Names that differ only in case can be different folders, so typing "so" does not offer
    // "SoF".
    m_completer->setCaseSensitivity(Qt::CaseSensitive);
    m_name->setCompleter(m_completer);
    // Before the completer's own filter, which would take Enter with no completion picked.
    m_completer->popup()->installEventFilter(this);
    auto *nameLabel = new QLabel(QStringLiteral("&Folder:"), this);
    nameLabel->setBuddy(m_name);
    return nameLabel;
}

void GameFolderChooserDialog::LayOut(QToolButton *up, QLabel *nameLabel,
                                     QDialogButtonBox *buttons) {
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_lookIn, 0, 0, 1, 2);
    grid->addWidget(up, 0, 2);
    grid->addWidget(m_sidebar, 1, 0);
    grid->addWidget(m_folders, 1, 1, 1, 2);
    grid->addWidget(m_state, 2, 1, 1, 2);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    grid->addLayout(nameRow, 3, 0, 1, 3);
    grid->addWidget(buttons, 4, 0, 1, 3);
    // Column 1 and row 1 meet at the folder list, so extra room goes there while the side bar
    // keeps its width and the other rows their height.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
}

void GameFolderChooserDialog::OrderTabs(QToolButton *up, QDialogButtonBox *buttons) {
    // Tab goes as the eye does: along each row, row after row.
    QWidget *previous = m_name;
    setTabOrder(up, m_sidebar);
    setTabOrder(m_sidebar, m_folders);
    setTabOrder(m_folders, m_name);
    // The buttons are taken in the order the box laid them out, which depends on the platform's
    // style. Spacers in that layout have no widget, and the cast skips them.
    for (int i = 0; i < buttons->layout()->count(); ++i) {
        if (auto *button = qobject_cast<QPushButton *>(buttons->layout()->itemAt(i)->widget())) {
            // Enter is the dialog's own (it opens a folder or chooses), unless
            // a button has the focus.
            button->setAutoDefault(true);
            setTabOrder(previous, button);
            previous = button;
        }
    }
}

void GameFolderChooserDialog::ConnectControls(QToolButton *up, QDialogButtonBox *buttons) {
    // A place opens when clicked or on Enter, not when Tab merely enters the
    // side bar, which would wipe what was typed.
    connect(m_sidebar, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { OpenPlace(m_sidebar->row(item)); });
    // A double click enters the folder whether or not it holds the game, unlike Enter. The joined
    // path is a value of its own, so it outlives the clearing of m_shown in SetDirectory.
    connect(m_folders, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        SetDirectory(m_directory / m_shown.at(static_cast<std::size_t>(index.row())).name);
    });
    // The field names a folder the player selects, not the one Tab lands on.
    connect(m_folders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GameFolderChooserDialog::SelectionChanged);
    // textEdited comes from the player's edits and not from setText, so a name put in by
    // SelectionChanged or restored by ShowListing starts no listing for completions.
    connect(m_name, &QLineEdit::textEdited, this, &GameFolderChooserDialog::Complete);
    connect(up, &QToolButton::clicked, this, &GameFolderChooserDialog::GoUp);
    connect(m_answerTimer, &QTimer::timeout, this, &GameFolderChooserDialog::ShowNotAnswering);
    connect(buttons, &QDialogButtonBox::accepted, this, &GameFolderChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GameFolderChooserDialog::reject);
}

void GameFolderChooserDialog::AddShortcuts() {
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this, this, &GameFolderChooserDialog::GoUp);
    for (QWidget *list : {static_cast<QWidget *>(m_folders), static_cast<QWidget *>(m_sidebar)}) {
        // Bound to each list alone, so that Backspace in the folder field still deletes a
        // character.
        new QShortcut(QKeySequence(Qt::Key_Backspace), list, this, &GameFolderChooserDialog::GoUp,
                      Qt::WidgetShortcut);
    }
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this, this, [this] {
        m_name->setFocus(Qt::ShortcutFocusReason);
        m_name->selectAll();
    });
}

void GameFolderChooserDialog::FitColumns() {
    QHeaderView *header = m_folders->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kDateColumn, QHeaderView::Fixed);
    const int padding = TextPadding(m_folders);
    // The date column is fixed, so it must fit both its heading and the widest date from the
    // start; it does not grow with its contents.
    const int date = std::max(header->sectionSizeHint(kDateColumn),
                              m_folders->fontMetrics().horizontalAdvance(WidestDate()) + padding);
    header->resizeSection(kDateColumn, date);
    // The name column takes the rest, at least a common folder name beside its icon.
    const int name =
        m_folders->iconSize().width() + padding +
        m_folders->fontMetrics().horizontalAdvance(QStringLiteral("Program Files (x86)"));
    // The header's minimum applies to both columns, hence the smaller of the two widths: the
    // larger one would force the narrower column wider than planned.
    header->setMinimumSectionSize(std::min(name, date));
    m_folders->setMinimumWidth(std::max(name, header->sectionSizeHint(kNameColumn)) + date +
                               2 * m_folders->frameWidth() +
                               m_folders->verticalScrollBar()->sizeHint().width());
}

void GameFolderChooserDialog::FitToScreen() {
    // The dialog is not shown yet, so the parent's screen, when there is a parent, decides the
    // limits.
    const QWidget *shownOn = parentWidget() != nullptr ? parentWidget() : this;
    const QSize screen = shownOn->screen()->availableGeometry().size();
    // Wide enough for the longest place and a scroll bar, up to a share of
    // the screen; a longer place is elided in the middle.
    const int sidebar = m_sidebar->sizeHintForColumn(0) + 2 * m_sidebar->frameWidth() +
                        m_sidebar->verticalScrollBar()->sizeHint().width();
    // On a screen 1920 pixels wide the side bar gets at most 1920 / 3 = 640, however long its
    // places are.
    m_sidebar->setFixedWidth(std::min(sidebar, screen.width() / kSidebarScreenShare));
    const int textWidth = m_sidebar->viewport()->width() - m_sidebar->iconSize().width() -
                          TextPadding(m_sidebar) -
                          m_sidebar->verticalScrollBar()->sizeHint().width();
    for (int row = 0; row < m_sidebar->count(); ++row) {
        // Elided from the full text again rather than from the item's present text, so an earlier
        // shortening cannot be shortened further. The tooltip and accessible text set in
        // SetUpPlaces keep the whole path.
        m_sidebar->item(row)->setText(m_sidebar->fontMetrics().elidedText(
            ShownPlace(m_places.at(row)), Qt::ElideMiddle, textWidth));
    }
    // Room for a few folders beside the places without scrolling sideways, on the screen.
    const int width =
        std::max(sizeHint().width(), m_sidebar->width() + m_folders->minimumWidth() +
                                         fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
    const int height = std::max(sizeHint().height(), fontMetrics().height() * 24);
    // The screen has the last word: on a small one the dialog gets less than the room worked out
    // above.
    resize(std::min(width, screen.width()), std::min(height, screen.height()));
}

void GameFolderChooserDialog::SetDirectory(const QString &folder) {
    SetDirectory(PathOfText(folder));
}

// Resets what belonged to the folder before, then lists the new one. The list is empty on return,
// and rows come later through ShowListing. m_cameFrom is cleared here, so a caller that wants a
// folder reselected must set it after this call, as GoUp does.
void GameFolderChooserDialog::SetDirectory(const std::filesystem::path &folder) {
    m_cameFrom.clear();
    m_directory = TypedFolder(QString(), std::filesystem::absolute(folder));
    m_shown.clear();
    m_model->removeRows(0, m_model->rowCount());
    const QString shown = NativeText(m_directory);
    m_lookIn->SetFullText(shown);
    m_lookIn->setAccessibleName(QStringLiteral("Current folder: ") + shown);
    // Told on the folders too, where the focus mostly is: a screen reader
    // speaks a change of the focused control, not of a label beside it.
    m_folders->setAccessibleName(QStringLiteral("Folders in ") + shown);
    m_folders->setAccessibleDescription(QString());
    m_name->clear();
    m_state->hide();
    // Deleting the old listing also drops its connection, so a late answer for the folder just
    // left cannot fill the list of the new one.
    delete m_listing;
    m_listing = new ChooserSubfolders(m_directory, this);
    connect(m_listing, &ChooserSubfolders::Changed, this, &GameFolderChooserDialog::ShowListing);
    // Starting a running timer begins its interval anew, so time spent waiting for the previous
    // folder does not count against this one.
    m_answerTimer->start();
}

// Rebuilds the rows from what the listing holds so far, keeping the current folder and the typed
// text. The current name must be read before m_shown is replaced, since the row refers to the old
// order. With no current row, the folder that GoUp left is made current instead.
void GameFolderChooserDialog::ShowListing() {
    std::optional<std::filesystem::path> current;
    if (const QModelIndex index = m_folders->currentIndex(); index.isValid()) {
        current = m_shown.at(static_cast<std::size_t>(index.row())).name;
    } else if (!m_cameFrom.empty()) {
        current = m_cameFrom;
    }
    const QString typed = m_name->text();
    m_shown = m_listing->Folders();
    QCollator collator;
    // Digits compare as numbers, so "disk 2" comes before "disk 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(m_shown.begin(), m_shown.end(), [&collator](const auto &one, const auto &other) {
        return collator.compare(TextOfPath(one.name), TextOfPath(other.name)) < 0;
    });
    // Without this, rebuilding the rows would run SelectionChanged and write a folder's name into
    // the field. After GoUp the field has to stay empty though a row is current.
    const QSignalBlocker quiet(m_folders->selectionModel());
    m_model->removeRows(0, m_model->rowCount());
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const ListedFolder &folder : m_shown) {
        auto *name = new QStandardItem(icon, TextOfPath(folder.name));
        auto *date =
            new QStandardItem(QLocale::system().toString(folder.modified, QLocale::ShortFormat));
        m_model->appendRow({name, date});
        // Matched by name, because folders that arrived since the last call may have moved it to
        // another row.
        if (current && folder.name == *current) {
            m_folders->setCurrentIndex(name->index());
        }
    }
    m_name->setText(typed);
    // Until the listing has ended the timer runs on, even when some folders are already shown.
    if (m_listing->Ended()) {
        m_answerTimer->stop();
        m_state->hide();
        m_folders->setAccessibleDescription(QString());
    }
}

// Runs when the listing has not ended within the timer's interval. The listing itself is left
// going, so its folders still appear later, and ShowListing takes the message away once it ends.
void GameFolderChooserDialog::ShowNotAnswering() {
    m_state->setText(QStringLiteral("%1 does not answer (a network drive asleep or gone?). Its "
                                    "folders are shown as soon as it does.")
                         .arg(NativeText(m_directory)));
    m_state->show();
    // Heard, not only seen: as an alert, and as what the focused folders now say.
    m_folders->setAccessibleDescription(m_state->text());
    QAccessibleEvent alert(m_state, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// Splits the text after its last separator and lists the folder before it. For "Games/So" the cut
// is 5, so the prefix is "Games/"; for "So" it is -1, and the prefix is empty, which stands for
// the folder shown.
void GameFolderChooserDialog::Complete(const QString &typed) {
    qsizetype cut = typed.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = std::max(cut, typed.lastIndexOf(QLatin1Char('\\')));
#endif
    const QString prefix = typed.left(cut + 1);
    const std::filesystem::path folder = TypedFolder(prefix, m_directory);
    // Typing on within one name keeps the listing already made. The prefix alone would not tell:
    // an empty prefix means another folder after SetDirectory, so the folder is compared as well.
    if (m_completionListing && prefix == m_completionPrefix &&
        m_completionListing->Folder() == folder) {
        return;
    }
    m_completionPrefix = prefix;
    // Names from the former folder must not be offered while the new one is being read.
    m_completions->setStringList({});
    delete m_completionListing;
    m_completionListing = new ChooserSubfolders(folder, this);
    connect(m_completionListing, &ChooserSubfolders::Changed, this,
            &GameFolderChooserDialog::ShowCompletions);
}

void GameFolderChooserDialog::ShowCompletions() {
    QStringList completions;
    for (const ListedFolder &folder : m_completionListing->Folders()) {
        // The completer compares against the whole field, so each entry repeats the typed prefix:
        // "Games/" and a folder "SoF" give "Games/SoF/". The slash at the end lets the player go
        // on typing the next name.
        completions.append(m_completionPrefix + TextOfPath(folder.name) + QLatin1Char('/'));
    }
    completions.sort(Qt::CaseInsensitive);
    m_completions->setStringList(completions);
    // The listing arrives after the keystroke that asked for it, so the popup has to be brought up
    // by hand. It stays away if the player has since left or emptied the field.
    if (m_name->hasFocus() && !m_name->text().isEmpty()) {
        m_completer->setCompletionPrefix(m_name->text());
        m_completer->complete();
    }
}

void GameFolderChooserDialog::AddNote(const QString &text) {
    auto *grid = static_cast<QGridLayout *>(layout());
    auto *note = new QLabel(text, this);
    note->setObjectName(QStringLiteral("GoneNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    // rowCount() is 5 after LayOut, which filled rows 0 to 4, so the first note goes into row 5
    // and a further one below it. The span of -1 reaches to the right edge.
    grid->addWidget(note, grid->rowCount(), 0, 1, -1);
}

void GameFolderChooserDialog::OpenPlace(int row) {
    if (row >= 0 && row < m_places.size()) {
        SetDirectory(m_places.at(row));
    }
}

void GameFolderChooserDialog::GoUp() {
    // At a root such as "/" there is nothing above and the call does nothing; the same holds
    // before the first SetDirectory, while m_directory is empty.
    if (m_directory.has_relative_path()) {
        std::filesystem::path left = m_directory.filename();
        SetDirectory(m_directory.parent_path());
        // Selected once listed, so that Enter goes back in.
        m_cameFrom = std::move(left);
    }
}

void GameFolderChooserDialog::SelectionChanged() {
    const QModelIndex current = m_folders->currentIndex();
    // A row can be current without being selected, for instance after Ctrl and a click deselect
    // it; the field then keeps its text.
    if (current.isValid() && m_folders->selectionModel()->isSelected(current)) {
        m_name->setText(TextOfPath(m_shown.at(static_cast<std::size_t>(current.row())).name));
    }
}

std::optional<std::filesystem::path> GameFolderChooserDialog::SelectedFolder() const {
    const QModelIndex current = m_folders->currentIndex();
    if (!current.isValid()) {
        return std::nullopt;
    }
    const std::filesystem::path &name = m_shown.at(static_cast<std::size_t>(current.row())).name;
    // The field names it, or the focus is on it with nothing typed.
    const QString typed = m_name->text();
    // With "sof2" current, the field "sof2" gives that folder and "so" gives nothing, as the
    // player is typing something else. An empty field counts only with the focus in the list:
    // after GoUp, Enter there reopens the folder just left, while Choose with the focus elsewhere
    // takes the folder shown.
    if (typed != TextOfPath(name) && !(typed.isEmpty() && m_folders->hasFocus())) {
        return std::nullopt;
    }
    return m_directory / name;
}

void GameFolderChooserDialog::keyPressEvent(QKeyEvent *event) {
    // Not passed on to QDialog, which would press the default button and so choose a folder where
    // Enter should open one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Enter();
        return;
    }
    QDialog::keyPressEvent(event);
}

// While the completion popup is open, keys reach it first. Enter with no completion picked closes
// it and acts as Enter in the field; returning true keeps the completer from handling the key
// again. With one picked, the completer gets the key.
bool GameFolderChooserDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_completer->popup() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !m_completer->popup()->currentIndex().isValid()) {
            m_completer->popup()->hide();
            Enter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// What Enter does depends on the focus and the selection: in the side bar it opens the current
// place, on a selected folder it chooses or opens it, and otherwise, outside the folder list, it
// accepts what the field says.
void GameFolderChooserDialog::Enter() {
    if (focusWidget() == m_sidebar) {
        OpenPlace(m_sidebar->currentRow());
        return;
    }
    if (const std::optional<std::filesystem::path> selected = SelectedFolder()) {
        // An empty result, meaning no answer within the 400 ms budget, counts as no game. The
        // folder is then opened, and its own listing shows whether it answers.
        if (HoldsGameWithin(*selected, kRootTimeBudget).value_or(false)) {
            m_chosen = *selected;
            QDialog::accept();
        } else {
            SetDirectory(*selected);
        }
        return;
    }
    // In the folders with none of them current, Enter has nothing to open.
    if (!m_folders->hasFocus()) {
        accept();
    }
}

void GameFolderChooserDialog::accept() {
    const std::optional<std::filesystem::path> selected = SelectedFolder();
    // The selected folder is preferred because its path comes straight from the listing, with no
    // detour through the field's text. Otherwise the text is resolved against the folder shown.
    // Whether the game is there is not checked here.
    m_chosen = selected ? *selected : TypedFolder(m_name->text(), m_directory);
    QDialog::accept();
}

} // namespace varnholt
