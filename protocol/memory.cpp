// Memory transfer: a range of terminal memory to or from the caller's buffer, in blocks of
// the terminal's size, straight into and out of that buffer. Both wait 4000 ms per transfer.
//
//   step                                     a failing step ends the command with
//   upload
//     → 0x40                                 not examined
//     ← 0x40, block size (16-bit)            its code; a block size of 0: -103
//     → area, address, length (9 bytes)      not examined
//     ← 0xFE, granted length (32-bit)        its code; more than asked for: -103
//     → 0xFE                                 not examined              (once per block)
//     ← one block                            -102 when nothing came    (once per block)
//       (a block cut short moves the next one up; the last block is completed within its
//        wait, and the result is its code)
//   download
//     → '9'                                  not examined
//     ← '9', block size (16-bit)             its code; a block size of 0: -103
//     → area, rounded address, length        not examined
//     ← 0xFE                                 its code
//     → one block                            not examined              (once per block)
//     ← 0xFE                                 -102                      (once per block)
#include <algorithm>

#include "base/export_guard.h"
#include "base/wire_bytes.h"
#include "protocol/exchange.h"

namespace termlink {
namespace {

constexpr std::uint8_t kUploadMemory = 0x40;
constexpr std::uint8_t kDownloadMemory = '9';
constexpr std::uint32_t kMemoryTimeoutMs = 4000;
constexpr std::uint32_t kRequestBytes = 9;

// "正在上传内存, 请稍候..." and "正在下装内存, 请稍候..."
constexpr char kUploadTitle[] =
    "\xD5\xFD\xD4\xDA\xC9\xCF\xB4\xAB\xC4\xDA\xB4\xE6, \xC7\xEB\xC9\xD4\xBA\xF2...";
constexpr char kDownloadTitle[] =
    "\xD5\xFD\xD4\xDA\xCF\xC2\xD7\xB0\xC4\xDA\xB4\xE6, \xC7\xEB\xC9\xD4\xBA\xF2...";

// The terminal's first reply: the echoed letter and its block size. A block size of 0 would
// leave the number of blocks (and the download's address rounding) undefined.
ResultCode ReceiveBlockSize(Exchange& exchange, std::uint8_t letter, std::uint32_t* blockSize) {
    std::uint8_t head[3];
    if (const ResultCode r = exchange.ReceiveHead(letter, head, sizeof head, OnFailure::ItsCode);
        r != Ok) {
        return r;
    }
    *blockSize = ReadLittle16(head + 1);
    return *blockSize == 0 ? ProtocolError : Ok;
}

void BuildRequest(std::int32_t area, std::uint32_t address, std::uint32_t length,
                  std::uint8_t (&request)[kRequestBytes]) {
    request[0] = static_cast<std::uint8_t>(area);
    WriteLittle32(address, request + 1);
    WriteLittle32(length, request + 5);
}

// The address as a signed 32-bit number, divided by the block size with the quotient cut
// toward zero, times the block size: below 2^31 the address rounded down to a block.
std::uint32_t RoundToBlock(std::uint32_t address, std::uint32_t blockSize) {
    const auto signedAddress = static_cast<std::int32_t>(address);
    const auto signedBlock = static_cast<std::int32_t>(blockSize);  // at most 65535
    return static_cast<std::uint32_t>(signedAddress / signedBlock * signedBlock);
}

std::uint32_t BlockCount(std::uint32_t length, std::uint32_t blockSize) {
    return length / blockSize + (length % blockSize != 0 ? 1 : 0);
}

ResultCode UploadMemory(std::int32_t port, std::int32_t area, std::uint32_t address,
                        std::int32_t* length, void* buffer, std::int32_t deviceSelector) {
    if (length == nullptr || *length < 0 || (buffer == nullptr && *length != 0)) {
        return InvalidParameter;
    }
    const auto asked = static_cast<std::uint32_t>(*length);
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();
    exchange.SetTimeout(kMemoryTimeoutMs);

    exchange.Send({kUploadMemory}, OnFailure::NotExamined);
    std::uint32_t blockSize = 0;
    if (const ResultCode r = ReceiveBlockSize(exchange, kUploadMemory, &blockSize); r != Ok) {
        return r;
    }
    std::uint8_t request[kRequestBytes];
    BuildRequest(area, address, asked, request);
    exchange.Send(request, sizeof request, OnFailure::NotExamined);

    std::uint8_t grant[5];
    if (const ResultCode r = exchange.ReceiveHead(kAck, grant, sizeof grant, OnFailure::ItsCode);
        r != Ok) {
        return r;
    }
    const std::uint32_t granted = ReadLittle32(grant + 1);
    // The buffer holds what was asked for: a larger grant is refused before any block moves,
    // and the caller's length keeps the size of its buffer.
    if (granted > asked) return ProtocolError;
    *length = static_cast<std::int32_t>(granted);
    exchange.StartProgress(kUploadTitle);

    auto* const bytes = static_cast<std::uint8_t*>(buffer);
    const std::uint32_t blocks = BlockCount(granted, blockSize);
    std::uint32_t received = 0;
    ResultCode result = Ok;
    for (std::uint32_t block = 0; block < blocks; ++block) {
        // A short block moves the next one up; only the last block is cut, to what is still
        // missing, so no block reaches past the granted length.
        const bool last = block + 1 == blocks;
        const std::uint32_t wanted = last ? granted - received : blockSize;
        exchange.Send({kAck}, OnFailure::NotExamined);
        std::uint32_t delivered = 0;
        // The count decides, not the code: callers have always had the bytes of a block the wait
        // cut short, placed back to back. The last block, though, is the end of the memory: it
        // is completed within its wait, so a tail that never came is the receive's failure,
        // never zeros passed off as memory.
        result =
            last ? exchange.Receive(bytes + received, wanted, OnFailure::ItsCode, &delivered)
                 : exchange.ReceiveOnce(bytes + received, wanted, OnFailure::ItsCode, &delivered);
        if (delivered == 0) return Timeout;
        received += delivered;
        exchange.ReportProgress(received, granted);
    }
    return result;
}

ResultCode DownloadMemory(std::int32_t port, std::int32_t area, std::uint32_t address,
                          std::int32_t length, const void* buffer, std::int32_t deviceSelector) {
    if (length < 0 || (buffer == nullptr && length != 0)) return InvalidParameter;
    const auto total = static_cast<std::uint32_t>(length);
    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();
    exchange.SetTimeout(kMemoryTimeoutMs);

    exchange.Send({kDownloadMemory}, OnFailure::NotExamined);
    std::uint32_t blockSize = 0;
    if (const ResultCode r = ReceiveBlockSize(exchange, kDownloadMemory, &blockSize); r != Ok) {
        return r;
    }
    // The data still starts at the buffer's start, so it lands at the rounded address.
    std::uint8_t request[kRequestBytes];
    BuildRequest(area, RoundToBlock(address, blockSize), total, request);
    exchange.Send(request, sizeof request, OnFailure::NotExamined);
    if (const ResultCode r = exchange.ExpectAck(OnFailure::ItsCode); r != Ok) return r;
    exchange.StartProgress(kDownloadTitle);

    const auto* const bytes = static_cast<const std::uint8_t*>(buffer);
    std::uint32_t sent = 0;
    while (sent < total) {
        const std::uint32_t size = std::min(blockSize, total - sent);
        exchange.Send(bytes + sent, size, OnFailure::NotExamined);
        // -102 for any failure, a refused read too: callers have always had -102 for a lost block.
        if (const ResultCode r = exchange.ExpectAck(OnFailure::Timeout); r != Ok) return r;
        sent += size;
        exchange.ReportProgress(sent, total);
    }
    return Ok;
}

}  // namespace
}  // namespace termlink

using termlink::CallWithoutThrowing;
using termlink::kCommandFallback;

extern "C" {

TL_EXPORT ResultCode TL_API tlUploadMemoryMul(std::int32_t port, std::int32_t area,
                                              std::uint32_t address, std::int32_t* length,
                                              void* buffer, std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::UploadMemory(port, area, address, length, buffer, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlUploadMemory(std::int32_t port, std::int32_t area,
                                           std::uint32_t address, std::int32_t* length,
                                           void* buffer) {
    return tlUploadMemoryMul(port, area, address, length, buffer, 0);
}

TL_EXPORT ResultCode TL_API tlDownloadMemoryMul(std::int32_t port, std::int32_t area,
                                                std::uint32_t address, std::int32_t length,
                                                const void* buffer, std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::DownloadMemory(port, area, address, length, buffer, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlDownloadMemory(std::int32_t port, std::int32_t area,
                                             std::uint32_t address, std::int32_t length,
                                             const void* buffer) {
    return tlDownloadMemoryMul(port, area, address, length, buffer, 0);
}

}  // extern "C"
