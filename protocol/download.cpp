// File download: one PC file to the terminal, streamed in blocks of the terminal's size.
//
//      step                                  a failing step ends the command with
//      (the opening of protocol/file_command.h, with the PC file opened before the link:
//       -104 when it cannot be, or its length does not fit 32 bits; N above 252: -103)
//   1  → '1'                                 not examined
//   2  ← '1', N, block size (16-bit)         its code
//   3  → name field (N) + length (32-bit)    its code
//   4  ← 0xFE                                -103
//   5  → block                               not examined           (once per block)
//   6  ← 0xFE                                its code               (once per block)
//   7  ← 0xFE (closing)                      -103
#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/export_guard.h"
#include "base/wire_bytes.h"
#include "protocol/exchange.h"
#include "protocol/file_command.h"
#include "base/pc_file.h"

namespace termlink {
namespace {

constexpr std::uint8_t kDownloadCommand = '1';
constexpr std::uint32_t kHeaderBufferBytes = 256;
// The header (name field and 4 length bytes) must fit its 256-byte buffer.
constexpr FileCommandHead kDownloadHead = {kDownloadCommand, true, kHeaderBufferBytes - 4};

// "正在下装文件：%s, 请稍候..."
constexpr char kDownloadTitle[] =
    "\xd5\xfd\xd4\xda\xcf\xc2\xd7\xb0\xce\xc4\xbc\xfe\xa3\xba%s, \xc7\xeb\xc9\xd4\xba\xf2...";

ResultCode DownloadFile(std::int32_t port, const char* pcPath, const char* terminalName,
                        std::int32_t deviceSelector) {
    FileCommand command(kDownloadHead);
    if (const ResultCode r = command.ReduceName(terminalName); r != Ok) return r;
    PcFile file = OpenPcFileForReading(pcPath);
    if (!file) return FileOpenError;
    std::uint32_t fileLength = 0;
    if (!PcFileLength(file.get(), &fileLength)) return FileOpenError;

    Exchange exchange(port, deviceSelector);
    if (const ResultCode r = command.Start(exchange); r != Ok) return r;

    const std::uint32_t fieldLength = command.FieldLength();
    std::uint8_t header[kHeaderBufferBytes] = {};
    BuildTerminatedNameField(command.Name(), fieldLength, header);
    WriteLittle32(fileLength, header + fieldLength);
    if (const ResultCode r = exchange.Send(header, fieldLength + 4, OnFailure::ItsCode); r != Ok) {
        return r;
    }
    // -103 even on a time-out: callers have always had -103 for a header the terminal did not take.
    if (const ResultCode r = exchange.ExpectAck(OnFailure::ProtocolError); r != Ok) return r;

    char title[sizeof kDownloadTitle + kHeaderBufferBytes];
    std::snprintf(title, sizeof title, kDownloadTitle, reinterpret_cast<const char*>(header));
    exchange.StartProgress(title);

    const std::uint32_t blockSize = command.BlockSize();
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[blockSize]);
    // Never more than announced, even if the file grows while it is sent.
    std::uint32_t sent = 0;
    while (sent < fileLength) {
        const std::uint32_t wanted = std::min(blockSize, fileLength - sent);
        const std::uint32_t got =
            static_cast<std::uint32_t>(std::fread(block.get(), 1, wanted, file.get()));
        if (got == 0) break;
        exchange.Send(block.get(), got, OnFailure::NotExamined);
        if (const ResultCode r = exchange.ExpectAck(OnFailure::ItsCode); r != Ok) return r;
        sent += got;
        exchange.ReportProgress(sent, fileLength);
    }
    // The file ended (or failed to read) before the announced length: the terminal holds a
    // cut file, which must not be reported as a complete transfer.
    if (sent < fileLength) return FileOpenError;
    // -103 even on a time-out, as for the header: callers have always had it for a file not taken.
    return exchange.ExpectAck(OnFailure::ProtocolError);
}

}  // namespace
}  // namespace termlink

using termlink::CallWithoutThrowing;
using termlink::kCommandFallback;

extern "C" {

TL_EXPORT ResultCode TL_API tlDownloadFileMul(std::int32_t port, const char* pcPath,
                                              const char* terminalName,
                                              std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::DownloadFile(port, pcPath, terminalName, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlDownloadFile(std::int32_t port, const char* pcPath,
                                           const char* terminalName) {
    return tlDownloadFileMul(port, pcPath, terminalName, 0);
}

}  // extern "C"
