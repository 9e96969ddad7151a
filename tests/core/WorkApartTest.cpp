#include "WorkApart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#endif

namespace varnholt {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(WorkApart, GivesEachMessageInOrderThenEnds) {
    std::optional<WorkApart> work = WorkApart::Start([](const WorkApart::Send &send) {
        send("first");
        send(std::string("\0with\nall bytes\xff", 16));
        send("");
        send(std::string(100000, 'x'));
    });
    ASSERT_TRUE(work);
    const auto end = Clock::now() + 5s;
    EXPECT_EQ(work->Next(end), std::optional<std::string>("first"));
    EXPECT_EQ(work->Next(end), std::optional(std::string("\0with\nall bytes\xff", 16)));
    EXPECT_EQ(work->Next(end), std::optional<std::string>(""));
    EXPECT_EQ(work->Next(end), std::optional(std::string(100000, 'x')));
    EXPECT_EQ(work->Next(end), std::nullopt);
    EXPECT_TRUE(work->Ended());
}

TEST(WorkApart, GivesNothingYetWhileTheWorkGoesOn) {
    std::optional<WorkApart> work = WorkApart::Start([](const WorkApart::Send &send) {
        std::this_thread::sleep_for(300ms);
        send("late");
    });
    ASSERT_TRUE(work);
    EXPECT_EQ(work->Next(Clock::now() + 20ms), std::nullopt);
    EXPECT_FALSE(work->Ended());
    EXPECT_EQ(work->Next(Clock::now() + 5s), std::optional<std::string>("late"));
}

#ifdef _WIN32
// On Windows the work is a thread, and threads the work started may outlive
// it with a copy of its Send (the search's walk of a place given up on): what
// they send later still arrives, and sending touches nothing the ended thread
// held.
TEST(WorkApart, ACopyOfSendOutlivesTheWork) {
    std::optional<WorkApart> work = WorkApart::Start([](const WorkApart::Send &send) {
        std::thread([later = send] {
            std::this_thread::sleep_for(300ms);
            later("after the work");
        }).detach();
    });
    ASSERT_TRUE(work);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(work->Next(Clock::now()), std::optional<std::string>("after the work"));
}
#else
// The work is no child of the program's, and the child that started it is
// reaped by the program's first look for news, or when the work is let go,
// even while the work goes on: nothing is left to reap.
TEST(WorkApart, LeavesNoChildToReap) {
    for (const bool asked : {true, false}) {
        std::optional<WorkApart> work = WorkApart::Start([](const WorkApart::Send &send) {
            std::this_thread::sleep_for(2s);
            send("late");
        });
        ASSERT_TRUE(work);
        if (asked) {
            EXPECT_EQ(work->Next(Clock::now()), std::nullopt);
        } else {
            work.reset();
        }
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << (asked ? "asked" : "let go");
        EXPECT_EQ(errno, ECHILD);
    }
}

void Ignore(int) {}

// A signal that arrives while the program waits (a timer's, a child's end)
// does not cut the wait short.
TEST(WorkApart, WaitsThroughASignal) {
    struct sigaction alarm {};
    alarm.sa_handler = Ignore;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGALRM, &alarm, &before), 0);
    itimerval once{};
    once.it_value.tv_usec = 50000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &once, nullptr), 0);
    std::optional<WorkApart> work = WorkApart::Start([](const WorkApart::Send &send) {
        std::this_thread::sleep_for(300ms);
        send("after the signal");
    });
    ASSERT_TRUE(work);
    EXPECT_EQ(work->Next(Clock::now() + 5s), std::optional<std::string>("after the signal"));
    sigaction(SIGALRM, &before, nullptr);
}

// Whether the other end of `pipe` is closed everywhere: its reader sees the end
// at once.
bool WriterClosed(int reader) {
    pollfd readable{reader, POLLIN, 0};
    char byte = 0;
    return poll(&readable, 1, 1000) == 1 && read(reader, &byte, 1) == 0;
}

// Work left in a dead mount holds none of the program's descriptors open: not
// those below the one it answers through, not those above, not the standard
// streams (a caller reading the program's output to its end would wait for the
// work).
TEST(WorkApart, WorkHoldsNoneOfTheProgramsDescriptors) {
    const int standardOutput = dup(STDOUT_FILENO);
    ASSERT_GE(standardOutput, 0);
    std::array<int, 2> below{};
    std::array<int, 2> hole{};
    std::array<int, 2> above{};
    std::array<int, 2> output{};
    ASSERT_EQ(pipe(below.data()), 0);
    ASSERT_EQ(pipe(hole.data()), 0);
    ASSERT_EQ(pipe(above.data()), 0);
    ASSERT_EQ(pipe(output.data()), 0);
    // The work's own pipe takes the lowest free numbers: between the two.
    close(hole[0]);
    close(hole[1]);
    ASSERT_EQ(dup2(output[1], STDOUT_FILENO), STDOUT_FILENO);
    std::optional<WorkApart> work = WorkApart::Start([](const WorkApart::Send &send) {
        std::this_thread::sleep_for(2s);
        send("done");
    });
    dup2(standardOutput, STDOUT_FILENO);
    close(standardOutput);
    ASSERT_TRUE(work);
    for (const std::array<int, 2> &pipe : {below, above, output}) {
        close(pipe[1]);
    }
    EXPECT_TRUE(WriterClosed(below[0])) << "a descriptor below the work's is held";
    EXPECT_TRUE(WriterClosed(above[0])) << "a descriptor above the work's is held";
    EXPECT_TRUE(WriterClosed(output[0])) << "the standard output is held";
    for (const std::array<int, 2> &pipe : {below, above, output}) {
        close(pipe[0]);
    }
}

