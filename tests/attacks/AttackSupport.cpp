/*
 * Runs pieces of the program in forked children under a chosen account and reports how they ended,
 * what they said or how long they took. A WorkFolder comes first, MakeGame builds a game tree
 * inside it, and Spawn starts a child whose pid must then go to Wait or KillAtRandom. The exit
 * status carries the child's result back, while RunTimed adds a pipe for text. Set-up that fails
 * ends the whole process through Check.
 */
#include "AttackSupport.h"

#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::attack {

namespace {

namespace fs = std::filesystem;

void BecomeUser(Account account) {
    if (account.user == 0) {
        return;
    }
    // Groups go before the user, because a process that has given up root may no longer change
    // them. Setting real, effective and saved ids together leaves no way back.
    if (setgroups(0, nullptr) != 0 || setresgid(account.group, account.group, account.group) != 0 ||
        setresuid(account.user, account.user, account.user) != 0) {
        // The body must not run under the wrong account. 120 lies above the 100 at which SaveTimes
        // stops, so the two can't be confused.
        _exit(120);
    }
}

std::mt19937 &Random() {
    static std::mt19937 numbers(std::random_device{}());
    return numbers;
}

} // namespace

Account Nobody() {
    const passwd *entry = getpwnam("nobody");
    if (entry == nullptr) {
        std::cerr << "no user named nobody\n";
        std::exit(2);
    }
    return {entry->pw_uid, entry->pw_gid};
}

void Check(bool done, const std::string &what) {
    if (!done) {
        std::cerr << "set-up failed: " << what << ": " << std::strerror(errno) << '\n';
        std::exit(2);
    }
}

std::optional<std::string> ReadBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    // An empty file gives an empty string; nullopt is kept for a file that can't be opened.
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so a late write error still shows in the check below.
    out.close();
    Check(static_cast<bool>(out), "writing " + path.string());
}

void Own(const fs::path &path, Account owner, mode_t mode) {
    Check(lchown(path.c_str(), owner.user, owner.group) == 0, "chown " + path.string());
    // The mode goes last because a change of owner can clear set-id bits.
    Check(chmod(path.c_str(), mode) == 0, "chmod " + path.string());
}

WorkFolder::WorkFolder() {
    char name[] = "/var/tmp/varnholt-attack-XXXXXX";
    Check(mkdtemp(name) != nullptr, "mkdtemp");
    m_path = name;
    // mkdtemp makes the folder 0700; other accounts must be able to pass through it.
    Own(m_path, kRoot, 0755);
    m_state = m_path / "state";
    fs::create_directory(m_state);
    Own(m_state, Nobody(), 0700);
}

WorkFolder::~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

Game MakeGame(const fs::path &work, Account uiOwner, mode_t uiMode) {
    Game game;
    game.folder = work / "game";
    game.ui = game.folder / "base" / "mp" / "ui";
    game.menu = game.ui / "ingame_radio.menu";
    game.backup = game.ui / "ingame_radio.menu.bak";
    fs::create_directories(game.ui);
    WriteBytes(game.folder / "SoF2MP.exe", "");
    Own(game.ui, uiOwner, uiMode);
    return game;
}

pid_t Spawn(Account account, const fs::path &state, const std::function<int()> &body) {
    // Text still buffered would be copied into the child and could be printed twice.
    std::cout.flush();
    const pid_t child = fork();
    Check(child != -1, "fork");
    if (child == 0) {
        BecomeUser(account);
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        setenv("HOME", state.c_str(), 1);
        int status = 1;
        try {
            status = body();
        } catch (...) {
        }
        // Leaves without returning into the caller's copied stack, where a WorkFolder's destructor
        // would delete the folder the parent still uses.
        _exit(status);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) != child) {
        if (errno != EINTR) {
            return 255;
        }
    }
    // A child ended by SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

int SaveTimes(const fs::path &game, const MenuChoices &choices, int count) {
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        if (WriteRadioMenu(choices, game).result != SaveOutcome::Result::Saved) {
            ++failed;
        }
    }
    // An exit status keeps eight bits, so 256 failures would read as 0 without the cap.
    return std::min(failed, 100);
}

int StartUp(const fs::path &game) {
    (void)ReadRadioMenu(game);
    return 0;
}

bool OldOrNew(const fs::path &menu, const std::string &old, const std::string &fresh) {
    const auto bytes = ReadBytes(menu);
    return bytes && (*bytes == old || *bytes == fresh);
}

Timed RunTimed(Account account, const fs::path &state, std::chrono::seconds limit,
               const std::function<std::string()> &body) {
    int pipe_[2];
    Check(pipe(pipe_) == 0, "pipe");
    const auto start = Clock::now();
    const pid_t child = Spawn(account, state, [&] {
        close(pipe_[0]);
        const std::string said = body();
        return write(pipe_[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0
                                                                                              : 1;
    });
    // While the parent held this end, read would not report the end of the pipe after the child is
    // gone.
    close(pipe_[1]);
    Timed timed;
    for (;;) {
        // The limit counts from the start, not from the last output: 3 s into a limit of 5 s, poll
        // gets 2000 ms.
        const auto left = limit - (Clock::now() - start);
        pollfd wanted{pipe_[0], POLLIN, 0};
        const int ready = poll(
            &wanted, 1,
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
        if (ready <= 0) {
            kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t count = read(pipe_[0], buffer, sizeof buffer);
        if (count <= 0) {
            timed.finished = true;
            break;
        }
        timed.said.append(buffer, static_cast<std::size_t>(count));
    }
    Wait(child);
    timed.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(pipe_[0]);
    return timed;
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::chrono::microseconds SaveSpan(const std::function<void()> &prepare,
                                   const std::function<pid_t()> &spawnSave) {
    std::vector<std::chrono::microseconds> spans;
    for (int i = 0; i < 15; ++i) {
        prepare();
        const auto start = Clock::now();
        Wait(spawnSave());
        spans.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
    }
    std::sort(spans.begin(), spans.end());
    // Of 15 sorted spans this takes index 11, the twelfth shortest, so a few slow runs don't
    // stretch the result.
    return spans[spans.size() * 3 / 4];
}

void KillAtRandom(pid_t child, std::chrono::microseconds span) {
    std::uniform_int_distribution<long> delay(0, span.count());
    std::this_thread::sleep_for(std::chrono::microseconds(delay(Random())));
    // The save may already be over; the pid stays reserved until Wait reaps it.
    kill(child, SIGKILL);
    Wait(child);
}

void ResetOldMenu(const WorkFolder &work, const Game &game, bool inPlace) {
    const fs::path second = work.Path() / "second.menu";
    // The old link goes first, since create_hard_link fails on an existing name.
    fs::remove(second);
    fs::remove_all(work.State() / "varnholt");
    WriteBytes(game.menu, kOld);
    if (inPlace) {
        fs::create_hard_link(game.menu, second);
    }
}

long FilesBeside(const Game &game) {
    long count = 0;
    for (const auto &entry : fs::directory_iterator(game.ui)) {
        count += entry.path() != game.menu && entry.path() != game.backup ? 1 : 0;
    }
    return count;
}

} // namespace varnholt::attack
