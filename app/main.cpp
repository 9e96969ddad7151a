#include "CommandLine.h"
#include "Display.h"
#include "Form1.h"
#include "GameFolderChooser.h"
#include "RememberedGameFolder.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>

namespace {

void Print(std::FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Help, version and mistakes, answered before any window or display is needed.
int Answer(const varnholt::CommandLine &commandLine, int argc, char *argv[]) {
    using Request = varnholt::CommandLine::Request;
    // Gives the help text the program's own file name.
    const QCoreApplication core(argc, argv);
    switch (commandLine.request) {
    case Request::Help:
        Print(stdout, varnholt::HelpText());
        return 0;
    case Request::Version:
        Print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion()));
        return 0;
    case Request::Mistake:
        Print(stderr, QStringLiteral("%1: %2\n%3")
                          .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                               commandLine.mistake, varnholt::HelpText()));
        return 2;
    case Request::Run:
        break;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("Varnholt"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARNHOLT_VERSION));

    const varnholt::CommandLine commandLine =
        varnholt::ParseCommandLine(varnholt::ProgramArguments(argc, argv));
    if (commandLine.request != varnholt::CommandLine::Request::Run) {
        return Answer(commandLine, argc, argv);
    }
    if (!varnholt::DisplayAvailable(commandLine.platformChosen)) {
        std::fprintf(stderr, "%s\n", varnholt::kNoDisplayMessage);
        return 1;
    }

    QApplication application(argc, argv);

    // Empty: the working directory, as when started in the game's folder.
    std::filesystem::path gameFolder;
    if (commandLine.gameFolder) {
        gameFolder = *commandLine.gameFolder;
    } else if (commandLine.findGame) {
        gameFolder = varnholt::FindGameFolder().value_or(std::filesystem::path());
    }

    varnholt::Form1 form(gameFolder);
    form.Form1_Load();
    QObject::connect(&form, &QDialog::finished, &application, &QApplication::quit);
    if (commandLine.gameFolder || commandLine.findGame) {
        const std::filesystem::path saved =
            gameFolder.empty() ? std::filesystem::current_path() : gameFolder;
        QObject::connect(&form, &varnholt::Form1::MenuSaved, &form, [saved] {
            if (!varnholt::RememberGameFolder(saved)) {
                qWarning("The game folder could not be remembered for the next start.");
            }
        });
    }
    form.show();
    return QApplication::exec();
}
