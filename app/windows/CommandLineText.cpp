#include "CommandLineText.h"

#include <QByteArray>

#include <windows.h>

#include <string>

namespace varnholt {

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

} // namespace varnholt
