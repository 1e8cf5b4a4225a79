/*
 * Makes the choices for one terminal without talking to it. ListOutgoing merges two PC folders
 * into one list, TerminalFilesOf turns raw records into entries, and NeedsSending and PlanFetches
 * decide from these what moves. Names are matched exactly, so the PC's names are lowered here, and
 * the caller must convert them to the terminal's encoding before comparing. Only the folder
 * listing reads the disk.
 */
#include "dock_plan.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

namespace termlink::cli {
namespace {

namespace fs = std::filesystem;

// Changes ASCII capitals only, whatever the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), Lower);
    return text;
}

// C++17 has no conversion from the file clock to the system clock; the distance of both
// from now is close enough for dates shown to the second.
std::time_t ToTimeT(fs::file_time_type stamp) {
    // A stamp 60 seconds before the file clock's now becomes 60 seconds before the system clock's
    // now.
    auto system = std::chrono::system_clock::now() +
                  std::chrono::duration_cast<std::chrono::system_clock::duration>(
                      stamp - fs::file_time_type::clock::now());
    return std::chrono::system_clock::to_time_t(system);
}

void AddFolder(const fs::path& folder, std::map<std::string, OutgoingFile>& files,
               std::string& error) {
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        return;
    }
    // The error_code overloads report instead of throwing. A listing error ends the loop and
    // becomes a message after it, while entryCode belongs to a single entry.
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        std::error_code entryCode;
        if (!it->is_regular_file(entryCode)) {
            continue;
        }
        OutgoingFile file;
        file.path = it->path().string();
        file.terminalName = Lowered(it->path().filename().string());
        file.size = it->file_size(entryCode);
        file.modified = ToTimeT(it->last_write_time(entryCode));
        if (entryCode) {
            error = "cannot read " + file.path + ": " + entryCode.message();
            return;
        }
        // Assignment replaces an entry of the same lowered name, which is how the folder read
        // second wins.
        files[file.terminalName] = file;
    }
    if (code) {
        error = "cannot list " + folder.string() + ": " + code.message();
    }
}

bool MatchFrom(std::string_view name, std::string_view pattern) {
    // Iterative glob: remember the last '*' and retry from one character further on a mismatch.
    std::size_t n = 0, p = 0, starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        // Tested before the plain comparison, so that a '*' in the name cannot use up the
        // pattern's star as an ordinary character.
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // With "*b" on "abcb", the b at index 1 uses up the pattern while "cb" is left.
            // Matching resumes at index 2, then at 3, where the last b fits.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest; anything else left over means that the name was too
    // short.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

std::vector<OutgoingFile> ListOutgoing(const std::string& outFolder, const std::string& number,
                                       std::string& error) {
    error.clear();
    std::map<std::string, OutgoingFile> files;
    AddFolder(fs::path(outFolder) / "all", files, error);
    if (error.empty()) {
        // The number becomes part of a path here, so the caller must first have checked that it is
        // one plain folder name.
        AddFolder(fs::path(outFolder) / number, files, error);
    }
    std::vector<OutgoingFile> list;
    for (auto& [name, file] : files) {
        list.push_back(std::move(file));
    }
    return list;
}

std::vector<TerminalFile> TerminalFilesOf(const FileInfoRecord* records, std::size_t count) {
    std::vector<TerminalFile> files;
    for (std::size_t i = 0; i < count; ++i) {
        TerminalFile file;
        // A name that fills its field may have no NUL; strnlen stops at the field's end.
        file.name.assign(records[i].name, strnlen(records[i].name, sizeof records[i].name));
        file.size = records[i].size;
        std::memcpy(file.dateTime, records[i].dateTime, sizeof file.dateTime);
        files.push_back(std::move(file));
    }
    return files;
}

std::time_t TerminalTimeOf(const std::uint8_t* dateTime) {
    // Checked first because mktime carries fields over instead of refusing them: month 0 would
    // become December of the year before.
    if (dateTime[1] < 1 || dateTime[1] > 12 || dateTime[2] < 1 || dateTime[2] > 31 ||
        dateTime[3] > 23 || dateTime[4] > 59 || dateTime[5] > 59) {
        return -1;
    }
    std::tm local{};
    // tm_year counts from 1900 and the terminal from 2000: a byte of 26 gives 126, the year 2026.
    local.tm_year = 100 + dateTime[0];
    local.tm_mon = dateTime[1] - 1;
    local.tm_mday = dateTime[2];
    local.tm_hour = dateTime[3];
    local.tm_min = dateTime[4];
    local.tm_sec = dateTime[5];
    // Leaves it to mktime whether daylight saving time applied, which the six bytes do not tell.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

bool NeedsSending(const OutgoingFile& file, const std::vector<TerminalFile>& onTerminal,
                  bool force) {
    if (force) {
        return true;
    }
    auto there = std::find_if(
        onTerminal.begin(), onTerminal.end(),
        [&](const TerminalFile& candidate) { return candidate.name == file.terminalName; });
    if (there == onTerminal.end() || there->size != file.size) {
        return true;
    }
    std::time_t stored = TerminalTimeOf(there->dateTime);
    // Equal times count as up to date; a copy without a usable date is replaced.
    return stored == -1 || file.modified > stored;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    return MatchFrom(name, pattern);
}

std::vector<TerminalFile> PlanFetches(const std::vector<TerminalFile>& onTerminal,
                                      const std::vector<std::string>& patterns,
                                      const std::set<std::string>& outgoingNames) {
    std::vector<TerminalFile> fetches;
    for (const TerminalFile& file : onTerminal) {
        if (outgoingNames.count(file.name) != 0) {
            continue;
        }
        // Without patterns any_of is false and nothing is fetched. A file that matches several
        // patterns is still added once.
        if (std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
                return MatchesPattern(file.name, pattern);
            })) {
            fetches.push_back(file);
        }
    }
    return fetches;
}

}  // namespace termlink::cli
