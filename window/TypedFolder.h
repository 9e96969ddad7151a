#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>

namespace varnholt {

// A text as a path: on Linux its UTF-8 bytes, on Windows its UTF-16.
[[nodiscard]] std::filesystem::path PathOfText(const QString &text);

// A path's name as the player reads it (a byte that is not UTF-8 as �).
[[nodiscard]] QString TextOfPath(const std::filesystem::path &path);

// The local path a file:// address names, its escapes decoded to bytes;
// nothing for any other address, and for a file on another host.
[[nodiscard]] std::optional<std::filesystem::path> PathOfFileUri(const QByteArray &uri);

// What the player typed or pasted into the chooser's folder field, as a path
// without "." and ".." in it: the quotes around a path copied from a file
// manager and a file:// address are taken off, ~ is the home folder (on
// Linux), and a relative name is taken in `shown`. Empty text is `shown`.
[[nodiscard]] std::filesystem::path TypedFolder(const QString &typed,
                                                const std::filesystem::path &shown);

} // namespace varnholt
