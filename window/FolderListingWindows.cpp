/*
 * Reads a folder's subfolders on a detached thread and hands them to the window through a timer.
 * The two sides meet only in Shared: the thread appends to it under the mutex, Collect swaps the
 * batch out, and the ended flag, set last, makes Finish stop the timer.
 */
#include "FolderListing.h"

#include <QTimer>

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

namespace varnholt {

namespace {

// How often the window looks at what the listing thread has read.
constexpr int kCollectMilliseconds = 50;
// FILETIME's count of 100 ns from 1601 to 1970.
constexpr ULONGLONG kUnixEpoch = 116444736000000000ULL;

QDateTime ModifiedTime(const FILETIME &time) {
    const ULONGLONG ticks =
        (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // Ten million ticks make a second, so 116444736010000000 gives 1. Subtracting the smaller
    // value keeps times before 1970 from wrapping round: they become 0.
    return QDateTime::fromSecsSinceEpoch(
        static_cast<qint64>((ticks - std::min(ticks, kUnixEpoch)) / 10000000ULL));
}

} // namespace

struct FolderListing::Shared {
    std::mutex mutex;
    std::vector<ListedFolder> folders;
    bool ended = false;
};

FolderListing::FolderListing(std::filesystem::path folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_shared(std::make_shared<Shared>())
    , m_poll(new QTimer(this)) {
    // A thread waiting on a network share does not keep a Windows process from
    // ending; the thread owns what it uses, so it may outlive this listing.
    try {
        std::thread([shared = m_shared, pattern = m_folder / L"*"] {
            WIN32_FIND_DATAW found{};
            const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                   FindExSearchNameMatch, nullptr, 0);
            // A folder that cannot be opened ends as an empty listing.
            if (find != INVALID_HANDLE_VALUE) {
                do {
                    const std::wstring_view name = found.cFileName;
                    const DWORD attributes = found.dwFileAttributes;
                    // The system's own hidden folders ($Recycle.Bin, System Volume Information).
                    const DWORD systemHidden = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
                    // Both bits must be set: a folder that is merely hidden is still listed.
                    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                        (attributes & systemHidden) == systemHidden || name == L"." ||
                        name == L"..") {
                        continue;
                    }
                    // Locked for one folder at a time, so Collect is not held up while
                    // FindNextFileW waits on a slow share.
                    const std::lock_guard lock(shared->mutex);
                    shared->folders.push_back(
                        {std::filesystem::path(name), ModifiedTime(found.ftLastWriteTime)});
                } while (::FindNextFileW(find, &found));
                ::FindClose(find);
            }
            const std::lock_guard lock(shared->mutex);
            shared->ended = true;
        }).detach();
    } catch (const std::system_error &) {
        // No thread runs here, so no lock is needed; the first tick finishes the listing.
        m_shared->ended = true;
    }
    connect(m_poll, &QTimer::timeout, this, &FolderListing::Collect);
    m_poll->start(kCollectMilliseconds);
}

FolderListing::~FolderListing() = default;

void FolderListing::Collect() {
    std::vector<ListedFolder> read;
    bool ended = false;
    {
        // Batch and flag are taken under one lock: if ended is true, nothing can follow this
        // batch.
        const std::lock_guard lock(m_shared->mutex);
        read.swap(m_shared->folders);
        ended = m_shared->ended;
    }
    for (ListedFolder &folder : read) {
        m_folders.push_back(std::move(folder));
    }
    // Finish emits Changed itself, so the last batch is announced once.
    if (ended) {
        Finish();
    } else if (!read.empty()) {
        emit Changed();
    }
}

void FolderListing::Finish() {
    m_poll->stop();
    m_ended = true;
    emit Changed();
}

} // namespace varnholt
