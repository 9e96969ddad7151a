// Prints what a shortcut (.lnk) starts, in UTF-8 one a line: the program, its
// arguments and the folder it starts in, as Explorer reads them.
#include <windows.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

namespace {

// With -1 as length, the size counts the closing null, whose place the newline takes: "ab" gives 3
// bytes, written as "ab\n". An empty text still prints a bare newline, so each value keeps its
// line.
void Print(const wchar_t *text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.back() = '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    // The argument count is tested first, so a wrong call returns before COM is started and owes
    // no CoUninitialize.
    if (argc != 2 || FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 2;
    }
    int status = 1;
    IShellLinkW *link = nullptr;
    IPersistFile *file = nullptr;
    // Each step needs the one before it; the first failure skips the rest and leaves status at 1.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void **>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))) &&
        SUCCEEDED(file->Load(argv[1], STGM_READ))) {
        wchar_t target[MAX_PATH] = {};
        wchar_t arguments[1024] = {};
        wchar_t folder[MAX_PATH] = {};
        // All three are read before the first is printed, so a failure prints nothing.
        // SLGP_RAWPATH leaves environment variables unexpanded.
        if (SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetArguments(arguments, 1024)) &&
            SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH))) {
            Print(target);
            Print(arguments);
            Print(folder);
            status = 0;
        }
    }
    // Both interfaces must be released before CoUninitialize; either is still null if its step
    // failed.
    if (file != nullptr) {
        file->Release();
    }
    if (link != nullptr) {
        link->Release();
    }
    CoUninitialize();
    return status;
}
