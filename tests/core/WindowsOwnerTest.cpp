// Who owns what stands at a copy's name, on Windows. Another user's file can
// be made only from outside the program (under wine, by root giving a file to
// another user), so the game folder comes from another-users-copy.sh.
#include "WriteRadioMenu.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <windows.h>

#include <aclapi.h>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

const fs::path &kMenu = test::kMenuFile;
const MenuChoices kChoices{CatalogueKind::VoiceManager, {3, 0, 64, 1, 0, 0, 0, 0, 0, 7}, false};

// Whether the two files have one owner.
bool SameOwner(const fs::path &a, const fs::path &b) {
    PSID owners[2] = {nullptr, nullptr};
    PSECURITY_DESCRIPTOR security[2] = {nullptr, nullptr};
    const fs::path *paths[2] = {&a, &b};
    for (int file = 0; file < 2; ++file) {
        EXPECT_EQ(GetNamedSecurityInfoW(paths[file]->c_str(), SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION, &owners[file], nullptr, nullptr,
                                        nullptr, &security[file]),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    const bool same =
        owners[0] != nullptr && owners[1] != nullptr && EqualSid(owners[0], owners[1]);
    LocalFree(security[0]);
    LocalFree(security[1]);
    return same;
}

// Another user copied the player's hand-made menu to the copy's name: theirs to
// rewrite once the save is done, so no copy of the player's, and the save keeps
// its own under the next name.
TEST(WindowsOwner, AnotherUsersFileAtTheCopysNameIsNoCopyOfThePlayers) {
    const wchar_t *prepared = _wgetenv(L"VARNHOLT_ANOTHER_USERS_COPY");
    if (prepared == nullptr) {
        GTEST_SKIP() << "run by another-users-copy.sh, which gives the copy to another user";
    }
    const fs::path game = prepared;
    const fs::path menu = game / kMenu;
    const fs::path theirs = fs::path(menu) += ".bak";
    const std::string handMade = test::ReadBytes(menu);
    ASSERT_EQ(test::ReadBytes(theirs), handMade);
    ASSERT_FALSE(SameOwner(menu, theirs)) << "the copy is the player's: this proves nothing";

    EXPECT_EQ(WriteRadioMenu(kChoices, game).message,
              "Radio Menu is now changed\nThe old menu was kept as " + kMenu.string() + ".2.bak.");
    EXPECT_EQ(test::ReadBytes(theirs), handMade);
    EXPECT_EQ(test::ReadBytes(fs::path(menu) += ".2.bak"), handMade);
}

} // namespace
} // namespace varnholt
