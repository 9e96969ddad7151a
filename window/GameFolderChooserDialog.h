#pragma once

#include "ChooserSubfolders.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

class QCompleter;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStandardItemModel;
class QStringListModel;
class QTimer;
class QToolButton;
class QTreeView;

namespace varnholt {

class MiddleElidedLabel;

// A folder chooser of the program's own: the toolkit's file dialog keeps its
// history in the user's settings (a QtProject file or registry key), which a
// player never asked for, and its file system model waits for a folder on a
// share that has stopped answering. This one reads folders away from the
// window (a folder that does not answer is shown as such, and closing never
// waits for it), shows hidden folders, where Steam and wine keep their games,
// keeps a name's bytes whatever they are, and has the usual keys: Backspace
// and Alt+Up go up, Enter opens the selected folder or chooses it when it
// holds the game, Ctrl+L goes to the folder field, which completes names.
class GameFolderChooserDialog : public QDialog {
public:
    GameFolderChooserDialog(QWidget *parent, const QString &title, const QStringList &places);

    // The folder shown, with nothing typed or selected in it.
    void SetDirectory(const std::filesystem::path &folder);
    void SetDirectory(const QString &folder);
    [[nodiscard]] const std::filesystem::path &Directory() const { return m_directory; }
    // The places offered in the side bar, in order.
    [[nodiscard]] const QStringList &Places() const { return m_places; }
    // A line below the folders, such as why the chooser is shown.
    void AddNote(const QString &text);

    // After Choose: what is typed (relative to the folder shown) or selected,
    // else the folder shown.
    [[nodiscard]] const std::filesystem::path &Chosen() const { return m_chosen; }

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's parts, in the order it goes through them.
    void SetUpPlaces();
    void SetUpFolders();
    void SetUpLabels();
    [[nodiscard]] QToolButton *MakeUpButton();
    // The folder field with its completer; returns the field's label.
    [[nodiscard]] QLabel *SetUpNameField();
    void LayOut(QToolButton *up, QLabel *nameLabel, QDialogButtonBox *buttons);
    void OrderTabs(QToolButton *up, QDialogButtonBox *buttons);
    void ConnectControls(QToolButton *up, QDialogButtonBox *buttons);
    void AddShortcuts();

    void OpenPlace(int row);
    void GoUp();
    void Enter();
    void ShowListing();
    void ShowNotAnswering();
    void Complete(const QString &typed);
    void ShowCompletions();
    void SelectionChanged();
    void FitColumns();
    void FitToScreen();
    // The folder selected in the list while the field shows its name.
    [[nodiscard]] std::optional<std::filesystem::path> SelectedFolder() const;

    QStringList m_places;
    std::filesystem::path m_directory;
    std::filesystem::path m_chosen;
    // The folder Up left, to be selected when its parent is listed.
    std::filesystem::path m_cameFrom;
    // The folders shown, in the list's order.
    std::vector<ListedFolder> m_shown;
    QPointer<ChooserSubfolders> m_listing;
    QPointer<ChooserSubfolders> m_completionListing;
    QString m_completionPrefix;
    QStandardItemModel *const m_model;
    QStringListModel *const m_completions;
    QCompleter *const m_completer;
    QTimer *const m_answerTimer;
    QListWidget *const m_sidebar;
    QTreeView *const m_folders;
    QLineEdit *const m_name;
    MiddleElidedLabel *const m_lookIn;
    QLabel *const m_state;
};

} // namespace varnholt
