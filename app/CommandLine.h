#pragma once

#include "DisplayProbe.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace varnholt {

// What the command line asks for. Read before the application object exists,
// so that help, version and mistakes need no display.
struct CommandLine {
    enum class Request { Run, Help, Version, Mistake };

    Request request = Request::Run;
    // The game folder named on the command line, made absolute; none means the
    // working directory.
    std::optional<std::filesystem::path> gameFolder;
    // Use the remembered game folder, or ask for one.
    bool findGame = false;
    // Qt's -platform and -display, which the display check follows as Qt does.
    DisplayChoice display;
    // One line saying what is wrong, for Request::Mistake.
    QString mistake;
};

// `arguments` includes the program name first, as in argv. Qt's own window
// options (-platform, -style, ...) are accepted and left for QApplication.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList &arguments);

// The usage and the options, as --help prints them.
[[nodiscard]] QString HelpText();

// A mistake on the command line, then the usage: "varnholt: mistake" on
// Linux, "ERROR: mistake" and a blank line on Windows, as its tools say it.
[[nodiscard]] QString MistakeText(const QString &program, const QString &mistake);

// The program's arguments as the system passed them, in full Unicode, and on
// Linux with every byte kept (see ArgumentText).
[[nodiscard]] QStringList ProgramArguments(int argc, const char *const *argv);

} // namespace varnholt
