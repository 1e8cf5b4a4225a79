// Device control: start the terminal's program, read and set its clock.
//
//   start program   → 'B'                         (nothing is read back)
//   read clock      → 'E'        ← 6 clock bytes
//   set clock       → '7'        ← '7'   → 6 clock bytes   ← 0xFE
#include "protocol/command_guard.h"
#include "protocol/exchange.h"

namespace termlink {
namespace {

constexpr std::uint8_t kStartProgram = 'B';
constexpr std::uint8_t kReadClock = 'E';
constexpr std::uint8_t kSetClock = '7';
// Year - 2000, month, day, hour, minute, second; passed through unchanged.
constexpr std::uint32_t kDateTimeBytes = 6;

ResultCode GoRun(std::int32_t port, std::int32_t deviceSelector) {
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();
    // The terminal answers nothing: the write itself is the result.
    return exchange.Send({kStartProgram});
}

ResultCode GetDateTime(std::int32_t port, std::uint8_t* dateTime, std::int32_t deviceSelector) {
    if (dateTime == nullptr) return InvalidParameter;
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();
    exchange.SendUnchecked({kReadClock});
    return exchange.Receive(dateTime, kDateTimeBytes);
}

ResultCode SetDateTime(std::int32_t port, const std::uint8_t* dateTime,
                       std::int32_t deviceSelector) {
    if (dateTime == nullptr) return InvalidParameter;
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();
    exchange.SendUnchecked({kSetClock});
    if (const ResultCode r = exchange.ExpectEcho(kSetClock); r != Ok) return r;
    exchange.SendUnchecked(dateTime, kDateTimeBytes);
    return exchange.ExpectAck();
}

}  // namespace
}  // namespace termlink

extern "C" {

TL_EXPORT ResultCode TL_API tlGoRunMul(std::int32_t port, std::int32_t deviceSelector) {
    return termlink::CatchAllFailures([&] { return termlink::GoRun(port, deviceSelector); });
}

TL_EXPORT ResultCode TL_API tlGoRun(std::int32_t port) { return tlGoRunMul(port, 0); }

TL_EXPORT ResultCode TL_API tlGetDateTimeMul(std::int32_t port, std::uint8_t* dateTime,
                                             std::int32_t deviceSelector) {
    return termlink::CatchAllFailures(
        [&] { return termlink::GetDateTime(port, dateTime, deviceSelector); });
}

TL_EXPORT ResultCode TL_API tlGetDateTime(std::int32_t port, std::uint8_t* dateTime) {
    return tlGetDateTimeMul(port, dateTime, 0);
}

TL_EXPORT ResultCode TL_API tlSetDateTimeMul(std::int32_t port, const std::uint8_t* dateTime,
                                             std::int32_t deviceSelector) {
    return termlink::CatchAllFailures(
        [&] { return termlink::SetDateTime(port, dateTime, deviceSelector); });
}

TL_EXPORT ResultCode TL_API tlSetDateTime(std::int32_t port, const std::uint8_t* dateTime) {
    return tlSetDateTimeMul(port, dateTime, 0);
}

}  // extern "C"
