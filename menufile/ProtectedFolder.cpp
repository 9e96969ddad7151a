#include "ProtectedFolder.h"

#include "FullPath.h"
#include "MenuFormat.h"
#include "windows/AccountName.h"
#include "windows/InProgramFiles.h"

#include <system_error>

namespace varnholt {

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path &path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The menu's folder, or the nearest folder above it that exists: the access
// granted there is inherited by the folders the save then makes.
fs::path FolderToOpen(const fs::path &gameFolder) {
    std::error_code error;
    const fs::path game = FullPath(gameFolder, error);
    fs::path folder = game / menu_format::MenuDirectory().make_preferred();
    while (folder != game && !fs::is_directory(folder, error)) {
        folder = folder.parent_path();
    }
    return folder;
}

} // namespace

std::string ProtectedFolderAdvice(const fs::path &gameFolder) {
    // (OI)(CI)M: change, delete and create files and folders in it and below it.
    return "Windows lets only administrators change files in Program Files, and a menu saved "
           "there as administrator would need an administrator again at every save. Either "
           "install or copy the game outside Program Files (for example to C:\\Games), or give "
           "your account write access to the game's menu folder once: in a command prompt "
           "started as administrator, run\nicacls \"" +
           Utf8(FolderToOpen(gameFolder)) + "\" /grant \"" + Utf8(AccountName()) + ":(OI)(CI)M\"";
}

bool RefusedInProtectedFolder(const fs::path &gameFolder, FailureCode code) {
    return code == FailureCode::AccessDenied && InProgramFiles(gameFolder);
}

} // namespace varnholt
