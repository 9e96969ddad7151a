// The start and the saves the window makes, on a real drive through FUSE
// whose reads come back short: the tests' own drive (tests/e2e/SlowDisk.cpp
// with --short-reads), mounted without direct_io, so that the kernel takes a
// short read for the end of the file while the file's size says otherwise.
// What the drive holds is looked at in its own folder, never through it.
#include "MenuScript.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include "ShortReadMessages.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
using namespace short_read_messages;
const std::string kSaved = "Radio Menu is now changed";

const std::string kOwnMenu = test::Fixture("default-all-chosen.menu");

// A menu by hand, different each time: the program's lines with Unix line
// ends and a note of its own.
std::string HandMade(int number) {
    std::string menu = kOwnMenu;
    std::erase(menu, '\r');
    return menu + "// edited by hand, " + std::to_string(number) + "\n";
}

// The copy a save's message names, relative to the game folder; empty when
// it names none.
std::string CopyNamed(const std::string &message) {
    const std::string said = "\nThe old menu was kept as ";
    const std::size_t start = message.find(said);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t from = start + said.size();
    const std::size_t end = message.find('\n', from);
    return message.substr(from, (end == std::string::npos ? message.size() : end) - from - 1);
}

// Choices that differ from round to round, in catalogue and in length.
MenuChoices ChoicesFor(int round) {
    MenuChoices choices;
    choices.catalogue = round % 2 == 0 ? CatalogueKind::Default : CatalogueKind::VoiceManager;
    choices.transparent = round % 3 != 0;
    const int size = CatalogueOf(choices.catalogue).Size();
    for (int slot = 0; slot < KeySlot::kCount; ++slot) {
        if (round % 2 == 1 || slot % 2 == 0) {
            choices.positions[static_cast<std::size_t>(slot)] = (round * 7 + slot * 3) % size + 1;
        }
    }
    return choices;
}