// Nor the folder the program was started in, which a process left in a dead
// mount would keep busy (the drive it is on could not be unmounted).
TEST(WorkApart, WorkLeavesTheProgramsFolder) {
    std::optional<WorkApart> work = WorkApart::Start([](const WorkApart::Send &send) {
        std::array<char, 4096> folder{};
        send(getcwd(folder.data(), folder.size()) != nullptr ? folder.data() : "unknown");
    });
    ASSERT_TRUE(work);
    EXPECT_EQ(work->Next(Clock::now() + 5s), std::optional<std::string>("/"));
}

// Work that ends in the middle of a message (killed, or stuck and then let go
// by a dying mount) has ended: the part sent is no message, and the program
// stops waiting for more (a search shown as still looking for ever).
TEST(WorkApart, WorkEndedMidMessageHasEnded) {
    std::optional<WorkApart> work = WorkApart::Start([](const WorkApart::Send &send) {
        // Far more than the pipe holds, so that the work is still writing it.
        std::thread killer([] {
            std::this_thread::sleep_for(200ms);
            kill(getpid(), SIGKILL);
        });
        send(std::string(1 << 20, 'x'));
        killer.join();
    });
    ASSERT_TRUE(work);
    // Read only once the work is gone, with a part of its message in the pipe.
    std::this_thread::sleep_for(500ms);
    const auto end = Clock::now() + 5s;
    while (!work->Ended() && Clock::now() < end) {
        EXPECT_EQ(work->Next(end), std::nullopt);
    }
    EXPECT_TRUE(work->Ended());
}

std::size_t OpenDescriptors() {
    std::size_t open = 0;
    for ([[maybe_unused]] const auto &entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++open;
    }
    return open;
}

// The program keeps a hold only on work still running: many looks that ended
// leave no descriptor behind (a long session would run out of them).
TEST(WorkApart, WorkThatEndedIsNotHeld) {
    const auto once = [] {
        std::optional<WorkApart> work =
            WorkApart::Start([](const WorkApart::Send &send) { send("done"); });
        ASSERT_TRUE(work);
        while (!work->Ended()) {
            (void)work->Next(Clock::now() + 5s);
        }
    };
    once();
    const std::size_t before = OpenDescriptors();
    for (int look = 0; look < 50; ++look) {
        once();
    }
    EXPECT_LE(OpenDescriptors(), before + 1);
}

// Whether process `id` has ended: gone, or a zombie that whoever inherited it
// has not reaped yet.
bool ProcessEnded(const std::string &id) {
    std::ifstream status("/proc/" + id + "/stat");
    std::string pid;
    std::string name;
    char state = 'Z';
    status >> pid >> name >> state;
    return state == 'Z' || state == 'X';
}

// Work the program left behind ends with the program, where the system lets
// it: a walk of a slow disk would otherwise go on for nothing.
TEST(WorkApart, WorkLeftBehindEndsWithTheProgram) {
    std::array<int, 2> told{};
    ASSERT_EQ(pipe(told.data()), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        close(told[0]);
        std::optional<WorkApart> work = WorkApart::Start([](const WorkApart::Send &send) {
            send(std::to_string(getpid()));
            std::this_thread::sleep_for(60s);
        });
        const std::string id = work ? work->Next(Clock::now() + 5s).value_or("") : "";
        (void)!write(told[1], id.data(), id.size());
        std::exit(0);
    }
    close(told[1]);
    std::string id(32, '\0');
    const ssize_t got = read(told[0], id.data(), id.size());
    close(told[0]);
    ASSERT_GT(got, 0);
    id.resize(static_cast<std::size_t>(got));
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    const auto end = Clock::now() + 5s;
    while (!ProcessEnded(id) && Clock::now() < end) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(ProcessEnded(id)) << "the work, process " << id << ", goes on";
    if (!ProcessEnded(id)) {
        kill(std::stoi(id), SIGKILL);
    }
}
#endif

} // namespace
} // namespace varnholt
