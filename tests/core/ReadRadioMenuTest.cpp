/*
 * Checks how the text of a radio menu becomes choices, from single lines up to a menu file in a
 * game folder. ParseRadioMenu gets table cases built by the small text helpers, and
 * MenuLineSplitter gets one text cut into chunks of several sizes. ReadRadioMenu and
 * OpenRegularFile then work on temporary folders, where what is not a regular file must count as
 * no menu. The FIFO tests run the read on a second thread, because a read that waits would
 * otherwise hang the suite.
 */
#include "ReadRadioMenu.h"

#include "FileHandle.h"
#include "MenuFormat.h"
#include "MenuLines.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace varnholt {
namespace {

using namespace std::string_literals;

constexpr std::string_view kMarker = "// SoF2 voice manager commands";

// The text before the id is 24 characters long: four tabs and the 20 characters up to and
// including the space after vsay_team. The cases that cut a command with substr rely on that
// count, so a change here moves their cutting points.
std::string Command(std::string_view id) {
    return "\t\t\t\texec \"cmd vsay_team "s.append(id) + "\"";
}

// The last line gets its CR LF too. Cases about a missing or odd line end therefore join their
// text by hand.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string &line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Positions left out of the braces become 0, which stands for a slot without a recognised id, so
// {1, 21} means two filled slots and zeros after them. The third member is true in each
// expectation, whatever the text holds.
MenuChoices Expect(CatalogueKind kind, std::array<int, KeySlot::kCount> positions) {
    return {kind, positions, true};
}

constexpr auto Default = CatalogueKind::Default;
constexpr auto VoiceManager = CatalogueKind::VoiceManager;

struct ParseCase {
    const char *name;
    std::string text;
    MenuChoices expected;
};

// An id runs from character 24 to one before the end of the line, whether or not that last
// character is a quote. The first 31 characters of the grenade command thus give "grenad", which
// is unknown and yields 0, while "secure_" without a quote gives "secure", number 41 under the
// marker. With exactly 24 characters the id is empty but the line still takes a slot; with 23 it
// is no command, and the next command gets the first slot.
std::vector<ParseCase> ParseCases() {
    const std::string marker(kMarker);
    std::string elevenCommands;
    // Ten commands fill the slots and the eleventh has a different id, so a parser that overwrote
    // or shifted a slot would show a 6 among the ones.
    for (int i = 0; i < 10; ++i) {
        elevenCommands += Command("advance") + "\r\n";
    }
    elevenCommands += Command("clear") + "\r\n";

    // The catalogue depends on the whole text: 123_go is looked up as a voice manager id even when
    // the marker follows it. The same id can have another number in each catalogue; advance is 1
    // in the default one and 2 in the other. In the NUL case the dropped last character is the
    // NUL, which leaves the quote in the id, so the first slot is 0. The s suffix there keeps the
    // embedded NULs, at which a plain literal would end.
    return {
        {"empty", "", Expect(Default, {})},
        {"marker", Lines({marker}), Expect(VoiceManager, {})},
        {"marker_twice", Lines({marker, "x", marker}), Expect(VoiceManager, {})},
        {"marker_indented", Lines({"\t" + marker}), Expect(Default, {})},
        {"marker_trailing_space", Lines({marker + " "}), Expect(Default, {})},
        {"marker_without_line_end", marker, Expect(VoiceManager, {})},
        {"marker_after_commands", Lines({Command("123_go"), marker}), Expect(VoiceManager, {1})},
        {"one_command", Lines({Command("grenade")}), Expect(Default, {12})},
        {"commands_count_slots_in_order",
         Lines({Command("advance"), "\t\t\ttext        \"^72. ^3Hacked\"", Command("yes_sir")}),
         Expect(Default, {1, 21})},
        {"lone_cr_ends_a_line", Command("advance") + "\r" + Command("clear"),
         Expect(Default, {1, 6})},
        {"cr_at_end_of_file", Command("clear") + "\r", Expect(Default, {6})},
        {"cr_lines_are_two_empty_lines", "\r\r\n" + Command("clear") + "\r\n",
         Expect(Default, {6})},
        {"lone_lf_is_text", Command("advance") + "\n" + Command("clear") + "\n",
         Expect(Default, {})},
        {"lf_only_file_with_marker", marker + "\n" + Command("clear") + "\n", Expect(Default, {})},
        {"unknown_id_still_takes_a_slot", Lines({Command("dance"), Command("clear")}),
         Expect(Default, {0, 6})},
        {"empty_id_takes_a_slot", Lines({Command(""), Command("clear")}), Expect(Default, {0, 6})},
        {"prefix_alone_is_an_empty_id", Lines({Command("").substr(0, 24), Command("clear")}),
         Expect(Default, {0, 6})},
        {"shorter_than_prefix", Lines({"\t\t\t\texec \"cmd vsay_team", Command("clear")}),
         Expect(Default, {6})},
        {"no_closing_quote_loses_a_character", Lines({Command("grenade").substr(0, 31)}),
         Expect(Default, {0})},
        {"no_closing_quote_can_match_another_id",
         Lines({marker, "\t\t\t\texec \"cmd vsay_team secure_"}), Expect(VoiceManager, {41})},
        {"space_before_quote_is_kept", Lines({Command("grenade ")}), Expect(Default, {0})},
        {"three_tabs", Lines({Command("clear").substr(1), Command("advance")}),
         Expect(Default, {1})},
        {"five_tabs", Lines({"\t" + Command("clear"), Command("advance")}), Expect(Default, {1})},
        {"spaces_for_tabs", Lines({"    exec \"cmd vsay_team clear\"", Command("advance")}),
         Expect(Default, {1})},
        {"case_matters", Lines({"\t\t\t\texec \"cmd VSAY_team clear\"", Command("Clear")}),
         Expect(Default, {0})},
        {"default_ids_under_marker", Lines({marker, Command("await_orders"), Command("advance")}),
         Expect(VoiceManager, {0, 2})},
        {"voice_manager_ids_without_marker", Lines({Command("123_go"), Command("advance")}),
         Expect(Default, {0, 1})},
        {"after_the_tenth_command_ignored", elevenCommands,
         Expect(Default, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"nul_and_high_bytes",
         "\0\xff\x80\r\n"s + Command("clear") + "\0"s + "\r\n" + Command("advance"),
         Expect(Default, {0, 1})},
        {"long_command_line", Lines({Command(std::string(5000, 'a')), Command("clear")}),
         Expect(Default, {0, 6})},
        {"long_line_starting_with_marker", Lines({marker + std::string(5000, ' ')}),
         Expect(Default, {})},
    };
}

TEST(ReadRadioMenu, RecognisesOnlyTheMarkerAndCommandLines) {
    for (const ParseCase &c : ParseCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseRadioMenu(c.text), c.expected);
    }
}

// The text splits into "ab", "cd", "e\nf", two empty lines, 3000 times x, and "last". The CR after
// f ends that line, the CR LF behind it ends the first empty line, and the single CR after that
// ends the second.
TEST(ReadRadioMenu, LinesDoNotDependOnHowTheTextIsChunked) {
    const std::string text = "ab\r\ncd\re\nf\r\r\n\r" + std::string(3000, 'x') + "\r\nlast";
    const auto split = [&](std::size_t chunkSize) {
        std::vector<std::pair<std::string, std::size_t>> lines;
        const auto collect = [&](const MenuLine &line) {
            lines.emplace_back(line.head, line.length);
        };
        MenuLineSplitter splitter;
        for (std::size_t at = 0; at < text.size(); at += chunkSize) {
            splitter.Feed(std::string_view(text).substr(at, chunkSize), collect);
            // An empty chunk must change nothing, not even between a CR and its LF. With chunks of
            // three the first one ends in "ab\r" and the LF opens the next; if the empty feed made
            // the splitter forget the CR, that LF would become text of the next line.
            splitter.Feed(std::string_view(), collect);
        }
        // "last" has no line end, so it comes out here and not from Feed.
        splitter.Finish(collect);
        return lines;
    };
    const auto whole = split(text.size());
    ASSERT_EQ(whole.size(), 7U);
    EXPECT_EQ(whole[1].first, "cd");
    EXPECT_EQ(whole[2].first, "e\nf");
    EXPECT_EQ(whole[3].first, "");
    EXPECT_EQ(whole[4].first, "");
    // The length counts the full line although the head is cut at kKeptLength. Without it a long
    // line that merely starts like the marker could not be told from the marker itself.
    EXPECT_EQ(whole[5].second, 3000U);
    EXPECT_EQ(whole[5].first.size(), MenuLineSplitter::kKeptLength);
    EXPECT_EQ(whole[6].first, "last");
    for (std::size_t chunkSize : {1U, 2U, 3U, 7U, 1024U}) {
        SCOPED_TRACE(chunkSize);
        EXPECT_EQ(split(chunkSize), whole);
    }
}

TEST(ReadRadioMenu, MissingMenuGivesDefaultsQuietly) {
    test::TestFolder game;
    game.AddGameExecutable();
    const LoadedMenu loaded = ReadRadioMenu(game.Path());
    EXPECT_EQ(loaded.choices, MenuChoices{});
    EXPECT_EQ(loaded.problem, std::nullopt);
}

// A menu that is there but cannot be read is still a file: a save told to
// expect it stops at any menu, never only at one that appeared.
TEST(ReadRadioMenu, AMenuThatCannotBeReadIsStillAFile) {
    test::TestFolder game;
    game.AddGameExecutable();
    // One byte above the limit is enough to make the menu unreadable while the file itself stays
    // in place.
    game.WriteFile(test::kMenuFile, std::string(menu_format::kLargestMenu + 1, '/'));
    const LoadedMenu loaded = ReadRadioMenu(game.Path());
    ASSERT_TRUE(loaded.problem.has_value());
    EXPECT_TRUE(loaded.file.Exists());
    EXPECT_EQ(loaded.file.bytes, std::nullopt);
    // The same file once it can be read: the same identity.
    game.WriteFile(test::kMenuFile, "");
    EXPECT_EQ(loaded.file.identity, ReadRadioMenu(game.Path()).file.identity);
}

TEST(ReadRadioMenu, FolderInPlaceOfTheMenuCountsAsMissing) {
    test::TestFolder game;
    // The last part of the path becomes a folder as well, so a folder bears the menu's name.
    std::filesystem::create_directories(game.Path() / "base" / "mp" / "ui" / "ingame_radio.menu");
    const LoadedMenu loaded = ReadRadioMenu(game.Path());
    EXPECT_EQ(loaded.choices, MenuChoices{});
    EXPECT_EQ(loaded.problem, std::nullopt);
}

#ifndef _WIN32
// Runs `read`, which must not wait on a FIFO. Should it still be waiting after ten
// seconds, the test fails and `release` lets it go, so that the failure does not
// hang the suite.
template <typename Read, typename Release> auto WithoutWaiting(Read read, Release release) {
    // The async policy forces a separate thread. A deferred call would not start until get(), and
    // wait_for would report deferred, not ready.
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // ADD_FAILURE does not leave the function, so release still runs. Without it get() would
        // wait for good, and so would the future's destructor after an early return.
        ADD_FAILURE() << "still waiting on a FIFO";
        release();
    }
    return result.get();
}

