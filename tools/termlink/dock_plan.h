// What the dock sends to a terminal and fetches from it: decided from the PC's outgoing
// folders and the terminal's file list, before anything moves.
#pragma once

#include <termlink.h>

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace termlink::cli {

// One PC file waiting in FOLDER/out/<number>/ or FOLDER/out/all/.
struct OutgoingFile {
    std::string path;          // on the PC
    std::string terminalName;  // its name on the terminal: the file name, A to Z lowered
    std::uint64_t size = 0;
    std::time_t modified = 0;  // last change, PC time
};

// The files of FOLDER/out/all/ and FOLDER/out/<number>/, in name order; a name in the
// terminal's own folder wins over the same name in all/. A missing folder holds no files.
// Empty error on success.
std::vector<OutgoingFile> ListOutgoing(const std::string& outFolder, const std::string& number,
                                       std::string& error);

// A terminal's file as its list shows it; the name is the record's, without its zero bytes.
struct TerminalFile {
    std::string name;
    std::uint32_t size = 0;
    std::uint8_t dateTime[6] = {};
};
std::vector<TerminalFile> TerminalFilesOf(const FileInfoRecord* records, std::size_t count);

// True when `file` must go to the terminal: --force, no file of its name there, another size,
// or a PC file changed after the terminal's copy was stored. The terminal dates a file with its
// own clock when the file arrives (the dock sets that clock first), so the dates of the two
// copies never match; the PC file is newer than the copy only when it changed since.
bool NeedsSending(const OutgoingFile& file, const std::vector<TerminalFile>& onTerminal,
                  bool force);

// A shell pattern over one name: '*' any run of characters, '?' one byte; letters match in
// either case (the terminal stores names in lower case).
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The terminal's files to fetch: those that match one of the patterns, apart from the files
// the dock itself hands out (`outgoingNames`), which the PC has already.
std::vector<TerminalFile> PlanFetches(const std::vector<TerminalFile>& onTerminal,
                                      const std::vector<std::string>& patterns,
                                      const std::set<std::string>& outgoingNames);

// The terminal's date and time as PC time, or -1 when the bytes hold no real date.
std::time_t TerminalTimeOf(const std::uint8_t* dateTime);

}  // namespace termlink::cli
