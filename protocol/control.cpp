// Device control: start the terminal's program, read and set its clock.
//
//   step                            a failing step ends the command with
//   start program
//     → 'B'                         its code: the write is the result, nothing is read back
//   read clock
//     → 'E'                         not examined
//     ← 6 clock bytes               its code (the bytes that came stay, the rest read 0)
//   set clock
//     → '7'                         not examined
//     ← '7'                         its code
//     → 6 clock bytes               not examined
//     ← 0xFE                        its code
#include "base/export_guard.h"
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
    // A terminal that starts its program answers nothing, so the write is all there is to
    // report: callers learn that the command went out, not that a program runs.
    return exchange.Send({kStartProgram}, OnFailure::ItsCode);
}

ResultCode GetDateTime(std::int32_t port, std::uint8_t* dateTime, std::int32_t deviceSelector) {
    if (dateTime == nullptr) return InvalidParameter;
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();
    exchange.Send({kReadClock}, OnFailure::NotExamined);
    return exchange.Receive(dateTime, kDateTimeBytes, OnFailure::ItsCode);
}

ResultCode SetDateTime(std::int32_t port, const std::uint8_t* dateTime,
                       std::int32_t deviceSelector) {
    if (dateTime == nullptr) return InvalidParameter;
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();
    exchange.Send({kSetClock}, OnFailure::NotExamined);
    if (const ResultCode r = exchange.ExpectEcho(kSetClock, OnFailure::ItsCode); r != Ok) return r;
    exchange.Send(dateTime, kDateTimeBytes, OnFailure::NotExamined);
    return exchange.ExpectAck(OnFailure::ItsCode);
}

}  // namespace
}  // namespace termlink

using termlink::CallWithoutThrowing;
using termlink::kCommandFallback;

extern "C" {

TL_EXPORT ResultCode TL_API tlGoRunMul(std::int32_t port, std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback,
                               [&] { return termlink::GoRun(port, deviceSelector); });
}

TL_EXPORT ResultCode TL_API tlGoRun(std::int32_t port) { return tlGoRunMul(port, 0); }

TL_EXPORT ResultCode TL_API tlGetDateTimeMul(std::int32_t port, std::uint8_t* dateTime,
                                             std::int32_t deviceSelector) {
    return CallWithoutThrowing(
        kCommandFallback, [&] { return termlink::GetDateTime(port, dateTime, deviceSelector); });
}

TL_EXPORT ResultCode TL_API tlGetDateTime(std::int32_t port, std::uint8_t* dateTime) {
    return tlGetDateTimeMul(port, dateTime, 0);
}

TL_EXPORT ResultCode TL_API tlSetDateTimeMul(std::int32_t port, const std::uint8_t* dateTime,
                                             std::int32_t deviceSelector) {
    return CallWithoutThrowing(
        kCommandFallback, [&] { return termlink::SetDateTime(port, dateTime, deviceSelector); });
}

TL_EXPORT ResultCode TL_API tlSetDateTime(std::int32_t port, const std::uint8_t* dateTime) {
    return tlSetDateTimeMul(port, dateTime, 0);
}

}  // extern "C"