// A writer that comes and goes: a reader waiting in open() then reads the end.
void PassBy(const std::filesystem::path &fifo) {
    // O_NONBLOCK keeps this call itself from waiting: with no reader on the FIFO, open fails at
    // once and close merely gets -1.
    close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
}
#endif

TEST(OpenRegularFile, OpensOnlyARegularFile) {
    test::TestFolder folder;
    folder.WriteFile("menu", "bytes");
    const OpenedFile opened = OpenRegularFile(folder.Path() / "menu");
    ASSERT_EQ(opened.status, OpenedFile::Status::Opened);
    char bytes[8] = {};
    // The buffer is larger than the file, so a count of 5 also shows that the file ends there.
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, opened.file.get()), 5U);
    EXPECT_EQ(std::string_view(bytes, 5), "bytes");

    EXPECT_EQ(OpenRegularFile(folder.Path() / "missing").status, OpenedFile::Status::Absent);
    // Here a regular file stands where a folder is needed. POSIX reports that with another error
    // than a missing name, yet both must give Absent.
    EXPECT_EQ(OpenRegularFile(folder.Path() / "menu" / "below").status, OpenedFile::Status::Absent);
#ifdef _WIN32
    // The null device opens like a file; the opened descriptor tells it apart.
    EXPECT_EQ(OpenRegularFile(L"NUL").status, OpenedFile::Status::Absent);
