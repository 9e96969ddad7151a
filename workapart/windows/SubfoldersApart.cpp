/*
 * Lists the subfolders of one folder on a detached thread, so a slow disk or share never holds up
 * the caller. The thread adds each entry to a mutex-guarded state that it co-owns with the object,
 * and Take moves out whatever has gathered so far. Callers repeat Take until it returns true.
 */
#include "SubfoldersApart.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

namespace varnholt {

namespace {

// FILETIME's count of 100 ns from 1601 to 1970.
constexpr ULONGLONG kUnixEpoch = 116444736000000000ULL;

// Times before 1970 become 0 rather than wrapping round in the unsigned subtraction; 15000000
// ticks past the epoch give 1, as the division drops the fraction.
std::int64_t SecondsSinceEpoch(const FILETIME &time) {
    const ULONGLONG ticks =
        (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>((ticks - std::min(ticks, kUnixEpoch)) / 10000000ULL);
}

} // namespace

struct SubfoldersApart::State {
    std::mutex mutex;
    std::vector<FolderEntry> folders;
    bool ended = false;
};

SubfoldersApart::SubfoldersApart(const std::filesystem::path &folder)
    : m_state(std::make_shared<State>()) {
    // A thread waiting on a network share does not keep a Windows process from
    // ending; the thread owns what it uses, so it may outlive this listing.
    try {
        std::thread([state = m_state, pattern = folder / L"*"] {
            WIN32_FIND_DATAW found{};
            const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                   FindExSearchNameMatch, nullptr, 0);
            if (find != INVALID_HANDLE_VALUE) {
                do {
                    const std::wstring_view name = found.cFileName;
                    const DWORD attributes = found.dwFileAttributes;
                    // The system's own hidden folders ($Recycle.Bin, System Volume Information).
                    const DWORD systemHidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
                    // Both bits must be set to skip a folder, so one that is merely hidden is
                    // still listed.
                    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                        (attributes & systemHidden) == systemHidden || name == L"." ||
                        name == L"..") {
                        // In a do-while this jumps to the FindNextFileW test, so the search still
                        // advances.
                        continue;
                    }
                    // Locked per entry, not across FindNextFileW, which may wait on the network
                    // while Take needs the mutex.
                    const std::lock_guard lock(state->mutex);
                    state->folders.push_back(
                        {std::filesystem::path(name), SecondsSinceEpoch(found.ftLastWriteTime)});
                } while (::FindNextFileW(find, &found));
                ::FindClose(find);
            }
            const std::lock_guard lock(state->mutex);
            state->ended = true;
        }).detach();
    } catch (const std::system_error &) {
        // No thread started, so nothing else can reach the state and no lock is needed.
        m_state->ended = true;
    }
}

SubfoldersApart::~SubfoldersApart() = default;

bool SubfoldersApart::Take(std::vector<FolderEntry> &into) {
    std::vector<FolderEntry> read;
    bool ended = false;
    {
        const std::lock_guard lock(m_state->mutex);
        // The swap empties the shared list, so an entry is handed over once.
        read.swap(m_state->folders);
        // Read under the same lock as the swap, so true means no entries will follow these.
        ended = m_state->ended;
    }
    for (FolderEntry &folder : read) {
        into.push_back(std::move(folder));
    }
    return ended;
}

} // namespace varnholt
