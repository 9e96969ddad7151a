#include "TypedFolder.h"

#include <QDir>

#include <string>

namespace varnholt {

namespace {

constexpr QLatin1StringView kFileScheme("file://");

// Without "." and "..", and without a separator at the end (but for a root).
std::filesystem::path Clean(const std::filesystem::path &path) {
    std::filesystem::path clean = path.lexically_normal();
    // "/games/sof2/" has no file name after its last slash, so its parent "/games/sof2" is taken;
    // "/" has no relative part and stays.
    if (!clean.has_filename() && clean.has_relative_path()) {
        clean = clean.parent_path();
    }
    return clean;
}

} // namespace

std::filesystem::path PathOfText(const QString &text) {
#ifdef Q_OS_WIN
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(text.toStdString());
#endif
}

QString TextOfPath(const std::filesystem::path &path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QString::fromStdString(path.native());
#endif
}

std::optional<std::filesystem::path> PathOfFileUri(const QByteArray &uri) {
    if (!uri.startsWith(QByteArrayView(kFileScheme.data(), kFileScheme.size()))) {
        return std::nullopt;
    }
    const QByteArray rest = uri.mid(kFileScheme.size());
    const qsizetype pathStart = rest.indexOf('/');
    const QByteArray host = rest.left(pathStart);
    if (pathStart < 0 || (!host.isEmpty() && host != "localhost")) {
        return std::nullopt;
    }
    // Decoded only after the split, so an escaped slash (%2F) cannot end the host.
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest.mid(pathStart));
#ifdef Q_OS_WIN
    // file:///C:/Games/SoF2 names C:/Games/SoF2.
    const QString text = QString::fromUtf8(bytes);
    const bool drive = text.size() >= 3 && text.at(2) == QLatin1Char(':');
    return Clean(PathOfText(drive ? text.mid(1) : text));
#else
    return Clean(std::filesystem::path(bytes.toStdString()));
#endif
}

std::filesystem::path TypedFolder(const QString &typed, const std::filesystem::path &shown) {
    QString text = typed.trimmed();
    for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\'')}) {
        if (text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote)) {
            text = text.mid(1, text.size() - 2).trimmed();
        }
    }
    // An address that gives no local path falls through and is treated as an ordinary name.
    if (text.startsWith(kFileScheme)) {
        if (std::optional<std::filesystem::path> path = PathOfFileUri(text.toUtf8())) {
            return *path;
        }
    }
#ifndef Q_OS_WIN
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
        text = QDir::homePath() + text.mid(1);
    }
#endif
    if (text.isEmpty()) {
        return Clean(shown);
    }
    // Joining with an absolute path yields that path alone, so `shown` counts only for relative
    // names.
    return Clean(shown / PathOfText(text));
}

} // namespace varnholt
