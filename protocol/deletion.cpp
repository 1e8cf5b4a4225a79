// File deletion ('3' delete, 'Q' complete delete) and the recycle bin ('6' restore,
// 'D' remove).
//
//   step                                a failing step ends the command with
//   delete, complete delete
//     (the opening of protocol/file_command.h: → letter, ← letter, N)
//     → name field (N)                  not examined
//     ← 0xFE                            awaited in up to five receives; five failed: -103
//   restore, remove
//     → letter                          not examined
//     ← letter                          its code
//     → number (16-bit)                 not examined
//     ← 0xFE                            its code; 0xFF: restore -100, remove -103
#include "base/export_guard.h"
#include "base/wire_bytes.h"
#include "protocol/exchange.h"
#include "protocol/file_command.h"

namespace termlink {
namespace {

constexpr std::uint8_t kDeleteCommand = '3';
constexpr std::uint8_t kCompleteDeleteCommand = 'Q';
constexpr std::uint8_t kRestoreCommand = '6';
constexpr std::uint8_t kRemoveCommand = 'D';
constexpr std::uint8_t kRefused = 0xFF;
// The terminal may need several receive waits to finish a deletion.
constexpr int kDeleteAnswerAttempts = 5;

ResultCode DeleteTerminalFile(std::uint8_t letter, std::int32_t port, const char* terminalName,
                              std::int32_t deviceSelector) {
    FileCommand command(FileCommandHead{letter, false, kAnyNameField});
    if (const ResultCode r = command.ReduceName(terminalName); r != Ok) return r;

    Exchange exchange(port, deviceSelector);
    if (const ResultCode r = command.Start(exchange); r != Ok) return r;
    command.SendFilledNameField(exchange, OnFailure::NotExamined);

    // The first receive that brings a byte decides. Five that bring none are -103, not -102:
    // callers have always had -103 for a deletion the terminal did not confirm.
    for (int attempt = 0; attempt < kDeleteAnswerAttempts; ++attempt) {
        std::uint8_t answer = 0;
        if (exchange.Receive(&answer, 1, OnFailure::ItsCode) == Ok) {
            return answer == kAck ? Ok : ProtocolError;
        }
    }
    return ProtocolError;
}

// refusedResult: what the terminal's 0xFF means for this command. A refused restore is -100 and a
// refused removal -103, the codes callers of each have always had.
ResultCode ActOnDeletedFile(std::uint8_t letter, ResultCode refusedResult, std::int32_t port,
                            std::int32_t fileNumber, std::int32_t deviceSelector) {
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();

    exchange.Send({letter}, OnFailure::NotExamined);
    if (const ResultCode r = exchange.ExpectEcho(letter, OnFailure::ItsCode); r != Ok) return r;
    // Only the low 16 bits of the caller's number go out.
    std::uint8_t number[2];
    WriteLittle16(static_cast<std::uint16_t>(fileNumber), number);
    exchange.Send(number, sizeof number, OnFailure::NotExamined);

    std::uint8_t answer = 0;
    if (const ResultCode r = exchange.Receive(&answer, 1, OnFailure::ItsCode); r != Ok) return r;
    if (answer == kAck) return Ok;
    return answer == kRefused ? refusedResult : ProtocolError;
}

}  // namespace
}  // namespace termlink

using termlink::CallWithoutThrowing;
using termlink::kCommandFallback;

extern "C" {

TL_EXPORT ResultCode TL_API tlDeleteFileMul(std::int32_t port, const char* terminalName,
                                            std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::DeleteTerminalFile(termlink::kDeleteCommand, port, terminalName,
                                            deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlDeleteFile(std::int32_t port, const char* terminalName) {
    return tlDeleteFileMul(port, terminalName, 0);
}

TL_EXPORT ResultCode TL_API tlCompleteDelFileMul(std::int32_t port, const char* terminalName,
                                                 std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::DeleteTerminalFile(termlink::kCompleteDeleteCommand, port, terminalName,
                                            deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlCompleteDelFile(std::int32_t port, const char* terminalName) {
    return tlCompleteDelFileMul(port, terminalName, 0);
}

TL_EXPORT ResultCode TL_API tlRestoreFileMul(std::int32_t port, std::int32_t fileNumber,
                                             std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::ActOnDeletedFile(termlink::kRestoreCommand, termlink::InvalidParameter,
                                          port, fileNumber, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlRestoreFile(std::int32_t port, std::int32_t fileNumber) {
    return tlRestoreFileMul(port, fileNumber, 0);
}

TL_EXPORT ResultCode TL_API tlDelRecyleFileMul(std::int32_t port, std::int32_t fileNumber,
                                               std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::ActOnDeletedFile(termlink::kRemoveCommand, termlink::ProtocolError, port,
                                          fileNumber, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlDelRecyleFile(std::int32_t port, std::int32_t fileNumber) {
    return tlDelRecyleFileMul(port, fileNumber, 0);
}

}  // extern "C"
