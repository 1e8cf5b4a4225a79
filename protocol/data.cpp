// Data transfer: numbered records of the terminal to or from a PC file of whole records.
// Always the first (or only) terminal: these commands carry no device selector.
//
//   step                                a failing step ends the command with
//     → 'I' upload or 'P' download      not examined
//     ← letter, record size (16-bit)    its code; a record size of 0: -103
//     → first, last (16-bit each)       not examined
//     ← 0xFE                            its code
//     (the PC file opened only now)     -104 when it cannot be
//   upload, once per record
//     → 0xFE                            not examined
//     ← one record                      its code; a record not stored: -104
//   download, once per record
//     (one record read from the file)   -101 when the file has no whole record left
//     → the record                      its code
//     ← 0xFE                            -103
//     → 0xFE (end mark)                 not examined; nothing answers it
#include <cstdio>
#include <memory>

#include "base/export_guard.h"
#include "base/wire_bytes.h"
#include "protocol/exchange.h"
#include "base/pc_file.h"

namespace termlink {
namespace {

constexpr std::uint8_t kUploadData = 'I';
constexpr std::uint8_t kDownloadData = 'P';

// "正在上装数据, 请稍候..." and "正在下装数据, 请稍候..."
constexpr char kUploadTitle[] =
    "\xD5\xFD\xD4\xDA\xC9\xCF\xD7\xB0\xCA\xFD\xBE\xDD, \xC7\xEB\xC9\xD4\xBA\xF2...";
constexpr char kDownloadTitle[] =
    "\xD5\xFD\xD4\xDA\xCF\xC2\xD7\xB0\xCA\xFD\xBE\xDD, \xC7\xEB\xC9\xD4\xBA\xF2...";

enum class Direction { Upload, Download };

// Records first..last inclusive (numbers already cut to 16 bits); empty when first > last.
std::uint32_t RecordCount(std::uint16_t first, std::uint16_t last) {
    return first <= last ? static_cast<std::uint32_t>(last - first) + 1 : 0;
}

ResultCode UploadRecord(Exchange& exchange, std::uint8_t* record, std::uint32_t recordSize,
                        std::FILE* file) {
    exchange.Send({kAck}, OnFailure::NotExamined);
    if (const ResultCode r = exchange.Receive(record, recordSize, OnFailure::ItsCode); r != Ok) {
        return r;
    }
    // A record that cannot be stored would be lost while the call reports success.
    if (std::fwrite(record, 1, recordSize, file) != recordSize) return FileOpenError;
    return Ok;
}

ResultCode DownloadRecord(Exchange& exchange, std::uint8_t* record, std::uint32_t recordSize,
                          std::FILE* file) {
    if (std::fread(record, 1, recordSize, file) != recordSize) return FileFormatError;
    if (const ResultCode r = exchange.Send(record, recordSize, OnFailure::ItsCode); r != Ok) {
        return r;
    }
    // -103 even on a time-out: callers have always had it for a record the terminal did not take.
    return exchange.ExpectAck(OnFailure::ProtocolError);
}

ResultCode TransferData(Direction direction, std::int32_t port, std::int32_t firstNumber,
                        std::int32_t lastNumber, const char* pcPath) {
    const bool upload = direction == Direction::Upload;
    const std::uint8_t letter = upload ? kUploadData : kDownloadData;
    const auto first = static_cast<std::uint16_t>(firstNumber);
    const auto last = static_cast<std::uint16_t>(lastNumber);

    Exchange exchange(port, 0);
    if (exchange.Failed()) return exchange.OpenResult();
    exchange.Send({letter}, OnFailure::NotExamined);
    std::uint8_t head[3];
    if (const ResultCode r = exchange.ReceiveHead(letter, head, sizeof head, OnFailure::ItsCode);
        r != Ok) {
        return r;
    }
    const std::uint32_t recordSize = ReadLittle16(head + 1);
    // Records of no bytes cannot be told apart in the PC file.
    if (recordSize == 0) return ProtocolError;

    std::uint8_t range[4];
    WriteLittle16(first, range);
    WriteLittle16(last, range + 2);
    exchange.Send(range, sizeof range, OnFailure::NotExamined);
    if (const ResultCode r = exchange.ExpectAck(OnFailure::ItsCode); r != Ok) return r;

    // Only now, with the range accepted, is the PC file touched.
    const std::unique_ptr<std::uint8_t[]> record(new std::uint8_t[recordSize]);
    const PcFile file = upload ? OpenPcFileForWriting(pcPath) : OpenPcFileForReading(pcPath);
    if (!file) return FileOpenError;
    exchange.StartProgress(upload ? kUploadTitle : kDownloadTitle);

    const std::uint32_t count = RecordCount(first, last);
    for (std::uint32_t done = 0; done < count; ++done) {
        const ResultCode r = upload
                                 ? UploadRecord(exchange, record.get(), recordSize, file.get())
                                 : DownloadRecord(exchange, record.get(), recordSize, file.get());
        if (r != Ok) return r;
        exchange.ReportProgress(done + 1, count);
    }
    exchange.Send({kAck}, OnFailure::NotExamined);  // end mark; nothing answers it
    return Ok;
}

}  // namespace
}  // namespace termlink

using termlink::CallWithoutThrowing;
using termlink::kCommandFallback;

extern "C" {

TL_EXPORT ResultCode TL_API tlUploadData(std::int32_t port, std::int32_t first, std::int32_t last,
                                         const char* pcPath) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::TransferData(termlink::Direction::Upload, port, first, last, pcPath);
    });
}

TL_EXPORT ResultCode TL_API tlDownloadData(std::int32_t port, std::int32_t first, std::int32_t last,
                                           const char* pcPath) {
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::TransferData(termlink::Direction::Download, port, first, last, pcPath);
    });
}

}  // extern "C"
