// File lists ('4' normal, '5' deleted) and file information ('F').
//
// List:  → letter               ← letter, E (entry size)
//        → 0xFE                 ← count (16-bit)
//        → 0xFE                 ← entry (E bytes)   (once per file)
//                               ← 0xFE              (closing)
// Information:  → 'F'           ← 'F', N
//               → name field    ← 0xFE, then the 64-byte entry
#include "protocol/file_list.h"

#include <cstring>

#include "protocol/command_guard.h"
#include "protocol/exchange.h"
#include "protocol/file_entry.h"

namespace termlink {
namespace {

constexpr std::uint8_t kNormalListCommand = '4';
constexpr std::uint8_t kDeletedListCommand = '5';
constexpr std::uint8_t kFileInfoCommand = 'F';

// "正在上传文件列表, 请稍候..."
constexpr char kNormalListTitle[] =
    "\xd5\xfd\xd4\xda\xc9\xcf\xb4\xab\xce\xc4\xbc\xfe\xc1\xd0\xb1\xed, \xc7\xeb\xc9\xd4\xba\xf2...";
// "正在上传已删除文件列表, 请稍候..."
constexpr char kDeletedListTitle[] =
    "\xd5\xfd\xd4\xda\xc9\xcf\xb4\xab\xd2\xd1\xc9\xbe\xb3\xfd\xce\xc4\xbc\xfe\xc1\xd0\xb1\xed, "
    "\xc7\xeb\xc9\xd4\xba\xf2...";

// Receives exactly n bytes: a failing receive gives its code, a short one (a USB message that
// ended early) ProtocolError.
ResultCode ReceiveWhole(Exchange& exchange, void* buffer, std::uint32_t n) {
    std::uint32_t moved = 0;
    if (const ResultCode r = exchange.Receive(buffer, n, &moved); r != Ok) return r;
    return moved == n ? Ok : ProtocolError;
}

ResultCode GetFileInfo(std::int32_t port, const char* terminalName, FileInfoRecord* record,
                       std::int32_t deviceSelector) {
    if (record == nullptr) return InvalidParameter;
    char name[kPathBufferBytes];
    if (const ResultCode reduced = ReduceTerminalName(terminalName, name); reduced != Ok) {
        return reduced;
    }

    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();

    exchange.SendUnchecked({kFileInfoCommand});
    std::uint8_t head[2];
    if (const ResultCode r = exchange.ReceiveHead(kFileInfoCommand, head, sizeof head); r != Ok) {
        return r;
    }
    const std::uint32_t fieldLength = head[1];
    if (fieldLength == 0) return ProtocolError;  // an empty field names no file
    std::uint8_t field[kPathBufferBytes];
    BuildFilledNameField(name, fieldLength, field);
    exchange.SendUnchecked(field, fieldLength);

    std::uint8_t answer = 0;
    if (const ResultCode r = exchange.Receive(&answer, 1); r != Ok) return r;
    if (answer != kAck) return InvalidParameter;  // the terminal has no such file

    TerminalFileEntry entry;
    if (const ResultCode r = ReceiveWhole(exchange, &entry, sizeof entry); r != Ok) return r;
    FillFileInfoRecord(entry, *record);
    return Ok;
}

}  // namespace

ResultCode GetFileList(std::int32_t port, bool deleted, FileInfoRecord* records,
                       std::uint32_t capacity, std::int32_t* count, std::int32_t deviceSelector) {
    if (count == nullptr) return InvalidParameter;
    *count = 0;
    if (records == nullptr) return InvalidParameter;
    const std::uint8_t command = deleted ? kDeletedListCommand : kNormalListCommand;

    Exchange exchange(port, deviceSelector);
    if (exchange.Failed()) return exchange.OpenResult();

    exchange.SendUnchecked({command});
    std::uint8_t head[2];
    if (exchange.ReceiveHead(command, head, sizeof head) != Ok) return ProtocolError;
    const std::uint32_t entrySize = head[1];
    // Entries larger than a TerminalFileEntry would overrun it; empty ones carry nothing.
    if (entrySize == 0 || entrySize > kTerminalFileEntryBytes) return ProtocolError;

    if (deleted) {
        if (const ResultCode r = exchange.Send({kAck}); r != Ok) return r;
    } else {
        exchange.SendUnchecked({kAck});
    }

    std::uint8_t countBytes[2];
    if (const ResultCode r = ReceiveWhole(exchange, countBytes, sizeof countBytes); r != Ok) {
        return r;
    }
    const std::uint32_t fileCount = ReadLittle16(countBytes);
    if (fileCount > capacity) return ProtocolError;  // more files than the caller has room for
    *count = static_cast<std::int32_t>(fileCount);

    exchange.StartProgress(deleted ? kDeletedListTitle : kNormalListTitle);
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        exchange.SendUnchecked({kAck});
        // The whole entry is cleared: a terminal's shorter entries leave the rest zero.
        TerminalFileEntry entry;
        std::memset(&entry, 0, sizeof entry);
        if (const ResultCode r = ReceiveWhole(exchange, &entry, entrySize); r != Ok) return r;
        exchange.ReportProgress(i + 1, fileCount);
        FillFileInfoRecord(entry, records[i]);
    }
    return exchange.ExpectAck();
}

}  // namespace termlink

extern "C" {

TL_EXPORT ResultCode TL_API tlGetNormalFileListMul(std::int32_t port, FileInfoRecord* records,
                                                   std::int32_t* count,
                                                   std::int32_t deviceSelector) {
    return termlink::CatchAllFailures([&] {
        return termlink::GetFileList(port, false, records, termlink::kLargestFileCount, count,
                                     deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlGetNormalFileList(std::int32_t port, FileInfoRecord* records,
                                                std::int32_t* count) {
    return tlGetNormalFileListMul(port, records, count, 0);
}

TL_EXPORT ResultCode TL_API tlGetDelFileListMul(std::int32_t port, FileInfoRecord* records,
                                                std::int32_t* count, std::int32_t deviceSelector) {
    return termlink::CatchAllFailures([&] {
        return termlink::GetFileList(port, true, records, termlink::kLargestFileCount, count,
                                     deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlGetDelFileList(std::int32_t port, FileInfoRecord* records,
                                             std::int32_t* count) {
    return tlGetDelFileListMul(port, records, count, 0);
}

TL_EXPORT ResultCode TL_API tlGetFileInfoMul(std::int32_t port, const char* terminalName,
                                             FileInfoRecord* record, std::int32_t deviceSelector) {
    return termlink::CatchAllFailures(
        [&] { return termlink::GetFileInfo(port, terminalName, record, deviceSelector); });
}

TL_EXPORT ResultCode TL_API tlGetFileInfo(std::int32_t port, const char* terminalName,
                                          FileInfoRecord* record) {
    return tlGetFileInfoMul(port, terminalName, record, 0);
}

}  // extern "C"
