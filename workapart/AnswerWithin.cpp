/*
 * Puts a yes-or-no question to WorkApart and reads its answer back as a one-letter message. The
 * limit runs from before the start, so starting the work uses up part of it.
 */
#include "AnswerWithin.h"

#include "WorkApart.h"

namespace varnholt {

std::optional<bool> AnswerWithin(std::function<bool()> question, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::optional<WorkApart> work =
        WorkApart::Start([question = std::move(question)](const WorkApart::Send &send) {
            send(question() ? "y" : "n");
        });
    if (!work) {
        return std::nullopt;
    }
    const std::optional<std::string> verdict = work->Next(end);
    if (!verdict) {
        return std::nullopt;
    }
    return *verdict == "y";
}

} // namespace varnholt
