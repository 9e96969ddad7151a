#pragma once

#include "FailureCode.h"

#include <filesystem>
#include <optional>

namespace varnholt {

// Windows: puts the file `from` in the place of `to`, written through: it
// returns only once the new name is on disk. An existing `to` is replaced so
// that the new file keeps what the old one carried (attributes, access list,
// creation time, named streams), and is left alone while another program holds
// it against being replaced; a brief hold, as a virus scanner's, is waited out
// for about half a second. On failure, the reason in Windows' words, with its
// code.
[[nodiscard]] std::optional<Failure> MoveIntoPlace(const std::filesystem::path &from,
                                                   const std::filesystem::path &to);

} // namespace varnholt
