/*
 * The portable folder's varnholt: says in one line that the system's C library
 * is too old for the program, where the dynamic loader would print a page of
 * "version `GLIBC_2.34' not found" for the program and every library of Qt,
 * and otherwise runs the program, varnholt.bin beside it, with the same
 * arguments in the same process.
 *
 * C, not C++: a C++ runtime would need a newer C library itself. Built with
 * its own entry point (launcher-start.S), since the C library's start file
 * calls __libc_start_main at the version of the library it was built with
 * (2.34 on Debian 12), which an older system would refuse before main;
 * everything else it calls has been in the library since 2.4.
 * VARNHOLT_GLIBC_MAJOR and _MINOR: the newest version the folder's files need.
 */
#define _GNU_SOURCE
#include <gnu/libc-version.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* True when version "MAJOR.MINOR[...]" is older than "NEEDED_MAJOR.NEEDED_MINOR". */
static int Older(const char *version, long neededMajor, long neededMinor) {
    char *end = NULL;
    const long major = strtol(version, &end, 10);
    const long minor = *end == '.' ? strtol(end + 1, NULL, 10) : 0;
    return major < neededMajor || (major == neededMajor && minor < neededMinor);
}

int LauncherMain(int argc, char **argv) {
    (void)argc;
    const char *version = gnu_get_libc_version();
    if (Older(version, VARNHOLT_GLIBC_MAJOR, VARNHOLT_GLIBC_MINOR)) {
        fprintf(stderr,
                "Varnholt needs the GNU C library (glibc) %d.%d or newer; this system has %s. "
                "Use a newer system, or build Varnholt from its source here.\n",
                VARNHOLT_GLIBC_MAJOR, VARNHOLT_GLIBC_MINOR, version);
        return 1;
    }
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 16);
    if (length <= 0) {
        fprintf(stderr, "Varnholt could not find its own folder: /proc is not mounted.\n");
        return 1;
    }
    program[length] = '\0';
    char *slash = strrchr(program, '/');
    strcpy(slash + 1, "varnholt.bin");
    execv(program, argv);
    perror(program);
    return 127;
}
