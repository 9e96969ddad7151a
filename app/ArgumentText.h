#pragma once

#include <QString>

#include <filesystem>

namespace varnholt {

#ifndef _WIN32
// A command line argument as the parser reads it. On Linux an argument is
// bytes, and a folder's name need not be UTF-8 (an old archive unpacked with
// Latin-1 names): each byte that is not part of valid UTF-8 is kept as one
// stand-in character (U+DC80 to U+DCFF), so that no byte is lost.
[[nodiscard]] QString ArgumentText(const char *bytes);
#endif

// The stand-ins of ArgumentText, for the bytes 0x80 to 0xFF.
inline constexpr char16_t kFirstStandIn = 0xDC80;
inline constexpr char16_t kLastStandIn = 0xDCFF;

// Whether the character at `at` is one of those stand-ins, and not the low
// half of a pair, which may fall in the same range.
[[nodiscard]] bool IsStandIn(const QString &text, qsizetype at);

// The path an argument names, byte for byte as it was given (on Windows, the
// exact UTF-16).
[[nodiscard]] std::filesystem::path ArgumentPath(const QString &argument);

// An argument as the player reads it: the bytes that are not UTF-8 show as
// the replacement character.
[[nodiscard]] QString ShownArgument(const QString &argument);

} // namespace varnholt
