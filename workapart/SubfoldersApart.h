#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace varnholt {

struct FolderEntry {
    // The name's own bytes on Linux (its UTF-16 on Windows), whatever they are.
    std::filesystem::path name;
    // Seconds since the epoch.
    std::int64_t modified = 0;
};

// The folders in a folder, read where nothing ever waits for them: a look that
// a folder on a share that has stopped answering keeps waiting is simply given
// up with this object (on Linux it runs in an orphaned grandchild process that
// holds none of the program's descriptors, through RunOrphanLook; on Windows
// on a thread of its own). Links to folders count as folders; everything else
// in the folder is left out. Whoever owns it asks for what has been read when
// the pipe of SubfoldersPipe (posix/SubfoldersPipe.h) can be read (Linux) or
// now and then (Windows).
class SubfoldersApart {
public:
    explicit SubfoldersApart(const std::filesystem::path &folder);
    ~SubfoldersApart();
    SubfoldersApart(const SubfoldersApart &) = delete;
    SubfoldersApart &operator=(const SubfoldersApart &) = delete;

    // Appends to `into` the folders read since the last call, in the order
    // they were read; true once the whole folder has been read, or could not
    // be read at all.
    [[nodiscard]] bool Take(std::vector<FolderEntry> &into);

private:
    // Each system's own: on POSIX the pipe from the listing and a part record
    // read from it; on Windows what the listing's thread has read, shared
    // with that thread, which may outlive this object.
    struct State;
    std::shared_ptr<State> m_state;

    friend int SubfoldersPipe(const SubfoldersApart &subfolders);
};

} // namespace varnholt
