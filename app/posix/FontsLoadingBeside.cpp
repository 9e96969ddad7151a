#include "FontsLoadingBeside.h"

#include <fontconfig/fontconfig.h>

#include <sched.h>

#include <system_error>

namespace varnholt {

namespace {

// The face the window's captions are measured for.
constexpr const char *kFace = "Liberation Sans";
// Its regular and bold, as the portable folder brings them.
constexpr const char *kOwnCopies[] = {"fonts/LiberationSans-Regular.ttf",
                                      "fonts/LiberationSans-Bold.ttf"};

// Held to one CPU, a thread beside could only take the toolkit's own time.
bool MoreThanOneCpu() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 1;
}

// The fonts the system has, without the configuration's substitutes: an
// alias of the face to another is no face of the same widths.
bool SystemHasFace() {
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *family = FcObjectSetBuild(FC_FAMILY, nullptr);
    bool has = false;
    if (pattern && family &&
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(kFace))) {
        if (FcFontSet *fonts = FcFontList(nullptr, pattern, family)) {
            has = fonts->nfont > 0;
            FcFontSetDestroy(fonts);
        }
    }
    if (family) {
        FcObjectSetDestroy(family);
    }
    if (pattern) {
        FcPatternDestroy(pattern);
    }
    return has;
}

// Listing the fonts loads the configuration fontconfig keeps for the whole
// process, which the toolkit asks for. Safe across threads: a caller
// meanwhile loads one too, and one of the two is kept.
void LoadFonts(const std::filesystem::path &programFolder) {
    if (SystemHasFace()) {
        return;
    }
    for (const char *copy : kOwnCopies) {
        // Where there is none (an installed program), the window makes do
        // with the system's nearest face.
        (void)FcConfigAppFontAddFile(
            nullptr, reinterpret_cast<const FcChar8 *>((programFolder / copy).c_str()));
    }
}

} // namespace

std::jthread LoadFontsBeside(const std::filesystem::path &programFolder) {
    if (MoreThanOneCpu()) {
        try {
            return std::jthread([programFolder] { LoadFonts(programFolder); });
        } catch (const std::system_error &) {
            // no thread to be had: loaded here
        }
    }
    LoadFonts(programFolder);
    return {};
}

} // namespace varnholt
