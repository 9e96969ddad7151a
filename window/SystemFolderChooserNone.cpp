#include "SystemFolderChooser.h"

namespace varnholt {

// Windows' own folder picker (IFileOpenDialog with FOS_PICKFOLDERS) is not
// used yet: under wine it never hands back the folder chosen, so it could not
// be checked. The program's own chooser is shown instead.
SystemAnswer AskSystemForFolder(QWidget *, const QString &, const std::filesystem::path &) {
    return {};
}

} // namespace varnholt
