#include "GameSearchApart.h"

#include "GameFolder.h"
#include "PlaceHold.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

void AddOnce(std::vector<fs::path> &paths, fs::path path) {
    if (std::ranges::find(paths, path) == paths.end()) {
        paths.push_back(std::move(path));
    }
}

// Each message is a kind, then (for a path) the path's own characters.
constexpr char kRememberedHoldsGame = 'y';
constexpr char kRememberedHoldsNoGame = 'n';
constexpr char kRememberedDidNotAnswer = '?';
constexpr char kGameFolder = 'G';
constexpr char kWithMenu = 'M';
constexpr char kRoot = 'R';
constexpr char kSearchDone = 'E';
constexpr char kLooking = 'L';
constexpr char kLooked = 'D';
constexpr char kAnswering = 'A';
constexpr char kInPlaceOrder = 'O';

// As its native characters, which keep any name exactly.
std::string Message(char kind, const fs::path &path) {
    const fs::path::string_type &native = path.native();
    std::string message(1, kind);
    message.append(reinterpret_cast<const char *>(native.data()),
                   native.size() * sizeof(fs::path::value_type));
    return message;
}

fs::path PathOf(std::string_view message) {
    message.remove_prefix(1);
    fs::path::string_type native(message.size() / sizeof(fs::path::value_type), {});
    std::memcpy(native.data(), message.data(), native.size() * sizeof(fs::path::value_type));
    return fs::path(std::move(native));
}

// The places whose walks have begun and not ended; shared with the walks,
// which a place given up on keeps after the search has returned.
struct Walks {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t going = 0;
    // One message at a time: walks on several threads tell their news.
    WorkApart::Send send;

    void Send(std::string_view message) {
        const std::lock_guard lock(mutex);
        send(message);
    }
};

std::shared_ptr<const SearchNews> NewsTo(const std::shared_ptr<Walks> &walks) {
    auto news = std::make_shared<SearchNews>();
    news->begun = [walks](const fs::path &place) {
        const std::lock_guard lock(walks->mutex);
        ++walks->going;
        walks->send(Message(kLooking, place));
    };
    news->answering = [walks](const fs::path &place) { walks->Send(Message(kAnswering, place)); };
    news->ended = [walks](const fs::path &place, const GameSearchResult &found) {
        const std::lock_guard lock(walks->mutex);
        for (const fs::path &folder : found.gameFolders) {
            walks->send(Message(kGameFolder, folder));
        }
        for (const fs::path &folder : found.withMenu) {
            walks->send(Message(kWithMenu, folder));
        }
        walks->send(Message(kLooked, place));
        --walks->going;
        walks->ended.notify_all();
    };
    return news;
}

void SearchAndSend(const GamePlaces &places, const std::optional<fs::path> &remembered,
                   TimeBudget budget, const WorkApart::Send &send) {
    auto walks = std::make_shared<Walks>();
    walks->send = send;
    // Begun beside the look at the remembered folder, so that a remembered
    // folder on a dead share costs the search no time.
    auto search = std::make_shared<std::promise<GameSearchResult>>();
    std::future<GameSearchResult> found = search->get_future();
    std::thread([search, places, budget, news = NewsTo(walks)] {
        search->set_value(SearchForGame(places, budget, news));
    }).detach();
    if (remembered) {
        std::vector<std::function<bool(Progress &)>> look{
            [folder = *remembered](Progress &) { return GameFolderPresent(folder); }};
        const std::optional<bool> holdsGame =
            RunHeldUntil({*remembered}, std::move(look), {budget.stall, budget.stall}).front();
        walks->Send(std::string(1, !holdsGame   ? kRememberedDidNotAnswer
                                   : *holdsGame ? kRememberedHoldsGame
                                                : kRememberedHoldsNoGame));
        if (holdsGame.value_or(false)) {
            return;
        }
    }
    // What the round found again, now in the order of the places.
    const GameSearchResult result = found.get();
    walks->Send(std::string(1, kInPlaceOrder));
    for (const fs::path &folder : result.gameFolders) {
        walks->Send(Message(kGameFolder, folder));
    }
    for (const fs::path &root : result.roots) {
        walks->Send(Message(kRoot, root));
    }
    walks->Send(std::string(1, kSearchDone));
    // A place given up on that answers after all (a disk spinning up) still
    // tells what it found; one that never answers keeps this process, which
    // nothing waits for.
    std::unique_lock lock(walks->mutex);
    walks->ended.wait(lock, [&walks] { return walks->going == 0; });
}

} // namespace

