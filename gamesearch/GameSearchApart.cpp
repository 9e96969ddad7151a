#include "GameSearchApart.h"

#include "GameFolder.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace varnholt {

namespace fs = std::filesystem;

namespace {

// Each message is a kind, then (for a path) the path's own characters.
constexpr char kRememberedHoldsGame = 'y';
constexpr char kRememberedHoldsNoGame = 'n';
constexpr char kRememberedDidNotAnswer = '?';
constexpr char kGameFolder = 'G';
constexpr char kWithMenu = 'M';
constexpr char kRoot = 'R';
constexpr char kSearchDone = 'E';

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

// The longest the search may take: the lists of libraries, then those of the
// drives' Steam folders, then the walks, each within the budget.
constexpr int kSearchRounds = 3;

void SearchAndSend(const GamePlaces &places, const std::optional<fs::path> &remembered,
                   TimeBudget budget, const WorkApart::Send &send) {
    // Begun beside the look at the remembered folder, so that a remembered
    // folder on a dead share costs the search no time.
    auto search = std::make_shared<std::promise<GameSearchResult>>();
    std::future<GameSearchResult> found = search->get_future();
    std::thread([search, places, budget] {
        search->set_value(SearchForGame(places, budget));
    }).detach();
    if (remembered) {
        std::vector<std::function<bool(Progress &)>> look{
            [folder = *remembered](Progress &) { return GameFolderPresent(folder); }};
        const std::optional<bool> holdsGame =
            RunUntil(std::move(look), {budget.stall, budget.stall}).front();
        send(std::string(1, !holdsGame   ? kRememberedDidNotAnswer
                            : *holdsGame ? kRememberedHoldsGame
                                         : kRememberedHoldsNoGame));
        if (holdsGame.value_or(false)) {
            return;
        }
    }
    const GameSearchResult result = found.get();
    for (const fs::path &folder : result.gameFolders) {
        send(Message(kGameFolder, folder));
    }
    for (const fs::path &folder : result.withMenu) {
        send(Message(kWithMenu, folder));
    }
    for (const fs::path &root : result.roots) {
        send(Message(kRoot, root));
    }
    send(std::string(1, kSearchDone));
}

} // namespace

GameSearchApart GameSearchApart::Start(GamePlaces places, std::optional<fs::path> remembered,
                                       TimeBudget budget) {
    std::optional<WorkApart> work = WorkApart::Start(
        [places = std::move(places), remembered, budget](const WorkApart::Send &send) {
            SearchAndSend(places, remembered, budget, send);
        });
    return GameSearchApart(std::move(work), std::move(remembered), budget);
}

FoundApart GameSearchApart::Wait() {
    FoundApart found;
    found.remembered = m_remembered;
    if (!m_work) {
        return found;
    }
    const auto end =
        std::chrono::steady_clock::now() + m_budget.stall + kSearchRounds * m_budget.total;
    while (const std::optional<std::string> message = m_work->Next(end)) {
        if (message->empty()) {
            continue;
        }
        switch (message->front()) {
        case kRememberedHoldsGame:
            found.rememberedHoldsGame = true;
            return found;
        case kRememberedHoldsNoGame:
            found.rememberedHoldsGame = false;
            break;
        case kRememberedDidNotAnswer:
            break;
        case kGameFolder:
            found.search.gameFolders.push_back(PathOf(*message));
            break;
        case kWithMenu:
            found.search.withMenu.push_back(PathOf(*message));
            break;
        case kRoot:
            found.search.roots.push_back(PathOf(*message));
            break;
        case kSearchDone:
            return found;
        default:
            break;
        }
    }
    return found;
}

} // namespace varnholt
