#include "CleanPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

template <typename Text> void ExpectCleaned(const std::vector<std::pair<Text, Text>> &cases) {
    for (const auto &[written, cleaned] : cases) {
        const std::u8string shown = fs::path(written).u8string();
        SCOPED_TRACE(std::string(shown.begin(), shown.end()));
        EXPECT_EQ(CleanPath(fs::path(written)).native(), fs::path(cleaned).native());
    }
}

// What QDir::cleanPath (Qt 6.4) gave on Linux, which named the search's
// places before.
std::vector<std::pair<std::string, std::string>> LinuxCases() {
    return {
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"///", "/"},
        {"//a", "/a"},
        {"/a/", "/a"},
        {"/a//b", "/a/b"},
        {"/a/./b/", "/a/b"},
        {"/a/.", "/a"},
        {"/a/b/..", "/a"},
        {"/a/...", "/a/..."},
        {"a", "a"},
        {"a/", "a"},
        {"./a", "a"},
        {".", "."},
        {"./", "."},
        {"a/..", "."},
        {"x/../", "."},
        {".a/..", "."},
        {"..", ".."},
        {"../", ".."},
        {"../..", "../.."},
        {"..//./a", "../a"},
        {"a/../..", ".."},
        {"a/b/../../..", ".."},
        {"../a/..", ".."},
        {"a/../../b/..", ".."},
        // A step up from the root stays as it is written.
        {"/..", "/.."},
        {"/../a", "/../a"},
        {"/../..", "/../.."},
        {"/a/../../b", "/../b"},
        // A backslash is part of a name on Linux.
        {"a\\b/", "a\\b"},
        {"~", "~"},
        // Not UTF-8: the name's own bytes are kept (Qt turned them into U+FFFD).
        {"/home/caf\xe9/", "/home/caf\xe9"},
    };
}

// The same on Windows, where Qt also took a backslash for a separator and
// kept drives and servers as roots.
std::vector<std::pair<std::wstring, std::wstring>> WindowsCases() {
    return {
        {L"", L""},
        {L"/", L"/"},
        {L"//", L"/"},
        {L"C:", L"C:"},
        {L"C:/", L"C:/"},
        {L"C:\\", L"C:/"},
        {L"C:\\\\a", L"C:/a"},
        {L"C:\\Program Files (x86)\\", L"C:/Program Files (x86)"},
        {L"c:/program files (x86)/steam", L"c:/program files (x86)/steam"},
        {L"C:\\a\\..\\b", L"C:/b"},
        {L"D:\\a\\.\\b\\..\\", L"D:/a"},
        {L"C:\\..", L"C:/.."},
        {L"C:/../a", L"C:/../a"},
        {L"C:/a/../..", L"C:/.."},
        {L"C:..", L"C:.."},
        {L"C:foo\\..", L"C:"},
        {L"C:a/../..", L"C:.."},
        {L"C:./a", L"C:a"},
        {L"\\\\server\\share\\x\\", L"//server/share/x"},
        {L"\\\\server", L"//server"},
        {L"\\\\server\\", L"//server"},
        {L"//server/share/../..", L"//server/.."},
        {L"\\\\server\\..\\x", L"//server/../x"},
        {L"///x", L"///x"},
        {L"\\\\\\x\\y", L"///x/y"},
        {L"\\a\\\\b", L"/a/b"},
        {L"\\..\\a", L"/../a"},
        {L"a\\..\\..", L".."},
        {L".\\a\\", L"a"},
        {L"C:\\Spiele \u00fc\\", L"C:/Spiele \u00fc"},
    };
}

TEST(CleanPath, CleansAsTheToolkitDid) {
    if (fs::path::preferred_separator == '\\') {
        ExpectCleaned(WindowsCases());
    } else {
        ExpectCleaned(LinuxCases());
    }
}

} // namespace
} // namespace varnholt
