/*
 * Gives a test a temporary directory of its own and turns its contents into text that can be
 * compared. The constructor makes the directory, WriteFile fills it, Listing and Snapshot walk it,
 * and the destructor deletes it. ReadBytes serves both Snapshot and Fixture, and FirstDifference
 * describes where two texts part. Failing to create, write or open something throws, so a test
 * stops there instead of comparing wrong data.
 */
#include "TestFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>

namespace varnholt::test {

namespace fs = std::filesystem;

TestFolder::TestFolder() {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("varnholt-test-" + std::to_string(seed()));
        // False means the name is already taken, so another run's folder is not adopted and a new
        // number is tried. Other failures throw.
        if (fs::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary test folder could be created");
}

TestFolder::~TestFolder() {
    // The calls below take this error code because an exception leaving a destructor would end the
    // program.
    std::error_code ignored;
    // Tests leave read-only entries behind; make them removable first.
    // Links are skipped: changing a link's mode changes the file it leads to,
    // which may lie outside the folder.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored)) {
            // Done while the iterator stands on a directory, before increment opens it, so a
            // folder without read permission can still be entered.
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(m_path, ignored);
}

void TestFolder::AddGameExecutable() const {
    WriteFile("SoF2MP.exe", "MZ");
}

void TestFolder::WriteFile(const fs::path &relative, std::string_view bytes) const {
    // An absolute path would replace m_path in this join and land outside the folder.
    const fs::path path = m_path / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("could not write " + path.string());
    }
}

std::string TestFolder::Listing() const {
    // Directory iteration has no fixed order; the set sorts the names.
    std::set<std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(m_path)) {
        // Not fs::relative: it would resolve links to where they lead.
        entries.insert(entry.path().lexically_relative(m_path).generic_string());
    }
    std::string listing;
    for (const std::string &entry : entries) {
        listing += entry + "\n";
    }
    return listing;
}

std::string TestFolder::Snapshot() const {
    std::string snapshot = Listing();
    for (const auto &entry : fs::recursive_directory_iterator(m_path)) {
        const std::string name = entry.path().lexically_relative(m_path).generic_string();
        // Asked first, because is_regular_file follows links and would record the target's bytes
        // in place of the link.
        if (entry.is_symlink()) {
            snapshot += name + " -> " + fs::read_symlink(entry.path()).generic_string() + "\n";
        } else if (entry.is_regular_file()) {
            snapshot += name + ":" + ReadBytes(entry.path()) + "\n";
        }
    }
    return snapshot;
}

std::string ReadBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("could not read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Fixture(std::string_view name) {
    // A test that drops to another user reads a copy: the checkout may sit in a
    // folder only its owner can enter.
    const char *copy = std::getenv("VARNHOLT_TEST_DATA");
    // A variable set to nothing counts as unset.
    return ReadBytes(fs::path(copy && *copy ? copy : VARNHOLT_TEST_DATA_DIR) / name);
}

std::string FirstDifference(std::string_view expected, std::string_view actual) {
    // With both ends given, the comparison stops at the end of the shorter text: "ab" against
    // "abc" differs at byte 2, where the expected excerpt is empty.
    const auto [e, a] =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (e == expected.end() && a == actual.end()) {
        return {};
    }
    const auto offset = static_cast<std::size_t>(e - expected.begin());
    const auto line = 1 + std::count(expected.begin(), e, '\n');
    const auto excerpt = [offset](std::string_view bytes) {
        std::string shown;
        for (char c : bytes.substr(std::min(offset, bytes.size()), 40)) {
            shown += c == '\r'   ? std::string("\\r")
                     : c == '\n' ? std::string("\\n")
                     : c == '\t' ? std::string("\\t")
                                 : std::string(1, c);
        }
        return shown;
    };
    return "first difference at byte " + std::to_string(offset) + " (line " + std::to_string(line) +
           "): expected \"" + excerpt(expected) + "\", got \"" + excerpt(actual) + "\"; sizes " +
           std::to_string(expected.size()) + " and " + std::to_string(actual.size());
}

} // namespace varnholt::test
