/*
 * Finds the handler and the log name of a command letter, and holds the byte order and name
 * helpers that the handlers share. Both lookups scan one constant table, so a new command needs a
 * single row. Letters may share a handler: 'A' and '0' both reach ReadItem, which picks the item
 * set from the letter in its context.
 */
#include "commands.h"

namespace termlink::termsim {
namespace {

struct CommandEntry {
    std::uint8_t letter;
    CommandHandler handler;
    const char* name;
};

constexpr CommandEntry kCommands[] = {
    {'B', StartProgram, "start program"},
    {'E', ReadClock, "read clock"},
    {'7', SetClock, "set clock"},
    {'A', ReadItem, "read machine item"},
    {'H', WriteItem, "write machine item"},
    {'0', ReadItem, "read system item"},
    {'G', WriteItem, "write system item"},
    {'1', ReceiveFile, "file download"},
    {'2', SendFile, "file upload"},
    {'4', SendFileList, "file list"},
    {'5', SendFileList, "deleted file list"},
    {'F', SendFileInfo, "file information"},
    {'3', DeleteFile, "delete"},
    {'Q', DeleteFile, "complete delete"},
    {'6', ActOnBin, "restore"},
    {'D', ActOnBin, "remove from bin"},
    {'@', SendMemory, "memory upload"},
    {'9', ReceiveMemory, "memory download"},
    {'I', SendRecords, "data upload"},
    {'P', ReceiveRecords, "data download"},
};

}  // namespace

// 'C' has no row, so it gives nullptr here although CommandName knows it; callers must test the
// result before calling it.
CommandHandler FindCommand(std::uint8_t letter) {
    for (const auto& entry : kCommands) {
        if (entry.letter == letter) return entry.handler;
    }
    return nullptr;
}

const char* CommandName(std::uint8_t letter) {
    if (letter == 'C') return "handshake";
    for (const auto& entry : kCommands) {
        if (entry.letter == letter) return entry.name;
    }
    return "unknown";
}

// Keeps the low 16 bits: 0x12345 becomes 45 23.
Bytes Le16(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

Bytes Le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Bytes past the end count as zero: 34 12 read with width 4 gives 0x1234. The width must not
// exceed 4, as a shift by 32 or more is undefined.
std::uint32_t ReadLe(const Bytes& bytes, std::size_t offset, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width && offset + i < bytes.size(); ++i) {
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

// A field without a zero byte is taken whole.
std::string NameFromField(const Bytes& field) {
    std::string name;
    for (const auto byte : field) {
        if (byte == 0) break;
        name += static_cast<char>(byte);
    }
    return FileStore::Normalize(name);
}

}  // namespace termlink::termsim