#else
    // Told apart on the opened descriptor, not by the path beforehand.
    EXPECT_EQ(OpenRegularFile(folder.Path()).status, OpenedFile::Status::Absent);
    EXPECT_EQ(OpenRegularFile("/dev/null").status, OpenedFile::Status::Absent);
    const std::filesystem::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(WithoutWaiting([&] { return OpenRegularFile(fifo).status; }, [&] { PassBy(fifo); }),
              OpenedFile::Status::Absent);
#endif
}

#ifndef _WIN32
// A menu that would keep a blocking reader waiting: a FIFO nobody writes to,
// one a writer holds open without writing, a link to either, or a device that
// never ends. Each counts as no menu at all, at once.
TEST(ReadRadioMenu, NeverWaitsOnWhatIsNotARegularFile) {
    test::TestFolder outside;
    const std::filesystem::path fifo = outside.Path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        const char *name;
        std::filesystem::path target; // empty: the menu itself is a FIFO
        bool writerHoldsItOpen;
    };
    const Case cases[] = {
        {"fifo", {}, false},
        {"fifo_held_open", {}, true},
        {"link_to_fifo", fifo, false},
        {"link_to_fifo_held_open", fifo, true},
        {"link_to_dev_zero", "/dev/zero", false},
        {"link_to_dev_tty", "/dev/tty", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no link or FIFO from the round before is in the way. It
        // holds no game executable, as reading does not need one.
        test::TestFolder game;
        std::filesystem::create_directories(game.Path() / test::kMenuFile.parent_path());
        const std::filesystem::path menu = game.Path() / test::kMenuFile;
        if (c.target.empty()) {
            ASSERT_EQ(mkfifo(menu.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(c.target, menu);
        }
        const std::filesystem::path pipe = c.target.empty() ? menu : c.target;
        int writer = -1;
        int reader = -1;
        if (c.writerHoldsItOpen) {
            // The order matters: opening a FIFO for writing with O_NONBLOCK fails with ENXIO while
            // nobody has it open for reading.
            reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK); // lets the writer open
            writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            ASSERT_GE(writer, 0);
        }

        const LoadedMenu result = WithoutWaiting([&] { return ReadRadioMenu(game.Path()); },
                                                 [&] {
                                                     // Closing the writer gives a waiting read its end of
                                                     // file. The exchange leaves -1 behind, so the
                                                     // clean-up below does not close the same descriptor
                                                     // number a second time.
                                                     close(std::exchange(writer, -1));
                                                     // This and the next call free a reader stuck in
                                                     // open(), whether the menu is a link to the outer
                                                     // FIFO or a FIFO itself.
                                                     PassBy(fifo);
                                                     PassBy(menu);
                                                 });
        EXPECT_EQ(result.choices, MenuChoices{});
        EXPECT_EQ(result.problem, std::nullopt);
        if (writer >= 0) {
            close(writer);
        }
        if (reader >= 0) {
            close(reader);
        }
    }
}

TEST(ReadRadioMenu, ReadsThroughALinkToTheMenu) {
    test::TestFolder shared;
    shared.WriteFile("ingame_radio.menu", test::Fixture("voice-manager-panel.menu"));
    test::TestFolder game;
    std::filesystem::create_directories(game.Path() / test::kMenuFile.parent_path());
    std::filesystem::create_symlink(shared.Path() / "ingame_radio.menu",
                                    game.Path() / test::kMenuFile);
    const LoadedMenu loaded = ReadRadioMenu(game.Path());
    EXPECT_EQ(loaded.problem, std::nullopt);
    // The same numbers as when the fixture lies in the game folder itself, so the link makes no
    // difference to the result.
    EXPECT_EQ(loaded.choices, Expect(VoiceManager, {1, 0, 14, 0, 52, 64, 0, 22, 0, 15}));
}
#endif

TEST(ReadRadioMenu, ReadsTheFileBelowTheGameFolder) {
    test::TestFolder game;
    game.WriteFile(test::kMenuFile, test::Fixture("voice-manager-panel.menu"));
    const LoadedMenu loaded = ReadRadioMenu(game.Path());
    EXPECT_EQ(loaded.problem, std::nullopt);
    EXPECT_EQ(loaded.choices, Expect(VoiceManager, {1, 0, 14, 0, 52, 64, 0, 22, 0, 15}));
}

} // namespace
} // namespace varnholt
