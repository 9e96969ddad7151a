// Names near those of <windows.h>'s macros, and calls of Windows' own
// functions by their wide names: nothing here is a name a macro made.
#include <string>

namespace varnholt {

int ShowMenuOnDisk() {
    return 0;
}

int LoadMenus() {
    return 1;
}

int ReplaceFileBelow(const std::wstring &target, const std::wstring &replacement) {
    return ::ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, 0, nullptr, nullptr);
}

// VOID is a macro for void: a word a macro stands for is not one it made.
bool IsSet(const void *handle) {
    return handle != nullptr;
}

std::wstring ProgramName() {
    wchar_t name[MAX_PATH];
    return std::wstring(name, ::GetModuleFileNameW(nullptr, name, MAX_PATH));
}

} // namespace varnholt
