// The places the search is given on Linux, from the environment it finds.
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
    SetVariable(const char *name, const std::optional<std::string> &value)
        : m_name(name) {
        if (const char *old = std::getenv(name)) {
            m_old = old;
        }
        Put(value);
    }
    ~SetVariable() { Put(m_old); }
    SetVariable(const SetVariable &) = delete;
    SetVariable &operator=(const SetVariable &) = delete;

private:
    void Put(const std::optional<std::string> &value) {
        if (value) {
            ::setenv(m_name, value->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

    const char *m_name;
    std::optional<std::string> m_old;
};

std::vector<std::string> Natives(const std::vector<fs::path> &paths) {
    std::vector<std::string> natives;
    for (const fs::path &path : paths) {
        natives.push_back(path.native());
    }
    return natives;
}

// Compared as text: two spellings of one folder are not the same place name.
TEST(ThisSystemsGamePlaces, TakesHomeAndThePrefixFromTheEnvironmentCleaned) {
    const struct {
        const char *name;
        std::optional<std::string> home;
        std::optional<std::string> winePrefix;
        // The first Steam install looked at, in the home folder.
        std::string steam;
        // WINEPREFIX's prefix, then the home's own.
        std::vector<std::string> winePrefixes;
    } cases[] = {
        {"plain", "/home/p", std::nullopt, "/home/p/.local/share/Steam", {"/home/p/.wine"}},
        {"home cleaned",
         "//home/x/../p/",
         std::nullopt,
         "/home/p/.local/share/Steam",
         {"/home/p/.wine"}},
        {"no home: the root", std::nullopt, std::nullopt, "/.local/share/Steam", {"/.wine"}},
        {"empty home: the root", "", std::nullopt, "/.local/share/Steam", {"/.wine"}},
        {"empty prefix: none", "/home/p", "", "/home/p/.local/share/Steam", {"/home/p/.wine"}},
        {"prefix cleaned",
         "/home/p",
         "/games/../wine//pfx/",
         "/home/p/.local/share/Steam",
         {"/wine/pfx", "/home/p/.wine"}},
        {"relative prefix kept relative",
         "/home/p",
         "./pfx/.",
         "/home/p/.local/share/Steam",
         {"pfx", "/home/p/.wine"}},
        {"home's bytes kept",
         "/home/caf\xe9",
         std::nullopt,
         "/home/caf\xe9/.local/share/Steam",
         {"/home/caf\xe9/.wine"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SetVariable home("HOME", c.home);
        const SetVariable winePrefix("WINEPREFIX", c.winePrefix);
        const GamePlaces places = ThisSystemsGamePlaces();
        ASSERT_FALSE(places.steamInstalls.empty());
        EXPECT_EQ(places.steamInstalls.front().native(), c.steam);
        EXPECT_EQ(Natives(places.winePrefixes), c.winePrefixes);
        // The Steam Deck's card, at no user's folder.
        EXPECT_EQ(Natives(places.drives), std::vector<std::string>{"/run/media/mmcblk0p1"});
    }
}

} // namespace
} // namespace varnholt
