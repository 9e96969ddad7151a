#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace varnholt::test {

// Where the game keeps its radio menu, spelt out apart from the code under test.
inline const std::filesystem::path kMenuFile =
    std::filesystem::path("base") / "mp" / "ui" / "ingame_radio.menu";

// A fresh, empty directory that is removed with everything in it.
class TestFolder {
public:
    TestFolder();
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;
    ~TestFolder();

    [[nodiscard]] const std::filesystem::path &Path() const { return m_path; }
    // Makes the folder look like the game's: the executable is there.
    void AddGameExecutable() const;
    void WriteFile(const std::filesystem::path &relative, std::string_view bytes) const;
    // Every entry below the folder, as paths relative to it, sorted.
    [[nodiscard]] std::string Listing() const;
    // The listing followed by every file's bytes and every link's target: equal
    // snapshots, unchanged folder.
    [[nodiscard]] std::string Snapshot() const;

private:
    std::filesystem::path m_path;
};

[[nodiscard]] std::string ReadBytes(const std::filesystem::path &path);

// A golden fixture from tests/data, or from the copy VARNHOLT_TEST_DATA names.
[[nodiscard]] std::string Fixture(std::string_view name);

// Empty when equal; otherwise where the bytes first differ, by line and offset.
[[nodiscard]] std::string FirstDifference(std::string_view expected, std::string_view actual);

} // namespace varnholt::test
