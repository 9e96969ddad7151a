#include "ArgumentText.h"

namespace varnholt {

bool IsStandIn(const QString &text, qsizetype at) {
    const char16_t unit = text.at(at).unicode();
    // U+1F480 is D83D DC80: its low half lies in the range but follows a high surrogate.
    return unit >= kFirstStandIn && unit <= kLastStandIn &&
           (at == 0 || !text.at(at - 1).isHighSurrogate());
}

QString ShownArgument(const QString &argument) {
    QString shown = argument;
    for (qsizetype at = 0; at < shown.size(); ++at) {
        if (IsStandIn(argument, at)) {
            shown[at] = QChar::ReplacementCharacter;
        }
    }
    return shown;
}

} // namespace varnholt
