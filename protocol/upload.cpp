// File upload: one terminal file into a PC file, block by block as the PC asks for them.
//
//      step                                  a failing step ends the command with
//      (the opening of protocol/file_command.h, with the PC file's folders made and the file
//       created before the link: -104 when it cannot be)
//   1  → '2'                                 not examined
//   2  ← '2', N, block size (16-bit)         its code
//   3  → name field (N)                      its code
//   4  ← 0xFE, file size (32-bit)            -103
//   5  → 0xFE                                its code                    (once per block)
//   6  ← block                               its code                    (once per block)
//   7  → 0xFE                                not examined
//   8  ← 0xFE (closing)                      its code
// The blocks go to the PC file in batches (BlockBatchFile): a batch the file does not take ends the
// command with -104 before the next request, or before step 7 for the last one.
#include <algorithm>
#include <cstdio>

#include "base/block_batch_file.h"
#include "base/export_guard.h"
#include "base/wire_bytes.h"
#include "protocol/exchange.h"
#include "protocol/file_command.h"
#include "base/pc_path.h"

namespace termlink {
namespace {

constexpr std::uint8_t kUploadCommand = '2';
constexpr FileCommandHead kUploadHead = {kUploadCommand, true, kAnyNameField};
// Any block the 16-bit size field can announce fits, so no allocation follows the terminal.
constexpr std::uint32_t kLargestBlock = 0xFFFF;
// Blocks received are written to the PC file in batches of up to this many bytes.
constexpr std::uint32_t kBatchBytes = 64 * 1024;
static_assert(kBatchBytes >= kLargestBlock, "every block fits one batch");

// "正在上传文件：%s, 请稍候..."
constexpr char kUploadTitle[] =
    "\xd5\xfd\xd4\xda\xc9\xcf\xb4\xab\xce\xc4\xbc\xfe\xa3\xba%s, \xc7\xeb\xc9\xd4\xba\xf2...";

ResultCode UploadFile(std::int32_t port, const char* terminalName, const char* pcPath,
                      std::int32_t deviceSelector) {
    FileCommand command(kUploadHead);
    if (const ResultCode r = command.ReduceName(terminalName); r != Ok) return r;
    if (!PcPathAcceptable(pcPath)) return FileOpenError;
    // Its buffer first: nothing is made on the PC when there is no memory for it. Every block
    // received whole is in the file when the call returns, whatever it returns.
    BlockBatchFile file(kBatchBytes);
    MakeFolderOfFile(pcPath);  // what cannot be made shows in the opening that follows
    if (!file.Create(pcPath)) return FileOpenError;

    Exchange exchange(port, deviceSelector);
    if (const ResultCode r = command.Start(exchange); r != Ok) return r;
    if (const ResultCode r = command.SendFilledNameField(exchange, OnFailure::ItsCode); r != Ok) {
        return r;
    }
    std::uint8_t sizeReply[5];
    // -103 even on a time-out: callers have always had -103 for a file the terminal does not hold.
    if (const ResultCode r =
            exchange.ReceiveHead(kAck, sizeReply, sizeof sizeReply, OnFailure::ProtocolError);
        r != Ok) {
        return r;
    }
    const std::uint32_t fileSize = ReadLittle32(sizeReply + 1);

    char title[sizeof kUploadTitle + kPathBufferBytes];
    std::snprintf(title, sizeof title, kUploadTitle, command.Name());
    exchange.StartProgress(title);

    const std::uint32_t blockSize = command.BlockSize();
    std::uint32_t received = 0;
    while (received < fileSize) {
        const std::uint32_t wanted = std::min(blockSize, fileSize - received);
        // A block that cannot be stored would leave a corrupt file behind a success.
        std::uint8_t* const room = file.Room(wanted);
        if (room == nullptr) return FileOpenError;
        if (const ResultCode r = exchange.Send({kAck}, OnFailure::ItsCode); r != Ok) return r;
        // Whole or not at all: a block that came short would shift every later byte of the file.
        if (const ResultCode r = exchange.Receive(room, wanted, OnFailure::ItsCode); r != Ok) {
            return r;
        }
        file.Commit(wanted);
        received += wanted;
        exchange.ReportProgress(received, fileSize);
    }
    if (!file.Flush()) return FileOpenError;
    exchange.Send({kAck}, OnFailure::NotExamined);
    return exchange.ExpectAck(OnFailure::ItsCode);
}

}  // namespace
}  // namespace termlink

using termlink::CallWithoutThrowing;
using termlink::kCommandFallback;

extern "C" {

TL_EXPORT ResultCode TL_API tlUploadFileMul(std::int32_t port, const char* terminalName,
                                            const char* pcPath, std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::UploadFile(port, terminalName, pcPath, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlUploadFile(std::int32_t port, const char* terminalName,
                                         const char* pcPath) {
    return tlUploadFileMul(port, terminalName, pcPath, 0);
}

}  // extern "C"
