#include "ArgumentText.h"

#include <QByteArray>

#include <cstddef>
#include <string>
#include <string_view>

namespace varnholt {

namespace {

bool Continues(std::string_view bytes, std::size_t at, unsigned char low = 0x80,
               unsigned char high = 0xBF) {
    if (at >= bytes.size()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(bytes[at]);
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence at `at`, or 0: no overlong forms, no
// surrogates, nothing above U+10FFFF.
std::size_t SequenceLength(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return Continues(bytes, at + 1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte has a narrower range after some leads: E0 80 would begin an overlong
        // form, and ED A0 80 would be the surrogate U+D800.
        const bool second = lead == 0xE0   ? Continues(bytes, at + 1, 0xA0)
                            : lead == 0xED ? Continues(bytes, at + 1, 0x80, 0x9F)
                                           : Continues(bytes, at + 1);
        return second && Continues(bytes, at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const bool second = lead == 0xF0   ? Continues(bytes, at + 1, 0x90)
                            : lead == 0xF4 ? Continues(bytes, at + 1, 0x80, 0x8F)
                                           : Continues(bytes, at + 1);
        return second && Continues(bytes, at + 2) && Continues(bytes, at + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

QString ArgumentText(const char *bytes) {
    const std::string_view all(bytes);
    QString text;
    for (std::size_t at = 0; at < all.size();) {
        if (const std::size_t length = SequenceLength(all, at); length > 0) {
            text.append(QString::fromUtf8(all.data() + at, static_cast<qsizetype>(length)));
            at += length;
        } else {
            // Only bytes from 0x80 up get here, since ASCII has length 1, so the offset runs from
            // 0 to 0x7F: 0xC3 becomes kFirstStandIn + 0x43.
            text.append(QChar(
                static_cast<char16_t>(kFirstStandIn - 0x80 + static_cast<unsigned char>(all[at]))));
            ++at;
        }
    }
    return text;
}

std::filesystem::path ArgumentPath(const QString &argument) {
    std::string bytes;
    for (qsizetype at = 0; at < argument.size(); ++at) {
        if (IsStandIn(argument, at)) {
            bytes.push_back(static_cast<char>(argument.at(at).unicode() - kFirstStandIn + 0x80));
            continue;
        }
        // Both halves of a surrogate pair must be encoded together; neither half alone has a UTF-8
        // form.
        const qsizetype length =
            argument.at(at).isHighSurrogate() && at + 1 < argument.size() ? 2 : 1;
        bytes += argument.mid(at, length).toUtf8().toStdString();
        at += length - 1;
    }
    return std::filesystem::path(bytes);
}

} // namespace varnholt
