// One run of every command that answers at a step of the simulator's fault table, as the fault
// tests drive them against one simulated terminal: what the terminal must hold first, the call,
// and whether the PC's files are what the command's failure table leaves behind.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "terminal_control.h"

namespace termlink::testing {

// The terminal a run talks to: what the run does to it directly, and how the PC reaches it.
struct RunTarget {
    TerminalControl& terminal;
    std::int32_t port;
    std::int32_t selector;  // for the Mul forms; the data records always reach the first terminal
    std::string pcFolder;   // the run's own PC files live here
};

struct RunResult {
    ResultCode result = 0;
    std::string filesProblem;  // empty when the PC files are as they must be
};

struct CommandRun {
    char letter;
    std::uint32_t waitMs;  // how long the library waits for each of the terminal's answers
    // faultStep: the step the terminal misbehaves at (empty: none), for the file checks.
    RunResult (*run)(RunTarget& target, const std::string& faultStep);
};

namespace command_runs {

constexpr std::uint32_t kBlock = 1024;      // the simulator's default block size
constexpr std::uint32_t kRecordBytes = 64;  // ... and record size
inline const Bytes& TransferContent() {
    static const Bytes content = Pattern(1500, 31);  // two blocks: 1024 and 476
    return content;
}
inline const Bytes& RecordSource() {
    static const Bytes records = Pattern(2 * kRecordBytes, 32);
    return records;
}

inline std::string PcPath(const RunTarget& target, const char* name) {
    return target.pcFolder + "/" + name;
}

// A byte run equal to the expected one except perhaps its first byte (a "wrong" fault flips it).
inline bool SameButFirst(const Bytes& actual, const Bytes& expected, std::size_t length) {
    if (actual.size() != length || expected.size() < length) return false;
    return length == 0 || std::equal(actual.begin() + 1, actual.end(), expected.begin() + 1);
}

// A file the command only reads must be as it was.
inline std::string Unchanged(const std::string& path, const Bytes& content) {
    return ReadWholeFile(path) == content ? std::string() : "the source file changed: " + path;
}

inline RunResult ReadClock(RunTarget& t, const std::string&) {
    std::uint8_t clock[6];
    return {tlGetDateTimeMul(t.port, clock, t.selector), {}};
}

inline RunResult SetClock(RunTarget& t, const std::string&) {
    const std::uint8_t clock[6] = {24, 6, 1, 8, 0, 0};
    return {tlSetDateTimeMul(t.port, clock, t.selector), {}};
}

inline RunResult ReadMachineItem(RunTarget& t, const std::string&) {
    char text[256];
    return {tlGetMachInfoMul(t.port, 9, text, t.selector), {}};
}

inline RunResult ReadSystemItem(RunTarget& t, const std::string&) {
    char text[256];
    return {tlGetMachSysInfoMul(t.port, 4, text, t.selector), {}};
}

inline RunResult WriteMachineItem(RunTarget& t, const std::string&) {
    return {tlSetMachInfoMul(t.port, 1, "00000000", t.selector), {}};
}

inline RunResult WriteSystemItem(RunTarget& t, const std::string&) {
    return {tlSetMachSysInfoMul(t.port, 2, "TERMOS 2.1", t.selector), {}};
}

// A download never changes its source.
inline RunResult DownloadFile(RunTarget& t, const std::string&) {
    const std::string source = PcPath(t, "source.bin");
    if (ReadWholeFile(source) != TransferContent()) WriteWholeFile(source, TransferContent());
    RunResult r{tlDownloadFileMul(t.port, source.c_str(), "down.bin", t.selector), {}};
    r.filesProblem = Unchanged(source, TransferContent());
    return r;
}

// A failed upload leaves only the blocks received (the file is made before the link opens).
inline RunResult UploadFile(RunTarget& t, const std::string& faultStep) {
    t.terminal.PutFile("up.bin", TransferContent());
    const std::string target = PcPath(t, "up.bin");
    std::remove(target.c_str());
    RunResult r{tlUploadFileMul(t.port, "up.bin", target.c_str(), t.selector), {}};
    const Bytes file = ReadWholeFile(target);
    const Bytes& content = TransferContent();
    std::size_t expected = 0;
    if (r.result == Ok || faultStep == "final")
        expected = content.size();
    else if (faultStep == "block" && !file.empty())
        expected = kBlock;  // its first byte may be wrong
    if (!IsRegularFile(target) || !SameButFirst(file, content, expected) ||
        (r.result == Ok && file != content)) {
        r.filesProblem = "the PC file holds " + std::to_string(file.size()) + " bytes, not the " +
                         std::to_string(expected) + " received";
    }
    return r;
}

inline RunResult NormalList(RunTarget& t, const std::string&) {
    t.terminal.PutFile("listed.bin", Pattern(10, 33));
    std::vector<FileInfoRecord> records(0xFFFF);
    std::int32_t count = 0;
    return {tlGetNormalFileListMul(t.port, records.data(), &count, t.selector), {}};
}

inline RunResult DeletedList(RunTarget& t, const std::string&) {
    t.terminal.PutBinnedFile("binned.bin", Pattern(10, 34));
    std::vector<FileInfoRecord> records(0xFFFF);
    std::int32_t count = 0;
    return {tlGetDelFileListMul(t.port, records.data(), &count, t.selector), {}};
}

inline RunResult FileInformation(RunTarget& t, const std::string&) {
    t.terminal.PutFile("info.bin", Pattern(100, 35));
    FileInfoRecord record;
    return {tlGetFileInfoMul(t.port, "info.bin", &record, t.selector), {}};
}

inline RunResult DeleteFile(RunTarget& t, const std::string&) {
    t.terminal.PutFile("gone.bin", Pattern(10, 36));
    return {tlDeleteFileMul(t.port, "gone.bin", t.selector), {}};
}

inline RunResult PurgeFile(RunTarget& t, const std::string&) {
    t.terminal.PutFile("purged.bin", Pattern(10, 37));
    return {tlCompleteDelFileMul(t.port, "purged.bin", t.selector), {}};
}

// A file put into the bin now; its number.
inline std::int32_t BinnedNumber(RunTarget& t, const char* name) {
    return t.terminal.PutBinnedFile(name, Pattern(10, 38));
}

inline RunResult RestoreFile(RunTarget& t, const std::string&) {
    const std::int32_t number = BinnedNumber(t, "restored.bin");
    return {tlRestoreFileMul(t.port, number, t.selector), {}};
}

inline RunResult RemoveFromBin(RunTarget& t, const std::string&) {
    const std::int32_t number = BinnedNumber(t, "removed.bin");
    return {tlDelRecyleFileMul(t.port, number, t.selector), {}};
}

inline RunResult UploadMemory(RunTarget& t, const std::string&) {
    std::vector<std::uint8_t> buffer(1500);
    std::int32_t length = 1500;
    return {tlUploadMemoryMul(t.port, 7, 0x2000, &length, buffer.data(), t.selector), {}};
}

inline RunResult DownloadMemory(RunTarget& t, const std::string&) {
    const Bytes& data = TransferContent();
    return {tlDownloadMemoryMul(t.port, 7, 0x2000, static_cast<std::int32_t>(data.size()),
                                data.data(), t.selector),
            {}};
}

// The PC file is touched only once the terminal has taken the range, and then holds whole
// records only.
inline RunResult UploadRecords(RunTarget& t, const std::string& faultStep) {
    const std::string target = PcPath(t, "records.dat");
    std::remove(target.c_str());
    RunResult r{tlUploadData(t.port, 1, 2, target.c_str()), {}};
    const bool beforeRange = faultStep == "head" || faultStep == "ack-range";
    Bytes expected;
    for (std::uint16_t number = 1; number <= 2; ++number) {
        const Bytes record = t.terminal.ReadRecord(number, kRecordBytes);
        expected.insert(expected.end(), record.begin(), record.end());
    }
    const Bytes file = ReadWholeFile(target);
    std::size_t length = 0;
    if (r.result == Ok)
        length = expected.size();
    else if (faultStep == "record" && !file.empty())
        length = kRecordBytes;
    const bool good = (r.result != Ok && beforeRange)
                          ? NothingAt(target)
                          : IsRegularFile(target) && SameButFirst(file, expected, length);
    if (!good)
        r.filesProblem = "the PC file of records holds " + std::to_string(file.size()) + " bytes";
    return r;
}

inline RunResult DownloadRecords(RunTarget& t, const std::string&) {
    const std::string source = PcPath(t, "records-source.dat");
    if (ReadWholeFile(source) != RecordSource()) WriteWholeFile(source, RecordSource());
    RunResult r{tlDownloadData(t.port, 1, 2, source.c_str()), {}};
    r.filesProblem = Unchanged(source, RecordSource());
    return r;
}

}  // namespace command_runs

// Every command with answer steps, in the order of the simulator's step table. The serial
// handshake ('C') is run as a clock read, whose link opens with it.
inline const std::vector<CommandRun>& CommandRuns() {
    using namespace command_runs;
    static const std::vector<CommandRun> runs = {
        {'C', 20, ReadClock},         {'E', 3000, ReadClock},       {'7', 3000, SetClock},
        {'A', 3000, ReadMachineItem}, {'0', 3000, ReadSystemItem},  {'H', 3000, WriteMachineItem},
        {'G', 3000, WriteSystemItem}, {'1', 3000, DownloadFile},    {'2', 3000, UploadFile},
        {'4', 3000, NormalList},      {'5', 3000, DeletedList},     {'F', 3000, FileInformation},
        {'3', 3000, DeleteFile},      {'Q', 3000, PurgeFile},       {'6', 3000, RestoreFile},
        {'D', 3000, RemoveFromBin},   {'@', 4000, UploadMemory},    {'9', 4000, DownloadMemory},
        {'I', 3000, UploadRecords},   {'P', 3000, DownloadRecords},
    };
    return runs;
}

}  // namespace termlink::testing
