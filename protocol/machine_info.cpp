// Machine and system information items, read and written one at a time. The terminal owns
// the item numbers, lengths and contents; the PC only moves the bytes.
//
//   step                              a failing step ends the command with
//   read ('A' machine, '0' system)
//     → letter, item                  not examined
//     ← letter, 0xFE, L               its code; a second byte other than 0xFE: -103
//     → 0xFE                          not examined
//     ← L bytes                       its code (the bytes that came stay, the rest read 0)
//   write ('H' machine, 'G' system)
//     → letter, item                  not examined
//     ← letter, 0xFE, L               its code; a second byte other than 0xFE: -103
//     → L bytes of the caller's data  its code
//     ← 0xFE                          its code
#include <cstring>

#include "base/export_guard.h"
#include "protocol/exchange.h"

namespace termlink {
namespace {

constexpr std::uint8_t kReadMachineItem = 'A';
constexpr std::uint8_t kWriteMachineItem = 'H';
constexpr std::uint8_t kReadSystemItem = '0';
constexpr std::uint8_t kWriteSystemItem = 'G';

// System item 6 (the machine number) is read with a short wait, for the whole call, so that
// callers reading it do not stall long on a terminal that does not answer.
constexpr std::int32_t kQuickSystemItem = 6;
constexpr std::uint32_t kQuickItemTimeoutMs = 300;

constexpr std::uint32_t kItemBufferBytes = 256;  // the longest item (255) and room for a NUL

// The reply head "letter, 0xFE, L"; the item length on success.
ResultCode ReceiveItemHead(Exchange& exchange, std::uint8_t letter, std::uint32_t* length) {
    std::uint8_t head[3];
    if (const ResultCode r = exchange.ReceiveHead(letter, head, sizeof head, OnFailure::ItsCode);
        r != Ok) {
        return r;
    }
    if (head[1] != kAck) return ProtocolError;
    *length = head[2];
    return Ok;
}

ResultCode ReadItem(std::uint8_t letter, std::int32_t port, std::int32_t item, char* buffer,
                    std::int32_t deviceSelector) {
    if (buffer == nullptr) return InvalidParameter;
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();
    if (letter == kReadSystemItem && item == kQuickSystemItem) {
        exchange.SetTimeout(kQuickItemTimeoutMs);  // for the rest of the call
    }
    exchange.Send({letter, static_cast<std::uint8_t>(item)}, OnFailure::NotExamined);
    std::uint32_t length = 0;
    if (const ResultCode r = ReceiveItemHead(exchange, letter, &length); r != Ok) return r;
    exchange.Send({kAck}, OnFailure::NotExamined);
    // length is one byte, so the item and its NUL always fit the 256-byte buffer.
    if (const ResultCode r = exchange.Receive(buffer, length, OnFailure::ItsCode); r != Ok) {
        return r;
    }
    buffer[length] = '\0';
    return Ok;
}

ResultCode WriteItem(std::uint8_t letter, std::int32_t port, std::int32_t item, const char* data,
                     std::int32_t deviceSelector) {
    if (data == nullptr) return InvalidParameter;
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();
    exchange.Send({letter, static_cast<std::uint8_t>(item)}, OnFailure::NotExamined);
    std::uint32_t length = 0;
    if (const ResultCode r = ReceiveItemHead(exchange, letter, &length); r != Ok) return r;
    // The terminal decides how many bytes it takes; the caller's data must hold that many.
    std::uint8_t itemBytes[kItemBufferBytes] = {};
    std::memcpy(itemBytes, data, length);
    if (const ResultCode r = exchange.Send(itemBytes, length, OnFailure::ItsCode); r != Ok) {
        return r;
    }
    return exchange.ExpectAck(OnFailure::ItsCode);
}

}  // namespace
}  // namespace termlink

using termlink::CallWithoutThrowing;
using termlink::kCommandFallback;

extern "C" {

TL_EXPORT ResultCode TL_API tlGetMachInfoMul(std::int32_t port, std::int32_t item, char* buffer,
                                             std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::ReadItem(termlink::kReadMachineItem, port, item, buffer, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlGetMachInfo(std::int32_t port, std::int32_t item, char* buffer) {
    return tlGetMachInfoMul(port, item, buffer, 0);
}

TL_EXPORT ResultCode TL_API tlSetMachInfoMul(std::int32_t port, std::int32_t item, const char* data,
                                             std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::WriteItem(termlink::kWriteMachineItem, port, item, data, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlSetMachInfo(std::int32_t port, std::int32_t item, const char* data) {
    return tlSetMachInfoMul(port, item, data, 0);
}

TL_EXPORT ResultCode TL_API tlGetMachSysInfoMul(std::int32_t port, std::int32_t item, char* buffer,
                                                std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::ReadItem(termlink::kReadSystemItem, port, item, buffer, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlGetMachSysInfo(std::int32_t port, std::int32_t item, char* buffer) {
    return tlGetMachSysInfoMul(port, item, buffer, 0);
}

TL_EXPORT ResultCode TL_API tlSetMachSysInfoMul(std::int32_t port, std::int32_t item,
                                                const char* data, std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::WriteItem(termlink::kWriteSystemItem, port, item, data, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlSetMachSysInfo(std::int32_t port, std::int32_t item,
                                             const char* data) {
    return tlSetMachSysInfoMul(port, item, data, 0);
}

}  // extern "C"
