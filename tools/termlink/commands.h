// The subcommands, one group per file. Each Add function puts its subcommands (names, help
// texts, arguments) on the application; their callbacks run the command and leave its Outcome
// in the session.
#pragma once

#include <CLI/CLI.hpp>

#include "outcome.h"
#include "target.h"

namespace termlink::cli {

// What the commands share while one command line is handled.
struct Session {
    LinkOptions link;    // -p, -d
    bool quiet = false;  // -q: no progress and no success lines
    Outcome outcome;     // of the command that ran
};

// A success line on stdout, unless -q was given.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Report(const Session& session, const char* format, ...);

// Help sections, in the order `termlink --help` shows them.
inline constexpr const char* kGroupDiscovery = "Finding terminals";
inline constexpr const char* kGroupFiles = "Files on the terminal";
inline constexpr const char* kGroupDevice = "Clock, program and settings";
inline constexpr const char* kGroupTransfer = "Memory and data records";
inline constexpr const char* kGroupDock = "Serving many terminals";
inline constexpr const char* kGroupTables = "Tables on the PC (no terminal needed)";
inline constexpr const char* kGroupHelp = "Help";

void AddDiscoveryCommands(CLI::App& app, Session& session);  // ports, devices
void AddFileCommands(CLI::App& app, Session& session);    // ls, stat, get, put, rm, restore, purge
void AddDeviceCommands(CLI::App& app, Session& session);  // clock, run, info
void AddTransferCommands(CLI::App& app, Session& session);  // mem, records
void AddTableCommands(CLI::App& app, Session& session);     // dbf2txt, txt2dbf
void AddDockCommands(CLI::App& app, Session& session);      // dock
void AddHelpCommands(CLI::App& app, Session& session);      // error, help

}  // namespace termlink::cli
