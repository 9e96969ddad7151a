#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace varnholt {

// This program's temporary files sit beside the file they replace, named
// "<name>.varnholt-<number>.tmp". No leading dot: some platforms hide such files.
[[nodiscard]] std::filesystem::path TemporaryNameBeside(const std::filesystem::path &target,
                                                        unsigned number);

// True when `fileName` has exactly the form of TemporaryNameBeside's names for
// a target named `targetName`.
[[nodiscard]] bool IsTemporaryNameOf(const std::filesystem::path &fileName,
                                     const std::filesystem::path &targetName);

// The temporary file of a copy being kept of `target` is named as one of the
// first copy's (KeepCopyBeside's): one that a kill cut short is then never
// taken for a temporary of the file itself, which may hold another program's
// work, and is removed whatever it holds, since what it copied is still there.
[[nodiscard]] std::filesystem::path CopysTemporaryTarget(const std::filesystem::path &target);

// What one try to create a file at a temporary name came to.
enum class NameTry {
    Made,
    // Something else has the name, or took it before the file was held.
    Taken,
    Failed,
};

// Makes a temporary file beside `target` through `create`, which is given a
// name of TemporaryNameBeside's with a random number and makes the file there,
// never over anything: while it finds the name taken it is given another, a
// hundred times at most, so that a name someone else chose is never reused and
// a folder full of them still ends the search. The name made, or nothing when
// `create` failed or every name it was given was taken; `create` keeps why.
[[nodiscard]] std::optional<std::filesystem::path>
MakeTemporaryBeside(const std::filesystem::path &target,
                    const std::function<NameTry(const std::filesystem::path &name)> &create);

} // namespace varnholt
