#pragma once

#include "SubfoldersApart.h"

#include <QDateTime>
#include <QObject>

#include <filesystem>
#include <memory>
#include <vector>

namespace varnholt {

struct ListedFolder {
    // The name's own bytes on Linux (its UTF-16 on Windows), whatever they are.
    std::filesystem::path name;
    QDateTime modified;
};

// The folders in a folder, read away from the window by workapart's
// SubfoldersApart: a look that a folder on a share that has stopped answering
// keeps waiting is simply given up with this object, and nothing ever waits
// for it. Links to folders count as folders; everything else in the folder is
// left out.
class ChooserSubfolders : public QObject {
    Q_OBJECT

public:
    ChooserSubfolders(std::filesystem::path folder, QObject *parent);
    ~ChooserSubfolders() override;

    [[nodiscard]] const std::filesystem::path &Folder() const { return m_folder; }
    // The folders read so far, in the order they were read.
    [[nodiscard]] const std::vector<ListedFolder> &Folders() const { return m_folders; }
    // The whole folder has been read, or could not be read at all.
    [[nodiscard]] bool Ended() const { return m_ended; }

signals:
    // More folders were read, or the listing ended.
    void Changed();

private:
    void Collect();
    void Finish();

    std::filesystem::path m_folder;
    std::vector<ListedFolder> m_folders;
    bool m_ended = false;
    std::unique_ptr<SubfoldersApart> m_lister;
    // What tells this object to collect, each system's own: on POSIX a
    // notifier on the listing's pipe, on Windows a timer.
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace varnholt
