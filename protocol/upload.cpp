// File upload: one terminal file into a PC file, block by block as the PC asks for them.
//
//   → '2'                       ← '2', N, block size (16-bit)
//   → name field (N)            ← 0xFE, file size (32-bit)
//   → 0xFE                      ← block          (once per block)
//   → 0xFE                      ← 0xFE           (closing)
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/pc_file.h"
#include "base/pc_path.h"
#include "protocol/command_guard.h"
#include "protocol/exchange.h"
#include "protocol/file_entry.h"

namespace termlink {
namespace {

constexpr std::uint8_t kUploadCommand = '2';
// Any block the 16-bit size field can announce fits, so no allocation follows the terminal.
constexpr std::uint32_t kLargestBlock = 0xFFFF;

// "正在上传文件：%s, 请稍候..."
constexpr char kUploadTitle[] =
    "\xd5\xfd\xd4\xda\xc9\xcf\xb4\xab\xce\xc4\xbc\xfe\xa3\xba%s, \xc7\xeb\xc9\xd4\xba\xf2...";

ResultCode UploadFile(std::int32_t port, const char* terminalName, const char* pcPath,
                      std::int32_t deviceSelector) {
    char name[kPathBufferBytes];
    if (const ResultCode reduced = ReduceTerminalName(terminalName, name); reduced != Ok) {
        return reduced;
    }
    if (!PcPathAcceptable(pcPath)) return FileOpenError;
    std::vector<std::uint8_t> block(kLargestBlock);
    MakeFolderOfFile(pcPath);  // what cannot be made shows in the opening that follows
    PcFile file = OpenPcFileForWriting(pcPath);
    if (!file) return FileOpenError;

    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();

    exchange.SendUnchecked({kUploadCommand});
    std::uint8_t head[4];
    if (const ResultCode r = exchange.ReceiveHead(kUploadCommand, head, sizeof head); r != Ok) {
        return r;
    }
    const std::uint32_t fieldLength = head[1];
    const std::uint32_t blockSize = ReadLittle16(head + 2);
    // An empty name field names no file; blocks of no bytes never finish a file.
    if (fieldLength == 0 || blockSize == 0) return ProtocolError;

    std::uint8_t field[kPathBufferBytes];
    BuildFilledNameField(name, fieldLength, field);
    if (const ResultCode r = exchange.Send(field, fieldLength); r != Ok) return r;

    std::uint8_t sizeReply[5];
    if (exchange.Receive(sizeReply, sizeof sizeReply) != Ok || sizeReply[0] != kAck) {
        return ProtocolError;
    }
    const std::uint32_t fileSize = ReadLittle32(sizeReply + 1);

    char title[sizeof kUploadTitle + kPathBufferBytes];
    std::snprintf(title, sizeof title, kUploadTitle, name);
    exchange.StartProgress(title);

    std::uint32_t received = 0;
    while (received < fileSize) {
        const std::uint32_t wanted = std::min(blockSize, fileSize - received);
        if (const ResultCode r = exchange.Send({kAck}); r != Ok) return r;
        std::uint32_t moved = 0;
        if (const ResultCode r = exchange.Receive(block.data(), wanted, &moved); r != Ok) return r;
        // A block that came short would shift every later byte of the file.
        if (moved != wanted) return ProtocolError;
        // A block that cannot be stored would leave a corrupt file behind a success.
        if (std::fwrite(block.data(), 1, wanted, file.get()) != wanted) return FileOpenError;
        received += wanted;
        exchange.ReportProgress(received, fileSize);
    }
    exchange.SendUnchecked({kAck});
    return exchange.ExpectAck();
}

}  // namespace
}  // namespace termlink

extern "C" {

TL_EXPORT ResultCode TL_API tlUploadFileMul(std::int32_t port, const char* terminalName,
                                            const char* pcPath, std::int32_t deviceSelector) {
    return termlink::CatchAllFailures(
        [&] { return termlink::UploadFile(port, terminalName, pcPath, deviceSelector); });
}

TL_EXPORT ResultCode TL_API tlUploadFile(std::int32_t port, const char* terminalName,
                                         const char* pcPath) {
    return tlUploadFileMul(port, terminalName, pcPath, 0);
}

}  // extern "C"
