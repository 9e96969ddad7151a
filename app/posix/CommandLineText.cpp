/*
 * Prints command line text in the locale's encoding, mistakes to stderr and the rest to stdout.
 */
#include "CommandLineText.h"

#include <cstdio>

namespace varnholt {

void ShowCommandLineText(const QString &text, CommandLineText kind) {
    std::fputs(text.toLocal8Bit().constData(), kind == CommandLineText::Mistake ? stderr : stdout);
}

} // namespace varnholt
