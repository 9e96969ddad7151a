/*
 * Opens a handle whose share mode denies writing, and closes it at Release or on destruction,
 * whichever comes first.
 */
#include "windows/WritersKeptOut.h"

#include <windows.h>

namespace varnholt {

WritersKeptOut::WritersKeptOut(const std::filesystem::path &file)
    : m_handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

WritersKeptOut::~WritersKeptOut() {
    Release();
}

void WritersKeptOut::Release() {
    if (m_handle != INVALID_HANDLE_VALUE) {
        CloseHandle(m_handle);
        // Without this, the destructor would close the handle again after Release.
        m_handle = INVALID_HANDLE_VALUE;
    }
}

} // namespace varnholt
