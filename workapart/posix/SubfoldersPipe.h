#pragma once

#include "SubfoldersApart.h"

#include <string>
#include <vector>

namespace varnholt {

// The read end of the listing's pipe, non-blocking, open as long as
// `subfolders`; -1 when the listing could not be started. It can be read once
// Take has something new to give.
[[nodiscard]] int SubfoldersPipe(const SubfoldersApart &subfolders);

// The stream the listing child writes: each folder as its modification time
// (8 bytes, seconds since the epoch, in the machine's order) then its name
// and a NUL. Moves every whole record at the front of `pending` into `into`
// and leaves a part record where it is; true when at least one was moved.
bool DecodeFolderRecords(std::string &pending, std::vector<FolderEntry> &into);

} // namespace varnholt
