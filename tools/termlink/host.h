// The few operating-system services the tool needs beyond the library: whether a stream is
// an interactive terminal, file facts, and replacing a file in one step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace termlink::cli {

// The separator the tool puts between a folder and a file name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// True when the stream is shown on an interactive terminal (a console, a tty).
bool IsTerminal(std::FILE* stream);

// Columns of the terminal that shows stream (at least 20); 80 when it cannot be learnt.
std::size_t TerminalColumns(std::FILE* stream);

// Creates a folder (not its parents). Empty on success, else the reason (also when something
// of that name exists).
std::string MakeFolder(const std::string& path);

bool IsDirectory(const std::string& path);

// Size of a regular file, or nullopt when it cannot be read.
std::optional<std::uint64_t> FileSize(const std::string& path);

// Why path cannot be read as a regular file ("No such file or directory", "Is a directory"),
// empty when it can be.
std::string WhyNotAFile(const std::string& path);

// Removes an empty folder; anything else is left as it is.
void RemoveEmptyFolder(const std::string& path);

// Moves `from` over `to`, replacing a file of that name. Empty on success, else the reason.
std::string MoveFileOver(const std::string& from, const std::string& to);

// Removes a file; a missing file is not an error.
void RemoveFile(const std::string& path);

}  // namespace termlink::cli
