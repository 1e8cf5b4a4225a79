// File download: one PC file to the terminal, streamed in blocks of the terminal's size.
//
//   → '1'                       ← '1', N, block size (16-bit)
//   → name field (N) + length   ← 0xFE
//   → block                     ← 0xFE        (once per block)
//                               ← 0xFE        (closing)
#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/pc_file.h"
#include "protocol/command_guard.h"
#include "protocol/exchange.h"
#include "protocol/file_entry.h"

namespace termlink {
namespace {

constexpr std::uint8_t kDownloadCommand = '1';
constexpr std::uint32_t kHeaderBufferBytes = 256;
// The header (name field and 4 length bytes) must fit its 256-byte buffer.
constexpr std::uint32_t kMaxDownloadNameField = kHeaderBufferBytes - 4;

// "正在下装文件：%s, 请稍候..."
constexpr char kDownloadTitle[] =
    "\xd5\xfd\xd4\xda\xcf\xc2\xd7\xb0\xce\xc4\xbc\xfe\xa3\xba%s, \xc7\xeb\xc9\xd4\xba\xf2...";

ResultCode DownloadFile(std::int32_t port, const char* pcPath, const char* terminalName,
                        std::int32_t deviceSelector) {
    char name[kPathBufferBytes];
    if (const ResultCode reduced = ReduceTerminalName(terminalName, name); reduced != Ok) {
        return reduced;
    }
    PcFile file = OpenPcFileForReading(pcPath);
    if (!file) return FileOpenError;
    std::uint32_t fileLength = 0;
    if (!PcFileLength(file.get(), &fileLength)) return FileOpenError;

    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();

    exchange.SendUnchecked({kDownloadCommand});
    std::uint8_t head[4];
    if (const ResultCode r = exchange.ReceiveHead(kDownloadCommand, head, sizeof head); r != Ok) {
        return r;
    }
    const std::uint32_t fieldLength = head[1];
    const std::uint32_t blockSize = ReadLittle16(head + 2);
    // A field that cannot hold the header buffer, or blocks of no bytes, cannot be served.
    if (fieldLength < 1 || fieldLength > kMaxDownloadNameField || blockSize == 0) {
        return ProtocolError;
    }

    std::uint8_t header[kHeaderBufferBytes] = {};
    BuildTerminatedNameField(name, fieldLength, header);
    WriteLittle32(fileLength, header + fieldLength);
    if (const ResultCode r = exchange.Send(header, fieldLength + 4); r != Ok) return r;
    if (const ResultCode r = exchange.ExpectAckStrict(); r != Ok) return r;

    char title[sizeof kDownloadTitle + kHeaderBufferBytes];
    std::snprintf(title, sizeof title, kDownloadTitle, reinterpret_cast<const char*>(header));
    exchange.StartProgress(title);

    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[blockSize]);
    // Never more than announced, even if the file grows while it is sent.
    std::uint32_t sent = 0;
    while (sent < fileLength) {
        const std::uint32_t wanted = std::min(blockSize, fileLength - sent);
        const std::uint32_t got =
            static_cast<std::uint32_t>(std::fread(block.get(), 1, wanted, file.get()));
        if (got == 0) break;
        exchange.SendUnchecked(block.get(), got);
        if (const ResultCode r = exchange.ExpectAck(); r != Ok) return r;
        sent += got;
        exchange.ReportProgress(sent, fileLength);
    }
    // The file ended (or failed to read) before the announced length: the terminal holds a
    // cut file, which must not be reported as a complete transfer.
    if (sent < fileLength) return FileOpenError;
    return exchange.ExpectAckStrict();
}

}  // namespace
}  // namespace termlink

extern "C" {

TL_EXPORT ResultCode TL_API tlDownloadFileMul(std::int32_t port, const char* pcPath,
                                              const char* terminalName,
                                              std::int32_t deviceSelector) {
    return termlink::CatchAllFailures(
        [&] { return termlink::DownloadFile(port, pcPath, terminalName, deviceSelector); });
}

TL_EXPORT ResultCode TL_API tlDownloadFile(std::int32_t port, const char* pcPath,
                                           const char* terminalName) {
    return tlDownloadFileMul(port, pcPath, terminalName, 0);
}

}  // extern "C"
