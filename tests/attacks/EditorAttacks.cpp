// A program that takes no lock (a text editor) writing the menu at a random
// moment of a save: opening it with O_TRUNC and writing it in place, or
// writing a file of its own and renaming it over the menu. The window read
// the menu before the save, so every such edit is one the save must not
// replace unseen.
#include "Attacks.h"

#include "AttackSupport.h"
#include "ReadRadioMenu.h"
#include "WriteRadioMenu.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace varnholt::attack {

namespace fs = std::filesystem;

namespace {

// What the editor writes: neither the old menu nor the new one.
const std::string kEdited = kOld + "// edited by hand\r\n";

void Edit(const Game &game, EditorKind editor) {
    const fs::path written =
        editor == EditorKind::InPlace ? game.menu : fs::path(game.menu).concat(".editor~");
    const int file = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(file >= 0, "the editor's open");
    Check(write(file, kEdited.data(), kEdited.size()) == static_cast<ssize_t>(kEdited.size()),
          "the editor's write");
    close(file);
    if (editor == EditorKind::Renaming) {
        Check(std::rename(written.c_str(), game.menu.c_str()) == 0, "the editor's rename");
    }
}

// How the save ended, as its exit status.
enum Ended { kSaved = 0, kAsked = 1, kOther = 2 };

} // namespace

Report LockFreeEditor(EditorKind editor, bool inPlace, long rounds) {
    WorkFolder work;
    const Game game = MakeGame(work.Path(), kRoot, 0755);
    const auto prepare = [&] { ResetOldMenu(work, game, inPlace); };
    // The child says when its save starts, so that the edit falls within it.
    const auto save = [&](int started) {
        const FileState expected = ReadRadioMenu(game.folder).file;
        return Spawn(kRoot, work.State(), [&, started] {
            const char byte = 0;
            (void)!write(started, &byte, 1);
            const SaveOutcome outcome = WriteRadioMenu(kShorter, game.folder, expected);
            return outcome.result == SaveOutcome::Result::Saved         ? kSaved
                   : outcome.result == SaveOutcome::Result::MenuChanged ? kAsked
                                                                        : kOther;
        });
    };
    const auto startedSave = [&](pid_t &child) {
        int pipe_[2];
        Check(pipe(pipe_) == 0, "pipe");
        child = save(pipe_[1]);
        close(pipe_[1]);
        char byte = 0;
        (void)!read(pipe_[0], &byte, 1);
        close(pipe_[0]);
        return Clock::now();
    };
    std::vector<std::chrono::microseconds> spans;
    for (int i = 0; i < 15; ++i) {
        prepare();
        pid_t child = 0;
        const auto start = startedSave(child);
        Wait(child);
        spans.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
    }
    std::sort(spans.begin(), spans.end());
    const std::chrono::microseconds span = spans[spans.size() * 3 / 4];

    std::mt19937 numbers{std::random_device{}()};
    long lost = 0;
    long mixedSaved = 0;
    long mixedTold = 0;
    long saved = 0;
    long asked = 0;
    long other = 0;
    for (long round = 0; round < rounds; ++round) {
        prepare();
        pid_t child = 0;
        (void)startedSave(child);
        std::uniform_int_distribution<long> delay(0, span.count());
        std::this_thread::sleep_for(std::chrono::microseconds(delay(numbers)));
        Edit(game, editor);
        const int ended = Wait(child);
        const std::optional<std::string> now = ReadBytes(game.menu);
        const bool edited = now == kEdited;
        const bool ours = now == kNew;
        if (ended == kSaved) {
            ++saved;
            // Saved is true only where the edit came once the save was done.
            lost += ours ? 1 : 0;
            mixedSaved += !ours && !edited ? 1 : 0;
        } else {
            ++(ended == kAsked ? asked : other);
            // Nothing of the save's may stay over the edit, even when the
            // player is told.
            mixedTold += edited ? 0 : 1;
        }
    }
    const std::string what =
        std::string(editor == EditorKind::InPlace ? "an editor writing in place with O_TRUNC"
                                                  : "an editor renaming its file over the menu") +
        (inPlace ? ", saves in place" : ", saves by rename");
    return {lost + mixedSaved + mixedTold,
            what + " (edit within " + std::to_string(span.count()) +
                " us of the save's start): " + std::to_string(lost) + " of " +
                std::to_string(rounds) + " edits lost without a word, " +
                std::to_string(mixedSaved) + " mixed menus reported saved, " +
                std::to_string(mixedTold) + " edits mixed with the save's though it said so (" +
                std::to_string(saved) + " saved, " + std::to_string(asked) + " asked, " +
                std::to_string(other) + " otherwise)"};
}

} // namespace varnholt::attack