GameSearchApart GameSearchApart::Start(GamePlaces places, std::optional<fs::path> remembered,
                                       TimeBudget budget) {
    std::optional<WorkApart> work = WorkApart::Start(
        [places = std::move(places), remembered, budget](const WorkApart::Send &send) {
            SearchAndSend(places, remembered, budget, send);
        });
    GameSearchApart search(std::move(work), budget.stall);
    search.m_found.remembered = std::move(remembered);
    return search;
}

bool GameSearchApart::Follow(std::chrono::steady_clock::time_point until) {
    if (!m_work) {
        m_over = true;
        return m_over;
    }
    // Once the search is over, only what has already come is read.
    while (const std::optional<std::string> message =
               m_work->Next(m_over ? std::chrono::steady_clock::now() : until)) {
        if (message->empty()) {
            continue;
        }
        switch (message->front()) {
        case kRememberedHoldsGame:
            // The answer: what walks that ended sooner told is not the search's.
            m_found.rememberedHoldsGame = true;
            m_found.search = {};
            m_over = true;
            return m_over;
        case kRememberedHoldsNoGame:
            m_found.rememberedHoldsGame = false;
            break;
        case kGameFolder:
            AddOnce(m_found.search.gameFolders, PathOf(*message));
            break;
        case kWithMenu:
            AddOnce(m_found.search.withMenu, PathOf(*message));
            break;
        case kRoot:
            AddOnce(m_found.search.roots, PathOf(*message));
            break;
        case kInPlaceOrder:
            // Kept for the end: a walk given up may have told its copies just
            // before, and they are not in the round's findings.
            m_toldEarlier = std::move(m_found.search.gameFolders);
            m_found.search.gameFolders.clear();
            break;
        case kLooking:
            m_looking.push_back(PathOf(*message));
            m_heardAt.push_back(std::chrono::steady_clock::now());
            break;
        case kAnswering:
            if (const auto place = std::ranges::find(m_looking, PathOf(*message));
                place != m_looking.end()) {
                m_heardAt[static_cast<std::size_t>(place - m_looking.begin())] =
                    std::chrono::steady_clock::now();
            }
            break;
        case kLooked:
            if (const auto place = std::ranges::find(m_looking, PathOf(*message));
                place != m_looking.end()) {
                m_heardAt.erase(m_heardAt.begin() + (place - m_looking.begin()));
                m_looking.erase(place);
            }
            break;
        case kSearchDone:
            for (fs::path &folder : m_toldEarlier) {
                AddOnce(m_found.search.gameFolders, std::move(folder));
            }
            m_toldEarlier.clear();
            m_over = true;
            m_overAt = std::chrono::steady_clock::now();
            return m_over;
        default:
            break;
        }
    }
    // Work that has ended tells nothing more: what it still walked is given up.
    if (m_work->Ended()) {
        m_over = true;
        m_looking.clear();
        m_heardAt.clear();
    }
    return m_over;
}

bool GameSearchApart::Settled() const {
    const auto now = std::chrono::steady_clock::now();
    const bool answering =
        std::ranges::any_of(m_heardAt, [&](std::chrono::steady_clock::time_point heard) {
            return now - heard < m_stall;
        });
    return m_over && (!m_found.search.gameFolders.empty() || m_looking.empty() ||
                      (!answering && now - m_overAt >= kSpinUp));
}

FoundApart GameSearchApart::Wait() {
    // Far beyond any search, and within what every clock can count to.
    (void)Follow(std::chrono::steady_clock::now() + std::chrono::hours(24));
    return m_found;
}

} // namespace varnholt
