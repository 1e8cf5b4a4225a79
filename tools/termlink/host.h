// The few operating-system services the tool needs beyond the library: whether a stream is
// an interactive terminal, file facts, and replacing a file in one step.
#pragma once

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

bool IsDirectory(const std::string& path);

// Size of a regular file, or nullopt when it cannot be read.
std::optional<std::uint64_t> FileSize(const std::string& path);

// Moves `from` over `to`, replacing a file of that name. Empty on success, else the reason.
std::string MoveFileOver(const std::string& from, const std::string& to);

// Removes a file; a missing file is not an error.
void RemoveFile(const std::string& path);

}  // namespace termlink::cli
