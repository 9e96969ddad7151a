#include "AnswerWithin.h"

#include <gtest/gtest.h>

#include <thread>

#ifndef _WIN32
#include <cerrno>

#include <sys/wait.h>
#endif

namespace varnholt {
namespace {

using namespace std::chrono_literals;

TEST(AnswerWithin, GivesTheAnswerOfAQuestionThatAnswersInTime) {
    EXPECT_EQ(AnswerWithin([] { return true; }, 5s), std::optional(true));
    EXPECT_EQ(AnswerWithin([] { return false; }, 5s), std::optional(false));
#ifndef _WIN32
    // An answered question leaves no child process behind.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
#endif
}

// A look into a share that has stopped answering: the caller goes on without
// an answer once the limit has passed, and the look is left to end by itself.
TEST(AnswerWithin, GivesNothingWhenTheQuestionTakesLongerThanTheLimit) {
    const auto start = std::chrono::steady_clock::now();
    const auto answer = AnswerWithin(
        [] {
            std::this_thread::sleep_for(1500ms);
            return true;
        },
        50ms);
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
#ifndef _WIN32
    // The look left behind is no child of the program's, so it never stays a
    // zombie once it ends: nothing is left to reap, now or later.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
#endif
}

} // namespace
} // namespace varnholt
