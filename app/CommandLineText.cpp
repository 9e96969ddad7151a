#include "CommandLineText.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace varnholt {

QString HelpForProportionalFont(const QString &help) {
    // "  -h, --help     Show this help and exit.", continued by lines indented
    // to the description's column.
    static const QRegularExpression entry(QStringLiteral("^  (\\S.*?)  +(\\S.*)$"));
    static const QRegularExpression continued(QStringLiteral("^ {3,}(\\S.*)$"));
    QStringList lines;
    bool inEntry = false;
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch more = continued.match(line);
            inEntry && more.hasMatch()) {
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

#ifdef Q_OS_WIN

namespace {

bool WriteToConsole(HANDLE console, const QString &text) {
    const std::wstring wide = text.toStdWString();
    DWORD written = 0;
    return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                         nullptr) != 0;
}

// A handle the program was given: a console, or a pipe or file, which get UTF-8.
bool WriteToHandle(HANDLE handle, const QString &text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) != 0) {
        return WriteToConsole(handle, text);
    }
    const QByteArray bytes = text.toUtf8();
    DWORD written = 0;
    return WriteFile(handle, bytes.constData(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) != 0;
}

// A GUI program started from a command prompt is given no handles, but may
// write into the prompt's console.
bool WriteToParentConsole(const QString &text) {
    if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
        return false;
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return false;
    }
    // The prompt has already shown its next prompt: start on a line of our own.
    const bool written = WriteToConsole(console, QStringLiteral("\n") + text);
    CloseHandle(console);
    return written;
}

} // namespace

void ShowCommandLineText(const QString &text, CommandLineText kind) {
    const bool mistake = kind == CommandLineText::Mistake;
    if (WriteToHandle(GetStdHandle(mistake ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), text) ||
        WriteToParentConsole(text)) {
        return;
    }
    const std::wstring wide = HelpForProportionalFont(text.trimmed()).toStdWString();
    MessageBoxW(nullptr, wide.c_str(), L"Varnholt",
                MB_OK | MB_SETFOREGROUND | (mistake ? MB_ICONERROR : MB_ICONINFORMATION));
}

#else

void ShowCommandLineText(const QString &text, CommandLineText kind) {
    std::fputs(text.toLocal8Bit().constData(), kind == CommandLineText::Mistake ? stderr : stdout);
}

#endif

} // namespace varnholt
