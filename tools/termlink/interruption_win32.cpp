#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "interruption.h"
#include "interruption_slots.h"

namespace termlink::cli {
namespace {

std::atomic<std::FILE*> progressStream{nullptr};
std::atomic<std::size_t> progressWidth{0};

// The console runs this on a thread of its own while the main thread waits in the library.
BOOL WINAPI OnInterruption(DWORD event) {
    if (PassToDeferral()) {
        return TRUE;
    }
    // The library holds its file open without sharing its deletion: close every C runtime
    // stream (the library's is one of them) so that the files can go.
    _fcloseall();
    RemovePartFiles([](const char* path) { DeleteFileA(path); },
                    [](const char* path) { RemoveDirectoryA(path); });
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    std::size_t width = progressWidth.load();
    if (progressStream.load() != nullptr && width > 0) {
        std::string blank = "\r" + std::string(width, ' ') + "\r";
        WriteFile(error, blank.data(), static_cast<DWORD>(blank.size()), &written, nullptr);
    }
    static const char kMessage[] =
        "termlink: interrupted; the terminal stays busy with the abandoned command for a few "
        "seconds\r\n";
    WriteFile(error, kMessage, sizeof kMessage - 1, &written, nullptr);
    // Ends at once, as a signal would: the library's exchange on the main thread is abandoned,
    // its handles closed by the system.
    TerminateProcess(GetCurrentProcess(), event == CTRL_C_EVENT ? 130 : 143);
    return TRUE;
}

}  // namespace

void InstallInterruptionCleanup() { SetConsoleCtrlHandler(&OnInterruption, TRUE); }

void NoteProgressLine(std::FILE* stream, std::size_t width) {
    progressStream.store(width > 0 ? stream : nullptr);
    progressWidth.store(width);
}

}  // namespace termlink::cli
