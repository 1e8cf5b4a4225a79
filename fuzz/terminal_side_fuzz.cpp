// Fuzzes the PC side of every terminal command with a hostile terminal: the input is the byte
// stream a terminal sends, read through the test terminal (test_terminal.h) by each command in
// turn. Nothing may crash, overrun a caller's buffer (each has guard bytes on both sides, and
// AddressSanitizer's zones beyond them), run without end, or return a code the header does
// not document.
//
// Input: byte 0 picks the link (bit 0: USB, else serial port 1) and, over USB, how often a
// reply comes short (bits 1-3: every Nth read, 0 never); byte 1 picks the command to start
// with; the rest is the terminal's byte stream, shared by the commands that follow in order
// (so a seed of one command's replies starts at that command).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "guarded_buffer.h"
#include "scratch_file.h"
#include "termlink.h"
#include "test_terminal.h"

namespace {

using termlink::testing::GuardedBuffer;

constexpr std::int32_t kSerialPort = 1;
constexpr std::size_t kItemBuffer = 256;     // an item read: at most 255 bytes and a NUL
constexpr std::size_t kItemData = 255;       // an item written: as much as the terminal asks
constexpr std::size_t kMostRecords = 65535;  // any file list fits
constexpr std::int32_t kMemoryAsked = 600;   // more than one block of most terminals

struct Paths {
    std::string source = termlink::testing::ScratchPath("source.dbf");  // sent by the downloads
    std::string received =
        termlink::testing::ScratchPath("received.dbf");  // written by the uploads
    Paths() {
        std::string content;
        for (int i = 0; i < 700; ++i)
            content.push_back(static_cast<char>(i * 7));
        termlink::testing::WriteScratch(
            source, reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    }
};

const Paths& ScratchPaths() {
    static const Paths paths;
    return paths;
}

// The file lists' caller buffer is large; one for the process, its guards checked per call.
GuardedBuffer& RecordBuffer() {
    static GuardedBuffer records("file list records", kMostRecords * sizeof(FileInfoRecord), 0x5A);
    return records;
}

using Command = ResultCode (*)(std::int32_t port);

ResultCode GoRun(std::int32_t port) { return tlGoRun(port); }

ResultCode GetDateTime(std::int32_t port) {
    GuardedBuffer dateTime("clock", 6);
    return tlGetDateTime(port, dateTime.data());
}

ResultCode SetDateTime(std::int32_t port) {
    GuardedBuffer dateTime("clock", 6, 9);
    return tlSetDateTime(port, dateTime.data());
}

ResultCode GetMachInfo(std::int32_t port) {
    GuardedBuffer item("machine item", kItemBuffer);
    return tlGetMachInfo(port, 3, item.chars());
}

ResultCode SetMachInfo(std::int32_t port) {
    GuardedBuffer data("machine item data", kItemData, 'm');
    return tlSetMachInfo(port, 3, data.chars());
}

ResultCode GetMachSysInfo(std::int32_t port) {
    GuardedBuffer item("system item", kItemBuffer);
    return tlGetMachSysInfo(port, 1, item.chars());
}

ResultCode SetMachSysInfo(std::int32_t port) {
    GuardedBuffer data("system item data", kItemData, 's');
    return tlSetMachSysInfo(port, 1, data.chars());
}

ResultCode DownloadFile(std::int32_t port) {
    return tlDownloadFile(port, ScratchPaths().source.c_str(), "meter.dbf");
}

ResultCode UploadFile(std::int32_t port) {
    std::remove(ScratchPaths().received.c_str());
    return tlUploadFile(port, "meter.dbf", ScratchPaths().received.c_str());
}

ResultCode FileList(std::int32_t port,
                    ResultCode (*list)(std::int32_t, FileInfoRecord*, std::int32_t*)) {
    GuardedBuffer count("file count", sizeof(std::int32_t), 0x77);
    const ResultCode result =
        list(port, RecordBuffer().as<FileInfoRecord>(), count.as<std::int32_t>());
    RecordBuffer().Check();
    const std::int32_t counted = *count.as<std::int32_t>();
    if (counted < 0 || counted > static_cast<std::int32_t>(kMostRecords)) {
        std::fprintf(stderr, "file list count %d\n", counted);
        std::abort();
    }
    return result;
}

ResultCode NormalFileList(std::int32_t port) { return FileList(port, tlGetNormalFileList); }
ResultCode DeletedFileList(std::int32_t port) { return FileList(port, tlGetDelFileList); }

ResultCode GetFileInfo(std::int32_t port) {
    GuardedBuffer record("file record", sizeof(FileInfoRecord));
    return tlGetFileInfo(port, "meter.dbf", record.as<FileInfoRecord>());
}

ResultCode DeleteFile(std::int32_t port) { return tlDeleteFile(port, "meter.dbf"); }
ResultCode CompleteDelFile(std::int32_t port) { return tlCompleteDelFile(port, "meter.dbf"); }
ResultCode RestoreFile(std::int32_t port) { return tlRestoreFile(port, 7); }
ResultCode DelRecycleFile(std::int32_t port) { return tlDelRecyleFile(port, 7); }

ResultCode UploadMemory(std::int32_t port) {
    GuardedBuffer length("memory length", sizeof(std::int32_t));
    *length.as<std::int32_t>() = kMemoryAsked;
    GuardedBuffer memory("memory", kMemoryAsked);
    const ResultCode result =
        tlUploadMemory(port, 1, 0x1000, length.as<std::int32_t>(), memory.data());
    const std::int32_t granted = *length.as<std::int32_t>();
    if (granted < 0 || granted > kMemoryAsked) {
        std::fprintf(stderr, "memory upload granted %d of %d bytes\n", granted, kMemoryAsked);
        std::abort();
    }
    return result;
}

ResultCode DownloadMemory(std::int32_t port) {
    GuardedBuffer memory("memory", kMemoryAsked, 0x3C);
    return tlDownloadMemory(port, 1, 0x1000, kMemoryAsked, memory.data());
}

ResultCode UploadData(std::int32_t port) {
    std::remove(ScratchPaths().received.c_str());
    return tlUploadData(port, 1, 3, ScratchPaths().received.c_str());
}

ResultCode DownloadData(std::int32_t port) {
    return tlDownloadData(port, 1, 3, ScratchPaths().source.c_str());
}

// In the order of the seeds' command numbers (fuzz/corpus/terminal_side_fuzz).
constexpr Command kCommands[] = {
    GoRun,           GetDateTime,    SetDateTime,    GetMachInfo,     SetMachInfo,
    GetMachSysInfo,  SetMachSysInfo, DownloadFile,   UploadFile,      NormalFileList,
    DeletedFileList, GetFileInfo,    DeleteFile,     CompleteDelFile, RestoreFile,
    DelRecycleFile,  UploadMemory,   DownloadMemory, UploadData,      DownloadData,
};
constexpr std::size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

bool Documented(ResultCode code) {
    return code == TL_OK || (code <= TL_INVALID_PARAMETER && code >= TL_READ_FAILED);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool usb = (data[0] & 1) != 0;
    const std::int32_t port = usb ? TL_USB_PORT : kSerialPort;
    termlink::testing::TerminalScript script;
    script.bytes = data + 2;
    script.size = size - 2;
    script.shortEvery = usb ? (data[0] >> 1) & 7 : 0;
    termlink::testing::PlayTerminal(script);

    const std::size_t first = data[1] % kCommandCount;
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        const std::size_t index = (first + i) % kCommandCount;
        const ResultCode result = kCommands[index](port);
        if (!Documented(result)) {
            std::fprintf(stderr, "command %zu returned the undocumented code %d\n", index, result);
            std::abort();
        }
    }
    return 0;
}
