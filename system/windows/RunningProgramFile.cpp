#include "RunningProgramFile.h"

#include <windows.h>

#include <string>

namespace varnholt {

std::filesystem::path RunningProgramFile() {
    // Long paths do not fit MAX_PATH; a cut name fills the buffer exactly.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(std::move(name));
        }
        name.resize(name.size() * 2);
    }
}

} // namespace varnholt
