// What ReplaceFileBelow promises on every system alike.
#include "ReplaceFileBelow.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include "FileInUse.h"
#include "windows/TemporaryFile.h"

#include <windows.h>
#else
#include "posix/Descriptor.h"
#include "posix/TemporaryFile.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;

// The temporary file of another save of `menu` that is still running, made as
// that save makes it.
class TemporaryOfALiveSave {
public:
    explicit TemporaryOfALiveSave(const fs::path &menu) {
#ifdef _WIN32
        m_created = std::make_unique<NewTemporaryFile>(CreateTemporaryFile(menu));
        EXPECT_TRUE(m_created->file) << m_created->failure.reason;
        if (m_created->file) {
            m_path = m_created->file->Path();
        }
        m_created->writer.reset(); // written, as before the save's last look
#else
        m_folder = Descriptor(open(menu.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        m_created = std::make_unique<NewTemporaryFile>(
            CreateTemporaryFile(m_folder.Get(), menu.filename().string()));
        EXPECT_TRUE(m_created->file) << m_created->reason;
        if (m_created->file) {
            m_path = menu.parent_path() / m_created->file->Name();
        }
#endif
    }

    [[nodiscard]] const fs::path &Path() const {
        return m_path;
    }

    // As the save does just before its replace. On Windows a file removed
    // while someone has it open goes only once they let go.
    void LetGo() {
#ifdef _WIN32
        if (m_created->file) {
            m_created->file->LetGo();
        }
#endif
    }

private:
#ifndef _WIN32
    Descriptor m_folder;
#endif
    std::unique_ptr<NewTemporaryFile> m_created;
    fs::path m_path;
};

// Two saves in one folder: the clean-up after one removes what a killed save
// left, but not the temporary file of the other, which is still being written.
TEST(ReplaceFileBelow, TheCleanUpSparesTheTemporaryFileOfASaveStillRunning) {
    test::TestFolder game;
    game.WriteFile(kMenu, "the old menu");
    const fs::path killed = fs::path(kMenu) += ".varnholt-6.tmp";
    game.WriteFile(killed, "left by a killed save");
    TemporaryOfALiveSave live(game.Path() / kMenu);
    ASSERT_TRUE(fs::exists(live.Path()));

    const ReplaceOutcome outcome = ReplaceFileBelow(game.Path(), kMenu, "the new menu", {});
    ASSERT_TRUE(outcome.Replaced());
    live.LetGo();
    EXPECT_TRUE(fs::exists(live.Path()));
    EXPECT_FALSE(fs::exists(game.Path() / killed));
    EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), "the new menu");
}

// Every file there is asked about, an empty one as much as any: whether it
// needs a copy is the policy's to say.
TEST(ReplaceFileBelow, ThePolicyIsAskedAboutEveryFileThereAnEmptyOneToo) {
    struct Case {
        const char *name;
        std::optional<std::string> old;
    };
    const Case cases[] = {
        {"no_file", std::nullopt},
        {"an_empty_file", ""},
        {"a_file", "a hand-made menu\n"},
    };
    for (const Case &file : cases) {
        SCOPED_TRACE(file.name);
        test::TestFolder game;
        fs::create_directories(game.Path() / kMenu.parent_path());
        if (file.old) {
            game.WriteFile(kMenu, *file.old);
        }
        std::vector<std::string> asked;
        ReplacePolicy policy;
        policy.keepCopyFirst = [&asked](std::string_view bytes) {
            asked.emplace_back(bytes);
            return true;
        };

        const ReplaceOutcome outcome = ReplaceFileBelow(game.Path(), kMenu, "the new menu", policy);
        EXPECT_TRUE(outcome.Replaced());
        EXPECT_EQ(test::ReadBytes(game.Path() / kMenu), "the new menu");
        const fs::path copy = fs::path(kMenu) += ".bak";
        if (!file.old) {
            EXPECT_TRUE(asked.empty());
            EXPECT_TRUE(outcome.keptCopy.empty());
            continue;
        }
        EXPECT_EQ(asked, std::vector<std::string>{*file.old});
        EXPECT_EQ(outcome.keptCopy, copy);
        EXPECT_EQ(test::ReadBytes(game.Path() / copy), *file.old);
    }
}

