#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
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
// Descriptor() can be read (Linux) or now and then (Windows).
class SubfoldersApart {
public:
    explicit SubfoldersApart(const std::filesystem::path &folder);
    ~SubfoldersApart();
    SubfoldersApart(const SubfoldersApart &) = delete;
    SubfoldersApart &operator=(const SubfoldersApart &) = delete;

#ifndef _WIN32
    // The read end of the listing's pipe, non-blocking, open as long as this
    // object; -1 when the listing could not be started.
    [[nodiscard]] int Descriptor() const {
        return m_answer;
    }
#endif
    // Appends to `into` the folders read since the last call, in the order
    // they were read; true once the whole folder has been read, or could not
    // be read at all.
    [[nodiscard]] bool Take(std::vector<FolderEntry> &into);

private:
#ifdef _WIN32
    struct Shared;
    std::shared_ptr<Shared> m_shared;
#else
    int m_answer = -1;
    std::string m_pending;
#endif
};

#ifndef _WIN32
// The stream the listing child writes: each folder as its modification time
// (8 bytes, seconds since the epoch, in the machine's order) then its name
// and a NUL. Moves every whole record at the front of `pending` into `into`
// and leaves a part record where it is; true when at least one was moved.
bool DecodeFolderRecords(std::string &pending, std::vector<FolderEntry> &into);
#endif

} // namespace varnholt
