/*
 * Collects Qt's messages in a list for the whole process while a StartFailureLine lives. A fatal
 * message ends the program with one line drawn from that list; otherwise the destructor replays
 * the list in order and empties it.
 */
#include "StartFailureLine.h"

#include "CommandLineText.h"
#include "DisplayTexts.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <vector>

namespace varnholt {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::vector<HeldMessage> &Held() {
    static std::vector<HeldMessage> held;
    return held;
}

// Qt's platform plugins say what went wrong in a warning before the fatal
// message, whose own words are advice about reinstalling.
QString Reason(const QString &fatal) {
    for (const HeldMessage &message : Held()) {
        if (message.type != QtDebugMsg && message.category.startsWith("qt.qpa")) {
            return message.text;
        }
    }
    return fatal.section(u'\n', 0, 0);
}

void Hold(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtFatalMsg) {
        ShowCommandLineText(WindowSystemFailure(Reason(text)) + u'\n', CommandLineText::Mistake);
        // Ends at once, without running destructors or exit handlers, so the held messages are
        // never replayed.
        std::_Exit(1);
    }
    // The category is copied because the context holds only a pointer to it.
    Held().push_back({type, QByteArray(context.category), text});
}

} // namespace

StartFailureLine::StartFailureLine() {
    qInstallMessageHandler(Hold);
}

StartFailureLine::~StartFailureLine() {
    // Must come before the replay: with Hold still installed, each replayed message would be
    // appended to the list being walked. Null restores Qt's default handler, not one installed
    // earlier.
    qInstallMessageHandler(nullptr);
    for (const HeldMessage &message : Held()) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    Held().clear();
}

} // namespace varnholt
