#include "SystemFolderChooser.h"

#include <QWidget>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace varnholt {

namespace {

// The picker's own controls have no ids of the program's to collide with.
constexpr DWORD kNoteId = 1;

// Releases a COM object at the end of its scope.
template <typename Object> class Released {
public:
    Released() = default;
    Released(const Released &) = delete;
    Released &operator=(const Released &) = delete;
    ~Released() {
        if (m_object != nullptr) {
            m_object->Release();
        }
    }
    [[nodiscard]] Object *operator->() const { return m_object; }
    [[nodiscard]] Object *get() const { return m_object; }
    [[nodiscard]] void **out() { return reinterpret_cast<void **>(&m_object); }

private:
    Object *m_object = nullptr;
};

// The folder the picker opens in: `start`, else the user's folder, and This
// PC only when neither can be opened, since listing it wakes every drive (a
// mapped one asleep holds the picker up, blank).
HRESULT StartFolder(const std::filesystem::path &start, Released<IShellItem> &folder) {
    if (!start.empty() && SUCCEEDED(::SHCreateItemFromParsingName(start.c_str(), nullptr,
                                                                  IID_IShellItem, folder.out()))) {
        return S_OK;
    }
    if (SUCCEEDED(::SHGetKnownFolderItem(FOLDERID_Profile, KF_FLAG_DEFAULT, nullptr, IID_IShellItem,
                                         folder.out()))) {
        return S_OK;
    }
    return ::SHGetKnownFolderItem(FOLDERID_ComputerFolder, KF_FLAG_DEFAULT, nullptr, IID_IShellItem,
                                  folder.out());
}

// The note shown inside the picker, above its buttons; the picker opens
// without it where it cannot be added.
void AddNote(IFileOpenDialog &dialog, const QString &note) {
    Released<IFileDialogCustomize> customize;
    if (!note.isEmpty() &&
        SUCCEEDED(dialog.QueryInterface(IID_IFileDialogCustomize, customize.out()))) {
        customize->AddText(kNoteId, reinterpret_cast<LPCWSTR>(note.utf16()));
    }
}

} // namespace

SystemAnswer AskSystemForFolder(QWidget *parent, const QString &title, const QString &note,
                                const std::filesystem::path &start) {
    // The toolkit has made the window's thread a single-threaded apartment
    // already; this only counts one more use of it.
    const HRESULT apartment =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SystemAnswer answer;
    {
        Released<IFileOpenDialog> dialog;
        FILEOPENDIALOGOPTIONS options = 0;
        if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IFileOpenDialog, dialog.out())) &&
            SUCCEEDED(dialog->GetOptions(&options)) &&
            SUCCEEDED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                         FOS_PATHMUSTEXIST)) &&
            SUCCEEDED(dialog->SetTitle(reinterpret_cast<LPCWSTR>(title.utf16())))) {
            AddNote(*dialog.get(), note);
            Released<IShellItem> folder;
            if (SUCCEEDED(StartFolder(start, folder))) {
                dialog->SetFolder(folder.get());
            }
            const HWND owner =
                parent != nullptr ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
            const HRESULT shown = dialog->Show(owner);
            Released<IShellItem> chosen;
            PWSTR path = nullptr;
            if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
                answer.kind = SystemAnswer::Kind::Cancelled;
            } else if (SUCCEEDED(shown) &&
                       SUCCEEDED(
                           dialog->GetResult(reinterpret_cast<IShellItem **>(chosen.out()))) &&
                       SUCCEEDED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                answer = {SystemAnswer::Kind::Chosen, std::filesystem::path(path)};
                ::CoTaskMemFree(path);
            }
        }
    }
    if (SUCCEEDED(apartment)) {
        ::CoUninitialize();
    }
    return answer;
}

} // namespace varnholt
