#pragma once

#include "TestFolder.h"

#include <string>

// What the player reads when the menu's reads end before its size, written
// out here by hand once for the tests of the reader and of the drive.
namespace varnholt::short_read_messages {

inline const std::string kNotWhole =
    "it could not be read whole (its reads ended before the size the drive gives for it)";
inline const std::string kStartMessage = "Could not read " + test::kMenuFile.string() + ": " +
                                         kNotWhole + ".\nThe lists start without choices.";
inline const std::string kRefusal = "Could not save " + test::kMenuFile.string() + ": " +
                                    kNotWhole + ".\nThe radio menu was not changed.";
inline const std::string kNotReadBack =
    "Could not save " + test::kMenuFile.string() + ": " + kNotWhole +
    ".\nThe new radio menu is in place, but it could not be read back to see that no other "
    "program wrote it meanwhile.";

} // namespace varnholt::short_read_messages
