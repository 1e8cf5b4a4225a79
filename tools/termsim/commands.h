// The terminal's side of every command: one handler per command letter, each following the
// command's exchange table step by step through the TerminalLink.
#pragma once

#include <cstdint>

#include "choices.h"
#include "terminal_link.h"
#include "terminal_model.h"

namespace termlink::termsim {

struct CommandContext {
    std::uint8_t letter;
    TerminalLink& link;
    TerminalModel& model;
    const Choices& choices;
};

using CommandHandler = void (*)(CommandContext& context);

// The handler of a command letter; nullptr for a byte that starts no command.
CommandHandler FindCommand(std::uint8_t letter);
// A short name for the log and the help text ("download", "clock read", ...).
const char* CommandName(std::uint8_t letter);

// Handlers, grouped by file.
void StartProgram(CommandContext& context);  // 'B'
void ReadClock(CommandContext& context);     // 'E'
void SetClock(CommandContext& context);      // '7'
void ReadItem(CommandContext& context);      // 'A', '0'
void WriteItem(CommandContext& context);     // 'H', 'G'

void ReceiveFile(CommandContext& context);   // '1': the PC downloads a file to the terminal
void SendFile(CommandContext& context);      // '2': the PC uploads a file from the terminal
void SendFileList(CommandContext& context);  // '4', '5'
void SendFileInfo(CommandContext& context);  // 'F'
void DeleteFile(CommandContext& context);    // '3', 'Q'
void ActOnBin(CommandContext& context);      // '6', 'D'

void SendMemory(CommandContext& context);      // '@'
void ReceiveMemory(CommandContext& context);   // '9'
void SendRecords(CommandContext& context);     // 'I'
void ReceiveRecords(CommandContext& context);  // 'P'

// Little-endian helpers shared by the handlers. Kept apart from the library's base/wire_bytes.h
// on purpose: the simulator is an independent check of the library's byte order, not a copy of it.
Bytes Le16(std::uint32_t value);
Bytes Le32(std::uint32_t value);
std::uint32_t ReadLe(const Bytes& bytes, std::size_t offset, std::size_t width);
// The name in a name field: up to the first zero byte, lowered as the terminal stores names.
std::string NameFromField(const Bytes& field);

constexpr std::uint8_t kAck = 0xFE;
constexpr std::uint8_t kRefused = 0xFF;

}  // namespace termlink::termsim
