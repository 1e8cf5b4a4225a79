// File deletion ('3' delete, 'Q' complete delete) and the recycle bin ('6' restore,
// 'D' remove).
//
// Delete:   → letter        ← letter, N
//           → name field    ← 0xFE               (awaited in up to five receives)
// Restore / remove:  → letter   ← letter
//                    → number (16-bit)   ← 0xFE, or 0xFF when refused
#include "protocol/command_guard.h"
#include "protocol/exchange.h"
#include "protocol/file_entry.h"

namespace termlink {
namespace {

constexpr std::uint8_t kDeleteCommand = '3';
constexpr std::uint8_t kCompleteDeleteCommand = 'Q';
constexpr std::uint8_t kRestoreCommand = '6';
constexpr std::uint8_t kRemoveCommand = 'D';
constexpr std::uint8_t kRefused = 0xFF;
// The terminal may need several receive waits to finish a deletion.
constexpr int kDeleteAnswerAttempts = 5;

ResultCode DeleteTerminalFile(std::uint8_t command, std::int32_t port, const char* terminalName,
                              std::int32_t deviceSelector) {
    char name[kPathBufferBytes];
    if (const ResultCode reduced = ReduceTerminalName(terminalName, name); reduced != Ok) {
        return reduced;
    }

    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();

    exchange.SendUnchecked({command});
    std::uint8_t head[2];
    if (const ResultCode r = exchange.ReceiveHead(command, head, sizeof head); r != Ok) return r;
    const std::uint32_t fieldLength = head[1];
    if (fieldLength == 0) return ProtocolError;  // an empty field names no file
    std::uint8_t field[kPathBufferBytes];
    BuildFilledNameField(name, fieldLength, field);
    exchange.SendUnchecked(field, fieldLength);

    // The first receive that brings a byte decides; five that bring none are a protocol
    // failure rather than a time-out.
    for (int attempt = 0; attempt < kDeleteAnswerAttempts; ++attempt) {
        std::uint8_t answer = 0;
        if (exchange.Receive(&answer, 1) == Ok) return answer == kAck ? Ok : ProtocolError;
    }
    return ProtocolError;
}

// refusedResult: what the terminal's 0xFF means for this command.
ResultCode ActOnDeletedFile(std::uint8_t command, ResultCode refusedResult, std::int32_t port,
                            std::int32_t fileNumber, std::int32_t deviceSelector) {
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();

    exchange.SendUnchecked({command});
    if (const ResultCode r = exchange.ExpectEcho(command); r != Ok) return r;
    // Only the low 16 bits of the caller's number go out.
    const auto number = static_cast<std::uint32_t>(fileNumber);
    exchange.SendUnchecked({static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8)});

    std::uint8_t answer = 0;
    if (const ResultCode r = exchange.Receive(&answer, 1); r != Ok) return r;
    if (answer == kAck) return Ok;
    return answer == kRefused ? refusedResult : ProtocolError;
}

}  // namespace
}  // namespace termlink

extern "C" {

TL_EXPORT ResultCode TL_API tlDeleteFileMul(std::int32_t port, const char* terminalName,
                                            std::int32_t deviceSelector) {
    return termlink::CatchAllFailures([&] {
        return termlink::DeleteTerminalFile(termlink::kDeleteCommand, port, terminalName, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlDeleteFile(std::int32_t port, const char* terminalName) {
    return tlDeleteFileMul(port, terminalName, 0);
}

TL_EXPORT ResultCode TL_API tlCompleteDelFileMul(std::int32_t port, const char* terminalName,
                                                 std::int32_t deviceSelector) {
    return termlink::CatchAllFailures([&] {
        return termlink::DeleteTerminalFile(termlink::kCompleteDeleteCommand, port, terminalName,
                                            deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlCompleteDelFile(std::int32_t port, const char* terminalName) {
    return tlCompleteDelFileMul(port, terminalName, 0);
}

TL_EXPORT ResultCode TL_API tlRestoreFileMul(std::int32_t port, std::int32_t fileNumber,
                                             std::int32_t deviceSelector) {
    return termlink::CatchAllFailures([&] {
        return termlink::ActOnDeletedFile(termlink::kRestoreCommand, termlink::InvalidParameter,
                                          port, fileNumber, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlRestoreFile(std::int32_t port, std::int32_t fileNumber) {
    return tlRestoreFileMul(port, fileNumber, 0);
}

TL_EXPORT ResultCode TL_API tlDelRecyleFileMul(std::int32_t port, std::int32_t fileNumber,
                                               std::int32_t deviceSelector) {
    return termlink::CatchAllFailures([&] {
        return termlink::ActOnDeletedFile(termlink::kRemoveCommand, termlink::ProtocolError,
                                          port, fileNumber, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlDelRecyleFile(std::int32_t port, std::int32_t fileNumber) {
    return tlDelRecyleFileMul(port, fileNumber, 0);
}

}  // extern "C"
