// The places the search is given on Windows, from the environment it finds.
#include "ThisSystemsGamePlaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

// Sets a variable for one test, or unsets it, and puts back what was there.
class SetVariable {
public:
    SetVariable(const wchar_t *name, const std::optional<std::wstring> &value)
        : m_name(name) {
        // The old value is copied before Put, because changing the environment can make the
        // pointer from _wgetenv stale. A variable that was not set leaves m_old empty, and the
        // destructor then unsets it again.
        if (const wchar_t *old = _wgetenv(name)) {
            m_old = old;
        }
        Put(value);
    }
    ~SetVariable() { Put(m_old); }
    // A copy would put the old value back a second time, perhaps over a later change.
    SetVariable(const SetVariable &) = delete;
    SetVariable &operator=(const SetVariable &) = delete;

private:
    void Put(const std::optional<std::wstring> &value) {
        // An empty value unsets it.
        _wputenv_s(m_name, value ? value->c_str() : L"");
    }

    // Only the pointer is kept, so the name must outlive the object, as a literal does.
    const wchar_t *m_name;
    std::optional<std::wstring> m_old;
};

// Comparing paths on Windows goes part by part and takes C:/Games and C:\Games as equal; the
// native text tells them apart.
std::vector<std::wstring> Natives(const std::vector<fs::path> &paths) {
    std::vector<std::wstring> natives;
    for (const fs::path &path : paths) {
        natives.push_back(path.native());
    }
    return natives;
}

// Compared as text: two spellings of one folder are not the same place name.
TEST(ThisSystemsGamePlaces, TakesProgramFilesAndTheDriveFromTheEnvironment) {
    const std::optional<std::wstring> unset;
    const struct {
        const char *name;
        std::optional<std::wstring> programFilesX86;
        std::optional<std::wstring> programFiles;
        std::optional<std::wstring> programW6432;
        std::optional<std::wstring> systemDrive;
        // In the order expected: the program folders, without unset ones and repeats, then the two
        // game folders on the system drive. In the first row two of the three program variables
        // agree, which leaves two program folders and four entries in all.
        std::vector<std::wstring> installFolders;
    } cases[] = {
        {"as 64-bit Windows sets them",
         L"C:\\Program Files (x86)",
         L"C:\\Program Files",
         L"C:\\Program Files",
         L"C:",
         {L"C:/Program Files (x86)", L"C:/Program Files", L"C:/Games", L"C:/GOG Games"}},
        {"32-bit Windows, no drive named: C:",
         unset,
         L"C:\\Program Files",
         unset,
         unset,
         {L"C:/Program Files", L"C:/Games", L"C:/GOG Games"}},
        {"the same folder once cleaned is looked in once",
         L"D:\\Apps\\..\\Programs\\",
         L"D:/Programs",
         L"D:\\Programs\\.",
         L"D:",
         {L"D:/Programs", L"D:/Games", L"D:/GOG Games"}},
        {"UTF-16 kept",
         unset,
         L"C:\\Programme \u00fc",
         unset,
         L"E:",
         {L"C:/Programme \u00fc", L"E:/Games", L"E:/GOG Games"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All four variables are set or unset in each row, so the machine's own values cannot
        // reach the result. The objects need names: an unnamed one would restore its variable at
        // the end of its own statement, before the places are asked for.
        const SetVariable x86(L"ProgramFiles(x86)", c.programFilesX86);
        const SetVariable programFiles(L"ProgramFiles", c.programFiles);
        const SetVariable w6432(L"ProgramW6432", c.programW6432);
        const SetVariable drive(L"SystemDrive", c.systemDrive);
        EXPECT_EQ(Natives(ThisSystemsGamePlaces().installFolders), c.installFolders);
    }
}

} // namespace
} // namespace varnholt