#ifndef _WIN32
// Whether the entry `name` of `folder` was opened while `body` ran.
bool OpenedDuring(const fs::path &folder, const std::string &name,
                  const std::function<void()> &body) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
    body();
    bool opened = false;
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t size = 0;
    while ((size = read(watch, buffer, sizeof buffer)) > 0) {
        for (char *at = buffer; at < buffer + size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            opened = opened || (event->len > 0 && name == event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    return opened;
}
#endif

// An empty file's copy holds nothing, as a FIFO or a folder seems to: only a
// regular file counts as it, and what else stands at the name stays, never
// opened (opening a FIFO releases a writer waiting on it).
TEST(ReplaceFileBelow, OnlyARegularFileCountsAsTheCopyOfAnEmptyFile) {
    test::TestFolder game;
    game.WriteFile(kMenu, "");
    const fs::path copy = game.Path() / (fs::path(kMenu) += ".bak");
#ifdef _WIN32
    fs::create_directory(copy);
#else
    ASSERT_EQ(mkfifo(copy.c_str(), 0644), 0);
#endif
    const fs::file_type planted = fs::symlink_status(copy).type();
    ReplacePolicy policy;
    policy.keepCopyFirst = [](std::string_view) { return true; };

    ReplaceOutcome outcome;
    const auto save = [&] {
        outcome = ReplaceFileBelow(game.Path(), kMenu, "the new menu", policy);
    };
#ifdef _WIN32
    save();
#else
    EXPECT_FALSE(OpenedDuring(copy.parent_path(), copy.filename().string(), save));
#endif
    EXPECT_TRUE(outcome.Replaced());
    EXPECT_EQ(outcome.keptCopy, fs::path(kMenu) += ".2.bak");
    EXPECT_EQ(test::ReadBytes(game.Path() / outcome.keptCopy), "");
    EXPECT_EQ(fs::symlink_status(copy).type(), planted);
}

#ifdef _WIN32
// A menu whose bytes cannot be read, because another program holds it without
// any sharing, for longer than a save waits for that.
class UnreadableMenu {
public:
    explicit UnreadableMenu(const test::TestFolder &game)
        : m_menu(game.Path() / kMenu) {
        game.WriteFile(kMenu, kHeld);
        m_held = CreateFileW(m_menu.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(m_held, INVALID_HANDLE_VALUE);
    }
    UnreadableMenu(const UnreadableMenu &) = delete;
    UnreadableMenu &operator=(const UnreadableMenu &) = delete;
    ~UnreadableMenu() { CloseHandle(m_held); }

    static constexpr const char *kReason = kInUseByAnotherProgram;

    // Whether it is as it was, once the other program has let go.
    [[nodiscard]] bool Unchanged() {
        CloseHandle(m_held);
        m_held = INVALID_HANDLE_VALUE;
        return test::ReadBytes(m_menu) == kHeld;
    }

private:
    static constexpr const char *kHeld = "a menu held by another program";
    fs::path m_menu;
    HANDLE m_held = INVALID_HANDLE_VALUE;
};
#else
// A menu whose bytes cannot be read, even by root: a link to this process's
// own memory, which fails a read at its start.
class UnreadableMenu {
public:
    explicit UnreadableMenu(const test::TestFolder &game)
        : m_menu(game.Path() / kMenu) {
        fs::create_directories(m_menu.parent_path());
        fs::create_symlink(kTarget, m_menu);
    }

    static constexpr const char *kReason = "Input/output error";

    [[nodiscard]] bool Unchanged() const {
        return fs::is_symlink(m_menu) && fs::read_symlink(m_menu) == kTarget;
    }

private:
    static constexpr const char *kTarget = "/proc/self/mem";
    fs::path m_menu;
};
#endif

// A file that cannot be read is never replaced: with a copy policy it is the
// copy that failed, as whether the file needs one cannot be told; without,
// the replacement, with the system's reason either way.
TEST(ReplaceFileBelow, AFileThatCannotBeReadIsNeverReplaced) {
    for (const bool withPolicy : {true, false}) {
        SCOPED_TRACE(withPolicy ? "with a copy policy" : "without");
        test::TestFolder game;
        UnreadableMenu menu(game);
        const std::string listing = game.Listing();
        ReplacePolicy policy;
        if (withPolicy) {
            policy.keepCopyFirst = [](std::string_view) { return true; };
        }

        const ReplaceOutcome outcome = ReplaceFileBelow(game.Path(), kMenu, "the new menu", policy);
        EXPECT_FALSE(outcome.Replaced());
        if (withPolicy) {
            ASSERT_TRUE(outcome.copyFailure);
            EXPECT_EQ(outcome.copyFailure->step, CopyFailure::Step::Reading);
            EXPECT_EQ(outcome.copyFailure->reason, UnreadableMenu::kReason);
            EXPECT_FALSE(outcome.failure);
        } else {
            ASSERT_TRUE(outcome.failure);
            EXPECT_EQ(outcome.failure->left, ReplaceFailure::Left::Unchanged);
            EXPECT_EQ(outcome.failure->reason, UnreadableMenu::kReason);
            EXPECT_FALSE(outcome.copyFailure);
        }
        EXPECT_EQ(game.Listing(), listing);
        EXPECT_TRUE(menu.Unchanged());
    }
}

} // namespace
} // namespace varnholt
