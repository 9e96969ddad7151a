#pragma once

#include <filesystem>

namespace varnholt {

// Windows: holds a file open for reading with sharing that lets others read it
// and rename or delete it, but refuses every program that would open it for
// writing, for as long as it is held. Holds nothing where the file cannot be
// opened so (a program has it open for writing already, or it is absent).
class WritersKeptOut {
public:
    explicit WritersKeptOut(const std::filesystem::path &file);
    WritersKeptOut(const WritersKeptOut &) = delete;
    WritersKeptOut &operator=(const WritersKeptOut &) = delete;
    ~WritersKeptOut();

    // Lets writers in again.
    void Release();

private:
    void *m_handle;
};

} // namespace varnholt
