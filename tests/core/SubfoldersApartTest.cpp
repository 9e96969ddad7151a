/*
 * Checks the listing of a folder's subfolders that arrives through a pipe: first the decoding of
 * its records alone, then the whole lister against real folders. Record builds the bytes that
 * DecodeFolderRecords takes apart. The two lister tests share one loop: poll waits for the pipe,
 * Take adds what has come to the entries, and its result says whether the listing has ended. The
 * loop gives up after 30 seconds, which fails the test.
 */
#include "SubfoldersApart.h"
#include "posix/SubfoldersPipe.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace varnholt {
namespace {

std::string Record(std::int64_t modified, const std::string &name) {
    std::string record(sizeof modified, '\0');
    std::memcpy(record.data(), &modified, sizeof modified);
    // The zero is added as a character, since a "\0" literal would append nothing. Record(7, "mp")
    // is 11 bytes: eight of time, two of name and the zero.
    return record + name + '\0';
}

// Records arrive through a pipe in pieces of any size: only whole ones are
// taken, and what is left of a record waits for the rest.
TEST(SubfoldersApart, DecodesWholeRecordsAndKeepsAPartOne) {
    const std::string stream =
        Record(1700000000, "base") + Record(-5, "ÿ odd \x01") + Record(0, "");
    std::vector<FolderEntry> entries;
    std::string pending;
    // Byte by byte, the stream breaks at every possible place. The time of "base" holds zero bytes
    // itself, so a zero ends a record only after its first eight bytes.
    for (const char byte : stream) {
        pending += byte;
        DecodeFolderRecords(pending, entries);
    }
    EXPECT_TRUE(pending.empty());
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0].name, "base");
    EXPECT_EQ(entries[0].modified, 1700000000);
    EXPECT_EQ(entries[1].name, "ÿ odd \x01");
    EXPECT_EQ(entries[1].modified, -5);
    EXPECT_EQ(entries[2].name, "");

    // Ten bytes are the whole time and "mp", so only the closing zero is missing.
    std::string part = Record(7, "mp").substr(0, 10);
    EXPECT_FALSE(DecodeFolderRecords(part, entries));
    EXPECT_EQ(part.size(), 10U);
    EXPECT_EQ(entries.size(), 3U);
}

// Folders and links to folders are listed; files, dangling links and links to
// files are not.
TEST(SubfoldersApart, ListsTheFoldersAndTheLinksToFolders) {
    const test::TestFolder folder;
    std::filesystem::create_directory(folder.Path() / "base");
    folder.WriteFile("readme.txt", "text");
    std::filesystem::create_directory_symlink(folder.Path() / "base", folder.Path() / "linked");
    std::filesystem::create_symlink(folder.Path() / "readme.txt", folder.Path() / "to-file");
    std::filesystem::create_symlink(folder.Path() / "gone", folder.Path() / "dangling");

    SubfoldersApart lister(folder.Path());
    ASSERT_GE(SubfoldersPipe(lister), 0);
    std::vector<FolderEntry> entries;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < until) {
        pollfd readable{SubfoldersPipe(lister), POLLIN, 0};
        ::poll(&readable, 1, 1000);
        ended = lister.Take(entries);
    }
    ASSERT_TRUE(ended);
    std::vector<std::string> names;
    for (const FolderEntry &entry : entries) {
        names.push_back(entry.name.string());
    }
    // A folder is read in no fixed order.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"base", "linked"}));
}

TEST(SubfoldersApart, EndsAtOnceForAFolderThatIsNotThere) {
    const test::TestFolder folder;
    SubfoldersApart lister(folder.Path() / "missing");
    std::vector<FolderEntry> entries;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended && std::chrono::steady_clock::now() < until) {
        // poll skips a negative descriptor, so without a pipe it waits out its second and Take
        // still decides.
        pollfd readable{SubfoldersPipe(lister), POLLIN, 0};
        ::poll(&readable, 1, 1000);
        ended = lister.Take(entries);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(entries.empty());
}

} // namespace
} // namespace varnholt
