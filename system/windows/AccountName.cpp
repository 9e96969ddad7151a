/*
 * Asks Windows for the user name into a buffer of the longest allowed length plus the terminator,
 * then trims it.
 */
#include "windows/AccountName.h"

#include <string>

#include <windows.h>

#include <lmcons.h>

namespace varnholt {

std::filesystem::path AccountName() {
    std::wstring name(UNLEN + 1, L'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (GetUserNameW(name.data(), &size) == 0) {
        return {};
    }
    name.resize(size - 1); // the count includes the end
    return name;
}

} // namespace varnholt
