// Folders made absolute as the system names them: on Windows a share keeps
// its \\server\share, which libstdc++'s std::filesystem::absolute drops.
#include "FullPath.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

TEST(FullPath, KeepsTheRootAndDropsATrailingSeparator) {
    // Taken at run time, since the expected paths of the relative rows depend on where the tests
    // are started.
    const fs::path working = fs::current_path();
    // named goes in and full must come out. A trailing separator is dropped except where it
    // belongs to the root: "C:\" without it would mean the current folder of that drive.
    const struct {
        const char *what;
        fs::path named;
        fs::path full;
    } cases[] = {
        {"the working directory", "", working},
        {"a folder in it", "SoF2", working / "SoF2"},
        {"with a trailing separator", fs::path("SoF2") += fs::path::preferred_separator,
         working / "SoF2"},
#ifdef _WIN32
        {"a share", L"\\\\nas\\games\\SoF2", L"\\\\nas\\games\\SoF2"},
        {"a share with a trailing backslash", L"\\\\nas\\games\\SoF2\\", L"\\\\nas\\games\\SoF2"},
        {"a share in forward slashes, with ..", L"//nas/games/SoF2/../Mods",
         L"\\\\nas\\games\\Mods"},
        {"a share's root", L"\\\\nas\\games\\", L"\\\\nas\\games\\"},
        {"a share in the long form", L"\\\\?\\UNC\\nas\\games\\SoF2\\",
         L"\\\\?\\UNC\\nas\\games\\SoF2"},
        {"a drive", L"C:\\Games\\.\\SoF2\\", L"C:\\Games\\SoF2"},
        {"a drive's root", L"C:\\", L"C:\\"},
#else
        {"with ..", "/games/SoF2/../Mods/", "/games/Mods"},
        {"the root", "/", "/"},
#endif
    };
    for (const auto &path : cases) {
        SCOPED_TRACE(path.what);
        std::error_code error;
        // The native text is compared because two paths are equal when their elements are, which
        // on Windows would let a forward slash pass for a backslash.
        EXPECT_EQ(FullPath(path.named, error).native(), path.full.native());
        EXPECT_FALSE(error) << error.message();
    }
}

TEST(FullPath, TellsAPathThatDependsOnWhereTheProgramRuns) {
    // On Windows a path needs both a root name and a root to be full. "C:Games\SoF2" depends on
    // the drive's current folder and "\Games\SoF2" on the current drive, while "\\nas" names a
    // server but no share. Whether the folder exists plays no part in the expected answers.
    const struct {
        fs::path path;
        bool full;
    } cases[] = {
        {"SoF2", false},
        {"", false},
#ifdef _WIN32
        {L"C:\\Games\\SoF2", true},
        {L"c:/Games/SoF2", true},
        {L"\\\\nas\\games\\SoF2", true},
        {L"\\\\nas\\games", true},
        {L"\\\\?\\UNC\\nas\\games\\SoF2", true},
        {L"\\\\?\\C:\\Games\\SoF2", true},
        {L"C:Games\\SoF2", false},
        {L"\\Games\\SoF2", false},
        {L"\\\\nas", false},
        {L"\\\\?\\UNC\\nas", false},
#else
        {"/games/SoF2", true},
#endif
    };
    for (const auto &path : cases) {
        SCOPED_TRACE(path.path.string());
        EXPECT_EQ(IsFullPath(path.path), path.full);
    }
}

} // namespace
} // namespace varnholt
