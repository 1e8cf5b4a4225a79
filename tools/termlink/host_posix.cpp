/*
 * Answers the tool's terminal and file questions with POSIX calls, and creates, moves and removes
 * files and folders. Functions that return a reason take its text from errno right after the
 * failing call, and an empty string means success. The stat calls follow symbolic links, so a link
 * is judged by its target.
 */
#include "host.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace termlink::cli {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::size_t TerminalColumns(std::FILE* stream) {
    struct winsize size {};
    std::size_t columns = 0;
    // The call can succeed and still report 0 columns, so COLUMNS is tried then too.
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        columns = size.ws_col;
    } else if (const char* variable = std::getenv("COLUMNS")) {
        columns = static_cast<std::size_t>(std::strtoul(variable, nullptr, 10));
    }
    // Text without a leading number parses as 0 and gives 80, while 12 is raised to 20.
    return columns == 0 ? 80 : std::max<std::size_t>(columns, 20);
}

std::string MakeFolder(const std::string& path) {
    // The process's umask narrows this mode: 022 leaves 0755.
    if (mkdir(path.c_str(), 0777) != 0) {
        return std::strerror(errno);
    }
    return {};
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::string WhyNotAFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    // stat succeeded here, so errno holds no reason and the EISDIR text is asked for directly.
    if (S_ISDIR(info.st_mode)) {
        return std::strerror(EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        return "not a regular file";
    }
    // stat needs no read permission on the file itself, so that is checked separately.
    if (access(path.c_str(), R_OK) != 0) {
        return std::strerror(errno);
    }
    return {};
}

void RemoveEmptyFolder(const std::string& path) { rmdir(path.c_str()); }

std::string MoveFileOver(const std::string& from, const std::string& to) {
    // rename does not cross file systems; it then fails and `from` stays in place.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return std::strerror(errno);
    }
    return {};
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

}  // namespace termlink::cli
