/*
 * Rewrites the help line by line: an entry becomes two lines, its continuation lines join the
 * second, and other lines pass unchanged.
 */
#include "CommandLineText.h"

#include <QRegularExpression>
#include <QStringList>

namespace varnholt {

QString HelpForProportionalFont(const QString &help) {
    // "  -h, --help     Show this help and exit.", continued by lines indented
    // to the description's column.
    static const QRegularExpression entry(QStringLiteral("^  (\\S.*?)  +(\\S.*)$"));
    // Three spaces or more, where an entry has exactly two, so no line matches both patterns.
    static const QRegularExpression continued(QStringLiteral("^ {3,}(\\S.*)$"));
    QStringList lines;
    bool inEntry = false;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch more = continued.match(line);
            inEntry && more.hasMatch()) {
            // inEntry is true only after an entry has put its description last, so last() exists
            // and is that description.
            lines.last() += QLatin1Char(' ') + more.captured(1);
        } else if (const QRegularExpressionMatch match = entry.match(line); match.hasMatch()) {
            lines << match.captured(1) << QStringLiteral("    ") + match.captured(2);
            inEntry = true;
        } else {
            lines << line;
            inEntry = false;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace varnholt
