#include "GameFolderChooserDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace varnholt {

namespace {

// The toolkit's file system model's columns.
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// A time whose short form is about the widest: two-digit month, day and hour.
QString WidestDate() {
    return QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)),
                                      QLocale::ShortFormat);
}

// What an item view adds to a text: the focus frame's margins on both sides, and a
// character to spare.
int TextPadding(const QWidget *view) {
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return 2 * margin + view->fontMetrics().horizontalAdvance(QLatin1Char('M'));
}

QIcon PlaceIcon(const QStyle *style, const QString &folder) {
    if (QFileInfo(folder).isRoot()) {
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    }
    if (QDir(folder) == QDir::home()) {
        return style->standardIcon(QStyle::SP_DirHomeIcon);
    }
    return style->standardIcon(QStyle::SP_DirIcon);
}

} // namespace

QString ShownPlace(const QString &folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
#ifndef Q_OS_WIN
    const QString home = QDir::cleanPath(QDir::homePath());
    if (home != QLatin1String("/")) {
        if (path == home) {
            return QStringLiteral("~");
        }
        if (path.startsWith(home + QLatin1Char('/'))) {
            return QLatin1Char('~') + path.mid(home.size());
        }
    }
#endif
    return QDir::toNativeSeparators(path);
}

GameFolderChooserDialog::GameFolderChooserDialog(QWidget *parent, const QString &title,
                                                 const QStringList &places)
    : QDialog(parent)
    , m_places(places)
    , m_model(new QFileSystemModel(this))
    , m_sidebar(new QListWidget(this))
    , m_folders(new QTreeView(this))
    , m_name(new QLineEdit(this))
    , m_lookIn(new QLabel(this)) {
    setObjectName(QStringLiteral("GameFolderChooser"));
    setWindowTitle(title);

    m_model->setReadOnly(true);
    m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::Hidden | QDir::NoDotAndDotDot);

    m_sidebar->setObjectName(QStringLiteral("Places"));
    m_sidebar->setAccessibleName(QStringLiteral("Places"));
    for (const QString &place : m_places) {
        auto *item = new QListWidgetItem(PlaceIcon(style(), place), ShownPlace(place), m_sidebar);
        item->setToolTip(QDir::toNativeSeparators(place));
    }
    // Wide enough for the longest place, and for a scroll bar once they outgrow it.
    m_sidebar->setFixedWidth(m_sidebar->sizeHintForColumn(0) + 2 * m_sidebar->frameWidth() +
                             m_sidebar->verticalScrollBar()->sizeHint().width());

    m_folders->setObjectName(QStringLiteral("Folders"));
    m_folders->setAccessibleName(QStringLiteral("Folders"));
    m_folders->setModel(m_model);
    m_folders->setRootIsDecorated(false);
    m_folders->setItemsExpandable(false);
    m_folders->setSortingEnabled(true);
    m_folders->sortByColumn(kNameColumn, Qt::AscendingOrder);
    m_folders->hideColumn(kSizeColumn);
    m_folders->hideColumn(kTypeColumn);
    FitColumns();

    m_lookIn->setObjectName(QStringLiteral("LookIn"));
    m_lookIn->setTextFormat(Qt::PlainText);
    auto *up = new QToolButton(this);
    up->setObjectName(QStringLiteral("ParentFolder"));
    up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    up->setToolTip(QStringLiteral("Parent folder"));
    up->setAccessibleName(QStringLiteral("Parent folder"));

    m_name->setObjectName(QStringLiteral("FolderName"));
    auto *nameLabel = new QLabel(QStringLiteral("&Folder:"), this);
    nameLabel->setBuddy(m_name);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton *choose =
        buttons->addButton(QStringLiteral("&Choose"), QDialogButtonBox::AcceptRole);
    choose->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_lookIn, 0, 0, 1, 2);
    grid->addWidget(up, 0, 2);
    grid->addWidget(m_sidebar, 1, 0);
    grid->addWidget(m_folders, 1, 1, 1, 2);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    grid->addLayout(nameRow, 2, 0, 1, 3);
    grid->addWidget(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    connect(m_sidebar, &QListWidget::currentRowChanged, this, &GameFolderChooserDialog::OpenPlace);
    // Again on a click, after the player has moved away from the place.
    connect(m_sidebar, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { OpenPlace(m_sidebar->row(item)); });
    connect(m_folders, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &index) { SetDirectory(m_model->filePath(index)); });
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &GameFolderChooserDialog::SelectionChanged);
    connect(up, &QToolButton::clicked, this, [this] {
        QDir folder(m_directory);
        if (folder.cdUp()) {
            SetDirectory(folder.absolutePath());
        }
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &GameFolderChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GameFolderChooserDialog::reject);

    // Room for a few folders beside the places without scrolling sideways.
    resize(std::max(sizeHint().width(), m_sidebar->width() + m_folders->minimumWidth() +
                                            fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20),
           std::max(sizeHint().height(), fontMetrics().height() * 24));
    m_name->setFocus();
}

void GameFolderChooserDialog::FitColumns() {
    QHeaderView *header = m_folders->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kDateColumn, QHeaderView::Fixed);
    const int padding = TextPadding(m_folders);
    const int date = std::max(header->sectionSizeHint(kDateColumn),
                              m_folders->fontMetrics().horizontalAdvance(WidestDate()) + padding);
    header->resizeSection(kDateColumn, date);
    // The name column takes the rest, at least a common folder name beside its icon.
    const int name =
        m_folders->iconSize().width() + padding +
        m_folders->fontMetrics().horizontalAdvance(QStringLiteral("Program Files (x86)"));
    header->setMinimumSectionSize(std::min(name, date));
    m_folders->setMinimumWidth(std::max(name, header->sectionSizeHint(kNameColumn)) + date +
                               2 * m_folders->frameWidth() +
                               m_folders->verticalScrollBar()->sizeHint().width());
}

void GameFolderChooserDialog::SetDirectory(const QString &folder) {
    m_directory = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    m_folders->setRootIndex(m_model->setRootPath(m_directory));
    m_folders->clearSelection();
    m_lookIn->setText(QDir::toNativeSeparators(m_directory));
    m_name->clear();
}

void GameFolderChooserDialog::AddNote(const QString &text) {
    auto *grid = static_cast<QGridLayout *>(layout());
    auto *note = new QLabel(text, this);
    note->setObjectName(QStringLiteral("GoneNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    grid->addWidget(note, grid->rowCount(), 0, 1, -1);
}

void GameFolderChooserDialog::OpenPlace(int row) {
    if (row >= 0 && row < m_places.size()) {
        SetDirectory(m_places.at(row));
    }
}

void GameFolderChooserDialog::SelectionChanged() {
    const QModelIndex current = m_folders->currentIndex();
    if (current.isValid()) {
        m_name->setText(m_model->fileName(current));
    }
}

void GameFolderChooserDialog::accept() {
    QString typed = m_name->text().trimmed();
#ifndef Q_OS_WIN
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) {
        typed = QDir::homePath() + typed.mid(1);
    }
#endif
    m_chosen =
        QDir::cleanPath(typed.isEmpty() ? m_directory : QDir(m_directory).absoluteFilePath(typed));
    QDialog::accept();
}

} // namespace varnholt
