#include "ApplicationTitle.h"
#include "CommandLine.h"
#include "CommandLineText.h"
#include "DisplayProbe.h"
#include "DisplayTexts.h"
#include "FindGameFolder.h"
#include "FontsLoadingBeside.h"
#include "Form1.h"
#include "KeptStandardIcons.h"
#include "OwnFolder.h"
#include "RememberedGameFolder.h"
#include "StartFailureLine.h"
#include "SystemFolderChooser.h"
#include "WriteRadioMenu.h"
#ifdef _WIN32
#include "windows/StillStyle.h"
#endif

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace {

using varnholt::CommandLine;

// Help, version and mistakes, answered before any display is needed: the exit
// status, or nothing when the window is to open.
std::optional<int> Answer(const CommandLine &commandLine, int argc, char *argv[]) {
    if (commandLine.request == CommandLine::Request::Run) {
        return std::nullopt;
    }
    // Gives the usage line the program's name as it was started.
    const QCoreApplication core(argc, argv);
    if (commandLine.request == CommandLine::Request::Mistake) {
        // The name it was started by, not its file's: the portable folder's
        // launcher runs varnholt.bin.
        varnholt::ShowCommandLineText(
            varnholt::MistakeText(QFileInfo(QCoreApplication::arguments().constFirst()).fileName(),
                                  commandLine.mistake),
            varnholt::CommandLineText::Mistake);
        return 2;
    }
    varnholt::ShowCommandLineText(
        commandLine.request == CommandLine::Request::Help
            ? varnholt::HelpText()
            : QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                            QCoreApplication::applicationVersion()),
        varnholt::CommandLineText::Answer);
    return 0;
}

// A save remembers the folder it went into; the empty path is the working directory.
// The player hears of a failure once a run: each later save would only repeat it.
void RememberOnSave(varnholt::Form1 &form) {
    QObject::connect(&form, &varnholt::Form1::MenuSaved, &form, [&form, told = false]() mutable {
        std::error_code error;
        const std::filesystem::path folder =
            form.GameFolder().empty() ? std::filesystem::current_path(error) : form.GameFolder();
        if (error || !varnholt::RememberGameFolder(folder)) {
            qWarning("The game folder could not be remembered for the next start.");
            if (!told) {
                told = true;
                QMessageBox box(QMessageBox::Warning, varnholt::ApplicationTitle(),
                                varnholt::NotRememberedText(), QMessageBox::Ok, &form);
                box.exec();
            }
        }
    });
}

// The design's refusal of a folder without the game, as a save gives it.
void ShowNotGameFolder() {
    QMessageBox box(QMessageBox::NoIcon, varnholt::ApplicationTitle(),
                    QString::fromStdString(varnholt::NotGameFolderMessage({})), QMessageBox::Ok);
    box.exec();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("Varnholt"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARNHOLT_VERSION));
    // The id of its desktop entry, varnholt.desktop, by which a Wayland
    // compositor finds the window's icon and groups it with the entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("varnholt"));

    const CommandLine commandLine =
        varnholt::ParseCommandLine(varnholt::ProgramArguments(argc, argv));
    if (const std::optional<int> status = Answer(commandLine, argc, argv)) {
        return *status;
    }
    const std::filesystem::path programFolder = varnholt::ProgramFolder();
    // A double click away from the game leaves the player no folder to change
    // to: after the design's refusal, the start finds the game as --find-game does.
    const bool awayFromGame = !commandLine.gameFolder && !commandLine.findGame &&
                              varnholt::StartedAwayFromGame(programFolder);
    const bool findGame = commandLine.findGame || awayFromGame;
    // Begun before the display check and the toolkit's start, which it runs beside.
    std::optional<varnholt::GameSearchApart> search;
    if (findGame && !commandLine.gameFolder) {
        search = varnholt::StartFindingGame();
    }
    // The check looks for Qt's platform plugins where the window will: in
    // folders that only an application object knows, such as those a qt.conf
    // beside the program names.
    varnholt::DisplayProbe display = [&] {
        const QCoreApplication core(argc, argv);
        return varnholt::ProbeDisplay(commandLine.display);
    }();
    if (const std::optional<QString> problem = varnholt::DisplayProblem(display)) {
        varnholt::ShowCommandLineText(*problem + u'\n', varnholt::CommandLineText::Mistake);
        return 1;
    }

#ifndef _WIN32
    varnholt::KeepFromStartingSessionBus();
#endif
    // Beside the toolkit's start, after the search's fork.
    std::jthread fonts = varnholt::LoadFontsBeside(programFolder);
    auto startFailure = std::make_unique<varnholt::StartFailureLine>();
    QApplication application(argc, argv);
    startFailure.reset();
    display.connection.reset();
    // The window's first text is measured with the fonts loaded beside.
    if (fonts.joinable()) {
        fonts.join();
    }
#ifdef _WIN32
    varnholt::UseStillStyle();
#endif
    varnholt::KeepStandardIcons();

    // Empty: the working directory, as when started in the game's folder.
    std::filesystem::path gameFolder;
    varnholt::FoundGame found;
    if (commandLine.gameFolder) {
        gameFolder = *commandLine.gameFolder;
    } else if (search) {
        if (awayFromGame) {
            ShowNotGameFolder();
        }
        found = varnholt::FindGameFolder(std::move(*search));
        gameFolder = found.folder.value_or(std::filesystem::path());
    } else {
        gameFolder = varnholt::StartingGameFolder(programFolder);
    }

    varnholt::Form1 form(gameFolder);
    if (const QScreen *screen = form.screen()) {
        form.FitInto(screen->availableGeometry());
    }
    form.Form1_Load();
    QObject::connect(&form, &QDialog::finished, &application, &QApplication::quit);
    // A plain start keeps to the working directory, touches no settings and
    // shows exactly the design's texts.
    if (commandLine.gameFolder || findGame) {
        form.NameGameFolder();
        RememberOnSave(form);
    }
    if (findGame) {
        form.AskForMissingGameFolder(std::move(found.hints));
    }
    form.show();
    return QApplication::exec();
}
