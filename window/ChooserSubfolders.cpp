/*
 * Appends each batch taken from the lister, its times turned from epoch seconds into dates, and
 * leaves the last batch to Finish.
 */
#include "ChooserSubfolders.h"

#include <utility>

namespace varnholt {

void ChooserSubfolders::Collect() {
    std::vector<FolderEntry> read;
    const bool ended = m_lister->Take(read);
    for (FolderEntry &folder : read) {
        m_folders.push_back(
            {std::move(folder.name), QDateTime::fromSecsSinceEpoch(folder.modified)});
    }
    if (ended) {
        Finish();
    } else if (!read.empty()) {
        emit Changed();
    }
}

} // namespace varnholt
