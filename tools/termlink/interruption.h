// What an interruption (Ctrl-C or SIGTERM; Ctrl-C, Ctrl-Break or closing the window on a
// Windows console) must not leave behind: the partly written output file and a drawn progress
// line. The library's calls block until their exchange ends, so the process ends from the
// handler itself, after that clean-up, with status 130 (Ctrl-C) or 143 (SIGTERM).
//
// The handler runs outside the normal flow of the program (a signal handler, or a thread the
// console starts), so what it removes is registered in a fixed, process-wide slot rather
// than passed to it: a few part files and one progress line, which is more than a command of
// this tool ever has at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>

namespace termlink::cli {

// Once, at the start of main.
void InstallInterruptionCleanup();

// While it lives, an interruption removes this file, or this folder once it is empty (files
// go first, so a folder made for a part file goes too). The path's text must outlive the guard.
class PartFileGuard {
public:
    explicit PartFileGuard(const char* path);
    ~PartFileGuard();
    PartFileGuard(const PartFileGuard&) = delete;
    PartFileGuard& operator=(const PartFileGuard&) = delete;

private:
    const char* path_;
};

// While it lives, the first interruption only sets `requested`: a command that serves many
// terminals (dock) starts nothing new and stops on its own once the transfers under way have
// ended. A second interruption cleans up and ends the process as above.
class DeferredInterruption {
public:
    explicit DeferredInterruption(std::atomic<bool>& requested);
    ~DeferredInterruption();
    DeferredInterruption(const DeferredInterruption&) = delete;
    DeferredInterruption& operator=(const DeferredInterruption&) = delete;
};

// The progress line now drawn on stream, of width columns (0: none); an interruption blanks it.
void NoteProgressLine(std::FILE* stream, std::size_t width);

}  // namespace termlink::cli
