/*
 * Cleans up when SIGINT, SIGTERM or SIGHUP arrives: the handler first offers the signal to a live
 * deferral and otherwise removes the registered part files, blanks the progress line and ends the
 * process. The line's descriptor and width reach the handler through two atomics, which
 * NoteProgressLine sets from normal code.
 */
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <cstring>

#include "interruption.h"
#include "interruption_slots.h"

namespace termlink::cli {
namespace {

// Read by the signal handler: lock-free atomics only.
std::atomic<int> progressDescriptor{-1};
std::atomic<std::size_t> progressWidth{0};

void WriteAll(int descriptor, const char* text, std::size_t length) {
    while (length > 0) {
        // A short write goes on with the rest; an error or a zero return drops it.
        ssize_t written = write(descriptor, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Only async-signal-safe calls: unlink, rmdir, write, _exit.
void OnInterruption(int signal) {
    if (PassToDeferral()) {
        return;
    }
    RemovePartFiles([](const char* path) { unlink(path); }, [](const char* path) { rmdir(path); });
    int descriptor = progressDescriptor.load();
    std::size_t width = progressWidth.load();
    if (descriptor >= 0 && width > 0) {
        char blank[256];
        std::memset(blank, ' ', sizeof blank);
        WriteAll(descriptor, "\r", 1);
        // A width of 300 goes out as 256 blanks and then 44.
        for (std::size_t left = width; left > 0;) {
            std::size_t chunk = left < sizeof blank ? left : sizeof blank;
            WriteAll(descriptor, blank, chunk);
            left -= chunk;
        }
        WriteAll(descriptor, "\r", 1);
    }
    static const char kMessage[] =
        "termlink: interrupted; the terminal stays busy with the abandoned command for a few "
        "seconds\n";
    WriteAll(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    // A signal's exit status is 128 plus its number, so SIGINT (2) gives 130. _exit skips
    // destructors and stdio flushing, which must not run in a handler.
    _exit(128 + signal);
}

}  // namespace

void InstallInterruptionCleanup() {
    struct sigaction action {};
    action.sa_handler = &OnInterruption;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

void NoteProgressLine(std::FILE* stream, std::size_t width) {
    progressDescriptor.store(width > 0 ? fileno(stream) : -1);
    progressWidth.store(width);
}

}  // namespace termlink::cli
