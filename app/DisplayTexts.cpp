/*
 * Turns the outcome of a display probe, or Qt's own failure text, into a single sentence for the
 * player. DisplayProblem joins one clause for each failed display, and Reason supplies the
 * explanation in each clause.
 */
#include "DisplayTexts.h"

#include <QStringList>

namespace varnholt {

namespace {

// Whole seconds come out without decimals: 3000 ms gives "3", 1500 ms gives "1.5".
QString Seconds(std::chrono::milliseconds time) {
    return QString::number(static_cast<double>(time.count()) / 1000.0);
}

QString Reason(const FailedDisplay &failed) {
    switch (failed.failure) {
    case DisplayFailure::NotSet:
        return QStringLiteral("DISPLAY is not set");
    case DisplayFailure::NotADisplayName:
        return QStringLiteral("not an X display name");
    case DisplayFailure::NoRuntimeFolder:
        return QStringLiteral("XDG_RUNTIME_DIR is not set");
    case DisplayFailure::UnknownHost:
        return QStringLiteral("no such host (%1)").arg(failed.detail);
    case DisplayFailure::NoServer:
        return QStringLiteral("no server there (%1)").arg(failed.detail);
    case DisplayFailure::NoAnswer:
        return QStringLiteral("no answer within %1 seconds").arg(Seconds(kDisplayAnswerTime));
    case DisplayFailure::Refused:
        return QStringLiteral("the X server refused this program's authorisation (%1)")
            .arg(failed.detail);
    case DisplayFailure::NoWaylandPlugin:
        return QStringLiteral("Qt's Wayland platform plugin is not installed (package "
                              "qt6-wayland)");
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return failed.detail;
}

} // namespace

std::optional<QString> DisplayProblem(const DisplayProbe &probe) {
    // Tested before usable, so a probe with both flags set still yields the message.
    if (probe.noneNamed) {
        return QString::fromLatin1(kNoDisplayMessage);
    }
    if (probe.usable) {
        return std::nullopt;
    }
    // Two failures read as "could not reach A: reason, nor B: reason."
    QStringList failures;
    for (const FailedDisplay &failed : probe.failures) {
        failures << failed.display + QStringLiteral(": ") + Reason(failed);
    }
    return QStringLiteral("Varnholt could not reach %1.")
        .arg(failures.join(QStringLiteral(", nor ")));
}

QString WindowSystemFailure(const QString &qtWords) {
    return QStringLiteral("Varnholt could not open its window: %1.").arg(qtWords);
}

} // namespace varnholt
