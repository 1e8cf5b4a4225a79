/*
 * Provides the same terminal and file services through the Windows API. Failures come back as
 * "system error" and the GetLastError number, except that a missing path gets wording like that of
 * POSIX systems. The calls ending in A take paths as narrow text, by default in the ANSI code
 * page.
 */
#include "host.h"

#include <io.h>
#include <windows.h>

#include <string>

namespace termlink::cli {

bool IsTerminal(std::FILE* stream) {
    // _isatty() is also true for the NUL device; a console answers GetConsoleMode().
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    // GetConsoleMode needs somewhere to write the mode; only its success matters here.
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::size_t TerminalColumns(std::FILE* stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // A stream sent to a file or pipe has no screen buffer, so the call fails and 80 is used.
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) {
        return 80;
    }
    // Both window edges are inclusive, hence the + 1: Left 0 and Right 119 make 120 columns. The
    // visible window is measured, not the buffer, which may be wider.
    int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns < 20 ? 20 : static_cast<std::size_t>(columns);
}

std::string MakeFolder(const std::string& path) {
    if (!CreateDirectoryA(path.c_str(), nullptr)) {
        // An existing folder ends here too, as "system error 183".
        return "system error " + std::to_string(GetLastError());
    }
    return {};
}

bool IsDirectory(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // The invalid value has every bit set, the directory bit included, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined. High 1 and low
    // 5 give 4294967301.
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string WhyNotAFile(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Kept in a local because later API calls may overwrite the thread's last error.
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return "No such file or directory";
        }
        return "system error " + std::to_string(error);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return "Is a directory";
    }
    return {};
}

// RemoveDirectoryA refuses a folder that still has entries.
void RemoveEmptyFolder(const std::string& path) { RemoveDirectoryA(path.c_str()); }

std::string MoveFileOver(const std::string& from, const std::string& to) {
    // rename() of the C runtime refuses an existing target on Windows.
    if (!MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return "system error " + std::to_string(GetLastError());
    }
    return {};
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

}  // namespace termlink::cli
