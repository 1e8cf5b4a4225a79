// File lists ('4' normal, '5' deleted) and file information ('F').
//
//   step                                a failing step ends the command with
//   list
//     → letter                          not examined
//     ← letter, E (entry size)          -103; E of 0 or over 64: -103
//     → 0xFE                            normal list: not examined; deleted list: its code
//     ← count (16-bit)                  its code; over the room for records: -103
//     → 0xFE                            not examined             (once per file)
//     ← entry (E bytes)                 its code                 (once per file)
//     ← 0xFE (closing)                  its code
//   information
//     (the opening of protocol/file_command.h: → 'F', ← 'F', N)
//     → name field (N)                  not examined
//     ← 0xFE                            its code; another byte: -100 (no such file)
//     ← the 64-byte entry               its code
#include "protocol/file_list.h"

#include <cstring>

#include "base/export_guard.h"
#include "base/wire_bytes.h"
#include "protocol/exchange.h"
#include "protocol/file_command.h"
#include "protocol/file_entry.h"

namespace termlink {
namespace {

constexpr std::uint8_t kNormalListCommand = '4';
constexpr std::uint8_t kDeletedListCommand = '5';
constexpr FileCommandHead kFileInfoHead = {'F', false, kAnyNameField};

// "正在上传文件列表, 请稍候..."
constexpr char kNormalListTitle[] =
    "\xd5\xfd\xd4\xda\xc9\xcf\xb4\xab\xce\xc4\xbc\xfe\xc1\xd0\xb1\xed, \xc7\xeb\xc9\xd4\xba\xf2...";
// "正在上传已删除文件列表, 请稍候..."
constexpr char kDeletedListTitle[] =
    "\xd5\xfd\xd4\xda\xc9\xcf\xb4\xab\xd2\xd1\xc9\xbe\xb3\xfd\xce\xc4\xbc\xfe\xc1\xd0\xb1\xed, "
    "\xc7\xeb\xc9\xd4\xba\xf2...";

ResultCode GetFileInfo(std::int32_t port, const char* terminalName, FileInfoRecord* record,
                       std::int32_t deviceSelector) {
    if (record == nullptr) return InvalidParameter;
    FileCommand command(kFileInfoHead);
    if (const ResultCode r = command.ReduceName(terminalName); r != Ok) return r;

    Exchange exchange(port, deviceSelector);
    if (const ResultCode r = command.Start(exchange); r != Ok) return r;
    command.SendFilledNameField(exchange, OnFailure::NotExamined);

    std::uint8_t answer = 0;
    if (const ResultCode r = exchange.Receive(&answer, 1, OnFailure::ItsCode); r != Ok) return r;
    // -100 rather than -103: callers have always had it for a name the terminal does not hold.
    if (answer != kAck) return InvalidParameter;

    TerminalFileEntry entry;
    if (const ResultCode r = exchange.Receive(&entry, sizeof entry, OnFailure::ItsCode); r != Ok) {
        return r;
    }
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

    exchange.Send({command}, OnFailure::NotExamined);
    std::uint8_t head[2];
    // -103 even on a time-out: callers of the lists have always had -103 for a silent terminal.
    if (const ResultCode r =
            exchange.ReceiveHead(command, head, sizeof head, OnFailure::ProtocolError);
        r != Ok) {
        return r;
    }
    const std::uint32_t entrySize = head[1];
    // Entries larger than a TerminalFileEntry would overrun it; empty ones carry nothing.
    if (entrySize == 0 || entrySize > kTerminalFileEntryBytes) return ProtocolError;

    // Only the deleted list examines its go-ahead; the normal list's callers keep getting a lost
    // one as the count's time-out.
    if (const ResultCode r =
            exchange.Send({kAck}, deleted ? OnFailure::ItsCode : OnFailure::NotExamined);
        r != Ok) {
        return r;
    }

    std::uint8_t countBytes[2];
    if (const ResultCode r = exchange.Receive(countBytes, sizeof countBytes, OnFailure::ItsCode);
        r != Ok) {
        return r;
    }
    const std::uint32_t fileCount = ReadLittle16(countBytes);
    if (fileCount > capacity) return ProtocolError;  // more files than the caller has room for
    *count = static_cast<std::int32_t>(fileCount);

    exchange.StartProgress(deleted ? kDeletedListTitle : kNormalListTitle);
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        exchange.Send({kAck}, OnFailure::NotExamined);
        // The whole entry is cleared: a terminal's shorter entries leave the rest zero.
        TerminalFileEntry entry;
        std::memset(&entry, 0, sizeof entry);
        if (const ResultCode r = exchange.Receive(&entry, entrySize, OnFailure::ItsCode); r != Ok) {
            return r;
        }
        exchange.ReportProgress(i + 1, fileCount);
        FillFileInfoRecord(entry, records[i]);
    }
    return exchange.ExpectAck(OnFailure::ItsCode);
}

}  // namespace termlink

using termlink::CallWithoutThrowing;
using termlink::kCommandFallback;

extern "C" {

TL_EXPORT ResultCode TL_API tlGetNormalFileListMul(std::int32_t port, FileInfoRecord* records,
                                                   std::int32_t* count,
                                                   std::int32_t deviceSelector) {
    return CallWithoutThrowing(kCommandFallback, [&] {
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
    return CallWithoutThrowing(kCommandFallback, [&] {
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
    return CallWithoutThrowing(kCommandFallback, [&] {
        return termlink::GetFileInfo(port, terminalName, record, deviceSelector);
    });
}

TL_EXPORT ResultCode TL_API tlGetFileInfo(std::int32_t port, const char* terminalName,
                                          FileInfoRecord* record) {
    return tlGetFileInfoMul(port, terminalName, record, 0);
}

}  // extern "C"