// The drive over `folder` at `mountPoint` while it lives; PERCENT of its reads
// are short, drawn from SEED.
class ShortReadDrive {
public:
    ShortReadDrive(const fs::path &folder, const fs::path &mountPoint, int percent, int seed)
        : m_mountPoint(mountPoint) {
        const char *drive = std::getenv("SHORT_READ_DRIVE");
        if (drive == nullptr || *drive == '\0') {
            m_problem = "the tests' drive was not built (no libfuse3)";
            return;
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            m_problem = "/dev/fuse cannot be opened by this user";
            return;
        }
        const std::string share = std::to_string(percent);
        const std::string draws = std::to_string(seed);
        m_drive = fork();
        if (m_drive == 0) {
            execl(drive, drive, "--short-reads", share.c_str(), draws.c_str(), folder.c_str(),
                  mountPoint.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        for (int look = 0; look < 500 && !Mounted(); ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!Mounted()) {
            m_problem = "nothing could be mounted at " + mountPoint.string();
        }
    }
    ShortReadDrive(const ShortReadDrive &) = delete;
    ShortReadDrive &operator=(const ShortReadDrive &) = delete;
    // The drive unmounts itself when told to end; one that died is unmounted
    // here, so that no dead mount outlives the test.
    ~ShortReadDrive() {
        if (m_drive > 0) {
            kill(m_drive, SIGTERM);
            waitpid(m_drive, nullptr, 0);
        }
        if (Mounted()) {
            const std::string unmount = "fusermount3 -u -z '" + m_mountPoint.string() + "'";
            static_cast<void>(std::system(unmount.c_str()));
        }
    }

    // Empty when mounted; otherwise why not.
    [[nodiscard]] const std::string &Problem() const { return m_problem; }

private:
    [[nodiscard]] bool Mounted() const {
        std::ifstream mounts("/proc/mounts");
        const std::string table{std::istreambuf_iterator<char>(mounts), {}};
        return table.find(" " + m_mountPoint.string() + " fuse") != std::string::npos;
    }

    fs::path m_mountPoint;
    pid_t m_drive = -1;
    std::string m_problem;
};

class ShortReadDrives : public testing::Test {
protected:
    void SetUp() override {
        m_game.AddGameExecutable();
        fs::create_directories((m_game.Path() / kMenu).parent_path());
        setenv("XDG_STATE_HOME", m_state.Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    // The game folder as the program sees it, through the drive.
    [[nodiscard]] const fs::path &Game() const { return m_mountPoint.Path(); }
    // The menu in the drive's own folder.
    [[nodiscard]] std::string MenuHeld() const { return test::ReadBytes(m_game.Path() / kMenu); }
    // Every name in the drive's own folder and every file's bytes, but for
    // what the drive keeps of a file removed while it was open, until it is
    // closed (as drives through libfuse do).
    [[nodiscard]] std::string Held() const {
        std::set<std::string> entries;
        for (const auto &entry : fs::recursive_directory_iterator(m_game.Path())) {
            const std::string name = entry.path().lexically_relative(m_game.Path()).string();
            if (!entry.path().filename().string().starts_with(".fuse_hidden")) {
                entries.insert(name + (entry.is_regular_file() ? "\n" + test::ReadBytes(entry)
                                                               : std::string()));
            }
        }
        std::string held;
        for (const std::string &entry : entries) {
            held += entry + "\n";
        }
        return held;
    }
    // Writes the menu through the drive, as an editor there would, so that
    // the kernel knows its size at once.
    void EditThrough(const std::string &bytes) const {
        std::ofstream out(Game() / kMenu, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.flush());
    }

    test::TestFolder m_game; // the drive's own folder
    test::TestFolder m_mountPoint;
    test::TestFolder m_state; // where saves in place keep their journal
};

TEST_F(ShortReadDrives, WhereEveryReadIsShortNothingIsTakenForTheMenu) {
    ShortReadDrive drive(m_game.Path(), m_mountPoint.Path(), 100, 1);
    if (!drive.Problem().empty()) {
        GTEST_SKIP() << drive.Problem();
    }
    for (const std::string &menu : {HandMade(0), kOwnMenu}) {
        SCOPED_TRACE(menu == kOwnMenu ? "own" : "hand-made");
        EditThrough(menu);
        const std::string before = Held();
        const LoadedMenu loaded = ReadRadioMenu(Game());
        EXPECT_EQ(loaded.problem, kStartMessage);
        const SaveOutcome outcome = WriteRadioMenu(ChoicesFor(1), Game(), loaded.file);
        EXPECT_EQ(outcome.message, kRefusal);
        EXPECT_EQ(Held(), before) << "no copy, no new menu, nothing left";
    }

    // Where there was no menu, the new one cannot be read back either; the
    // next save cannot read it to replace it.
    fs::remove(Game() / kMenu);
    const SaveOutcome first = WriteRadioMenu(ChoicesFor(2), Game(), ReadRadioMenu(Game()).file);
    EXPECT_EQ(first.message, kNotReadBack);
    EXPECT_EQ(MenuHeld(), RenderRadioMenu(ChoicesFor(2)));
    const std::string before = Held();
    EXPECT_EQ(WriteRadioMenu(ChoicesFor(3), Game(), first.menu).message, kRefusal);
    EXPECT_EQ(Held(), before);
}

// Saves as the window makes them, each expecting the menu the last one left,
// with a hand edit now and then followed by a new start; by rename, and in
// place where the menu has a second hard link. A read short now and then is
// read on from: no half copy, no question about a change that never
// happened, no "changed while saving", and a save that says it saved saved.
TEST_F(ShortReadDrives, WhereSomeReadsAreShortNoSaveIsWrong) {
    ShortReadDrive drive(m_game.Path(), m_mountPoint.Path(), 30, 40);
    if (!drive.Problem().empty()) {
        GTEST_SKIP() << drive.Problem();
    }
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "by rename");
        EditThrough(kOwnMenu);
        if (inPlace) {
            fs::create_hard_link(Game() / kMenu, Game() / "link.menu");
        }
        int saved = 0;
        int notReadBack = 0;
        int refused = 0;
        int copies = 0;
        std::optional<FileState> expected;
        std::string handMade;
        for (int round = 0; round < (inPlace ? 100 : 200); ++round) {
            SCOPED_TRACE(round);
            if (round % 10 == 0) {
                handMade = round % 20 == 0 ? HandMade(round) : "";
                if (!handMade.empty()) {
                    EditThrough(handMade);
                }
                const LoadedMenu loaded = ReadRadioMenu(Game());
                ASSERT_EQ(loaded.problem, std::nullopt);
                ASSERT_EQ(loaded.file.bytes, MenuHeld()) << "a start took part of the menu";
                expected = loaded.file;
            }
            const std::string before = MenuHeld();
            const SaveOutcome outcome = WriteRadioMenu(ChoicesFor(round), Game(), expected);
            if (outcome.message == kRefusal) {
                ++refused;
                EXPECT_EQ(MenuHeld(), before);
                continue;
            }
            const bool checked =
                outcome.result == SaveOutcome::Result::Saved && outcome.message.starts_with(kSaved);
            ASSERT_TRUE(checked || (outcome.result == SaveOutcome::Result::Failed &&
                                    outcome.message.starts_with(kNotReadBack)))
                << outcome.message;
            notReadBack += checked ? 0 : 1;
            EXPECT_EQ(MenuHeld(), RenderRadioMenu(ChoicesFor(round)));
            // Each hand-made menu is copied once, whole, under a name of its own.
            const std::string copy = CopyNamed(outcome.message);
            EXPECT_EQ(copy.empty(), handMade.empty()) << outcome.message;
            if (!copy.empty()) {
                EXPECT_EQ(test::ReadBytes(m_game.Path() / copy), handMade) << copy;
                ++copies;
            }
            handMade.clear();
            ++saved;
            ASSERT_TRUE(outcome.menu);
            expected = outcome.menu;
        }
        std::cout << (inPlace ? "in place: " : "by rename: ") << saved << " saved (" << notReadBack
                  << " not read back whole), " << refused << " refused as not read whole, "
                  << copies << " copies\n";
        // Nine short answers in a row, which a read takes to give up, come
        // once in 50,000 reads here: a read that gives up sooner shows.
        EXPECT_EQ(refused + notReadBack, 0);
        EXPECT_EQ(Held().find(".varnholt-"), std::string::npos) << Held();
        fs::remove(Game() / "link.menu");
    }
}

} // namespace
} // namespace varnholt
