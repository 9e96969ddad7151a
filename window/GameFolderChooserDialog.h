#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeView;

namespace varnholt {

// A folder chooser of the program's own: the toolkit's file dialog keeps its
// history in the user's settings (a QtProject file or registry key), which a
// player never asked for. It shows hidden folders, where Steam and wine keep
// their games, and is sized so that its places and columns read fully.
class GameFolderChooserDialog : public QDialog {
public:
    GameFolderChooserDialog(QWidget *parent, const QString &title, const QStringList &places);

    // The folder shown, with nothing typed or selected in it.
    void SetDirectory(const QString &folder);
    [[nodiscard]] const QString &Directory() const { return m_directory; }
    // The places offered in the side bar, in order.
    [[nodiscard]] const QStringList &Places() const { return m_places; }
    // A line below the folders, such as why the chooser is shown.
    void AddNote(const QString &text);

    // After Choose: what is typed or selected (relative to the folder shown),
    // else the folder shown.
    [[nodiscard]] const QString &Chosen() const { return m_chosen; }

    void accept() override;

private:
    void OpenPlace(int row);
    void SelectionChanged();
    void FitColumns();

    QStringList m_places;
    QString m_directory;
    QString m_chosen;
    QFileSystemModel *const m_model;
    QListWidget *const m_sidebar;
    QTreeView *const m_folders;
    QLineEdit *const m_name;
    QLabel *const m_lookIn;
};

// How the side bar names a place: its full path, with the home folder as ~ on Linux.
[[nodiscard]] QString ShownPlace(const QString &folder);

} // namespace varnholt
