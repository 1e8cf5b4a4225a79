// File lists and file information against the scripted terminal: records, counts, progress,
// what a failure leaves in the caller's buffers, and terminal sizes that do not fit.
#include <doctest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "protocol/file_list.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// One wire entry for a file: name, number, size and a date that tells the files apart.
Bytes Entry(const std::string& name, std::uint16_t number, std::uint32_t size) {
    // The day stays within 1 to 28: number 1 gives 2, number 7 gives 8, and 65535 leaves 15 and
    // gives 16. Files whose numbers lie 28 apart share a day.
    const auto day = static_cast<std::uint8_t>(1 + number % 28);
    // The full 64-byte layout. Its first 52 bytes end with the size, and the two 6-byte groups for
    // aux and date follow.
    return Join({Repeat(0x11, 6),
                 Text(name, 36),
                 U16(number),
                 Repeat(0x22, 4),
                 U32(size),
                 {9, 8, 7, 6, 5, 4},
                 {24, 3, day, 10, 20, 30}});
}

struct File {
    std::string name;
    std::uint16_t number;
    std::uint32_t size;
};

// A terminal listing files with entries of entrySize bytes (the first entrySize of each),
// ending with closingByte.
Script Listing(std::uint8_t letter, const std::vector<File>& files, std::uint8_t entrySize = 64,
               std::uint8_t closingByte = kAck) {
    // The PC acknowledges the reply to the command, and the terminal answers that with the 2-byte
    // count. From then on each ACK from the PC asks for one entry.
    std::vector<Step> steps = {Expect({letter}), Send({letter, entrySize}), Expect({kAck}),
                               Send(U16(static_cast<std::uint32_t>(files.size())))};
    for (const auto& file : files) {
        const Bytes entry = Entry(file.name, file.number, file.size);
        steps.push_back(Expect({kAck}).As("entry request"));
        // Only the front of the entry is sent when entrySize is below 64. A value above 64 would
        // run past the end of the 64 bytes built here, so the cases with larger sizes write their
        // scripts by hand.
        steps.push_back(Send(Bytes(entry.begin(), entry.begin() + entrySize)));
    }
    // The terminal sends this unasked after the last entry. The PC sends no ACK for it, so a list
    // of n files takes n + 1 ACKs from the PC, and an empty list takes one.
    steps.push_back(Send({closingByte}).As("closing"));
    return Script(steps);
}

void CheckRecord(const FileInfoRecord& record, const File& file) {
    CAPTURE(file.name);
    CHECK(record.size == file.size);
    CHECK(record.number == file.number);
    CHECK(Bytes(record.name, record.name + 32) == Text(file.name, 32));
    CHECK(Bytes(record.aux, record.aux + 6) == Bytes{9, 8, 7, 6, 5, 4});
    // The third date byte is the day, the only date byte that differs between files, so this
    // catches a record filled from another file's entry.
    CHECK(record.dateTime[2] == 1 + file.number % 28);
}

// A record array whose unwritten records read as 0xEE.
std::vector<FileInfoRecord> Untouched(std::size_t n) {
    std::vector<FileInfoRecord> records(n);
    std::memset(records.data(), 0xEE, n * sizeof(FileInfoRecord));
    return records;
}

bool IsUntouched(const FileInfoRecord& record) {
    // Looks at the record as raw bytes, so a single written byte anywhere in it is enough to make
    // the answer false.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i) {
        if (bytes[i] != 0xEE) return false;
    }
    return true;
}

}  // namespace

TEST_CASE("file lists of 0 and 3 files, normal and deleted") {
    // The last file carries the limits: 65535 is the largest 16-bit number, and its size is 0.
    const std::vector<File> three = {
        {"meter.dbf", 1, 1024}, {"param.txt", 7, 20}, {"z.bin", 65535, 0}};
    struct Case {
        const char* what;
        bool deleted;
        std::vector<File> files;
        std::vector<int> progress;
    };
    // Progress counts entries and rounds down: one of three is 33, two are 66 and three are 100.
    // An empty list gives only the start report 0.
    const Case cases[] = {
        {"no files", false, {}, {0}},
        {"three files", false, three, {0, 33, 66, 100}},
        {"three deleted files", true, three, {0, 33, 66, 100}},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        // Created anew for each case, because its constructor clears the values of the case
        // before. It must exist before the list call, or the start report would be missed.
        ProgressRecorder progress;
        peer.Run(OnSerial(Listing(c.deleted ? '5' : '4', c.files)));
        // One record more than the longest list, so there is always a record behind the last file
        // to check for an overrun.
        std::vector<FileInfoRecord> records = Untouched(4);
        // Starting from -1 shows that the call itself wrote the count, also when the right answer
        // is 0.
        std::int32_t count = -1;
        const ResultCode result = c.deleted
                                      ? tlGetDelFileList(kTerminalPort, records.data(), &count)
                                      : tlGetNormalFileList(kTerminalPort, records.data(), &count);
        const PeerReport report = peer.Finish();
        CHECK(result == Ok);
        CHECK_MESSAGE(report.ok, report.mismatch);
        CHECK(report.unread.empty());
        CHECK(count == static_cast<std::int32_t>(c.files.size()));
        for (std::size_t i = 0; i < c.files.size(); ++i)
            CheckRecord(records[i], c.files[i]);
        CHECK(IsUntouched(records[c.files.size()]));
        CHECK(progress.Values() == c.progress);
    }
}

TEST_CASE("a failing list keeps what had arrived") {
    const std::vector<File> files = {{"a.txt", 1, 10}, {"b.txt", 2, 20}, {"c.txt", 3, 30}};
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        std::int32_t count;
        std::size_t filled;  // records written
    };
    // The count is written once the terminal has announced it and is not taken back by a later
    // failure: with entry 2 missing it stays 3 although a single record is filled. A failure
    // before the count arrives leaves 0. Entry sizes must lie between 1 and 64, so 0, 65 and 255
    // end the exchange before the PC's first ACK.
    const Case cases[] = {
        {"wrong echo", Script{Expect({'4'}), Send({'5', 64})}, ProtocolError, 0, 0},
        {"entry 2 not received in time: the count stays",
         Script{Expect({'4'}), Send({'4', 64}), Expect({kAck}), Send(U16(3)), Expect({kAck}),
                Send(Entry("a.txt", 1, 10)), Expect({kAck}), Silence(3500)},
         Timeout, 3, 1},
        {"closing byte wrong: all records filled", Listing('4', files, 64, 0x00), ProtocolError, 3,
         3},
        // Sizes that do not fit: nothing is requested past the reply that announced them.
        {"entry size 65", Script{Expect({'4'}), Send({'4', 65}), Silence(200)}, ProtocolError, 0,
         0},
        {"entry size 255", Script{Expect({'4'}), Send({'4', 255}), Silence(200)}, ProtocolError, 0,
         0},
        {"entry size 0", Script{Expect({'4'}), Send({'4', 0}), Silence(200)}, ProtocolError, 0, 0},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        std::vector<FileInfoRecord> records = Untouched(4);
        std::int32_t count = -1;
        const Outcome outcome = RunAgainstTerminal(OnSerial(c.terminal), [&] {
            return tlGetNormalFileList(kTerminalPort, records.data(), &count);
        });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(outcome.report.unread.empty());
        CHECK(count == c.count);
        for (std::size_t i = 0; i < c.filled; ++i)
            CheckRecord(records[i], files[i]);
        // Records beyond the failure must keep their 0xEE bytes, so an entry that did not arrive
        // must not even be cleared.
        for (std::size_t i = c.filled; i < records.size(); ++i)
            CHECK(IsUntouched(records[i]));
    }
}

TEST_CASE("entries shorter than 64 bytes leave the rest of each record zero") {
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    // 52 bytes: name, number and size arrive; aux and date do not.
    peer.Run(OnSerial(Listing('4', {{"a.txt", 1, 10}, {"b.txt", 2, 20}}, 52)));
    std::vector<FileInfoRecord> records = Untouched(2);
    std::int32_t count = -1;
    CHECK(tlGetNormalFileList(kTerminalPort, records.data(), &count) == Ok);
    CHECK_MESSAGE(peer.Finish().ok, "short entries");
    REQUIRE(count == 2);
    CHECK(std::string(records[1].name) == "b.txt");
    CHECK(records[1].size == 20u);
    // The records held 0xEE before the call, so these zeros show that the part the terminal did
    // not send was cleared. A 52-byte entry stops right after the size, at 6 + 36 + 2 + 4 + 4.
    CHECK(Bytes(records[1].aux, records[1].aux + 6) == Repeat(0, 6));
    CHECK(Bytes(records[1].dateTime, records[1].dateTime + 6) == Repeat(0, 6));
}

TEST_CASE("a count larger than the caller's room is refused before any entry is asked for") {
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    peer.Run(OnSerial(
        Script{Expect({'5'}), Send({'5', 64}), Expect({kAck}), Send(U16(3)), Silence(300)}));
    // Three records, although the calls below are told of room for two. Should the limit be
    // ignored, the third entry would land in memory the test owns and be found there.
    std::vector<FileInfoRecord> records = Untouched(3);
    std::int32_t count = -1;
    // The true selects the deleted files, which is why the script expects '5'. The 2 is the room
    // in records, one less than the 3 the terminal announces.
    CHECK(GetFileList(kTerminalPort, true, records.data(), 2, &count, 0) == ProtocolError);
    const PeerReport report = peer.Finish();
    CHECK_MESSAGE(report.ok, report.mismatch);
    CHECK(report.unread.empty());
    // After this refusal the count is 0 and not the announced 3, so a caller looping up to count
    // reads no record.
    CHECK(count == 0);
    for (const auto& record : records)
        CHECK(IsUntouched(record));

    // Exactly as many as there is room for is fine.
    peer.Run(OnSerial(Listing('5', {{"a.txt", 1, 10}, {"b.txt", 2, 20}})));
    // Runs against the same peer with a new script, which is possible only after Finish has ended
    // the first one. OnSerial adds the handshake again because each call opens its own link.
    CHECK(GetFileList(kTerminalPort, true, records.data(), 2, &count, 0) == Ok);
    CHECK_MESSAGE(peer.Finish().ok, "two of two");
    CHECK(count == 2);
    CHECK(IsUntouched(records[2]));
}

TEST_CASE("file information: the named file's record, or the record untouched") {
    const File file = {"param.txt", 12, 345};
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        bool filled;
    };
    // Unlike a list, the entry follows the terminal's ACK directly, without a request from the PC.
    // The announced length decides the name field: 16 gives the name and 7 zeros, 5 gives just
    // "param". A refusal in place of the ACK is InvalidParameter, since the terminal rejects the
    // name, while a wrong echo or a length of 0 is ProtocolError.
    const Case cases[] = {
        {"found",
         Script{Expect({'F'}), Send({'F', 16}), Expect(Text("param.txt", 16)), Send({kAck}),
                Send(Entry(file.name, file.number, file.size))},
         Ok, true},
        {"name field shorter than the name: N characters, no zero",
         Script{Expect({'F'}), Send({'F', 5}), Expect(Raw("param")), Send({kAck}),
                Send(Entry(file.name, file.number, file.size))},
         Ok, true},
        {"refused",
         Script{Expect({'F'}), Send({'F', 16}), Expect(Text("param.txt", 16)), Send({0xFF})},
         InvalidParameter, false},
        {"wrong echo", Script{Expect({'F'}), Send({'E', 16})}, ProtocolError, false},
        {"name-field length 0", Script{Expect({'F'}), Send({'F', 0}), Silence(200)}, ProtocolError,
         false},
    };
#if defined(_WIN32)
    // The scripts expect "param.txt", so these cases also need the folder removed and the name
    // lowered.
    const char* const terminalName = "C:\\Data\\PARAM.TXT";
#else
    const char* const terminalName = "/c/Data/PARAM.TXT";
#endif
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        std::vector<FileInfoRecord> record = Untouched(1);
        const Outcome outcome = RunAgainstTerminal(OnSerial(c.terminal), [&] {
            return tlGetFileInfo(kTerminalPort, terminalName, record.data());
        });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        if (c.filled) {
            CheckRecord(record[0], file);
        } else {
            // On failure the caller's record must stay as it was and not be zeroed.
            CHECK(IsUntouched(record[0]));
        }
    }
}

TEST_CASE("list and information calls refuse absent buffers without opening a link") {
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    // A terminal that only listens, so that a link opened by mistake would leave its bytes in the
    // report.
    peer.Run(Silence(200));
    FileInfoRecord record;
    std::int32_t count = -1;
    CHECK(tlGetNormalFileList(kTerminalPort, nullptr, &count) == InvalidParameter);
    // The count is set to 0 even though the call is refused for the absent record buffer.
    CHECK(count == 0);
    CHECK(tlGetDelFileList(kTerminalPort, &record, nullptr) == InvalidParameter);
    CHECK(tlGetFileInfo(kTerminalPort, "a.txt", nullptr) == InvalidParameter);
    CHECK(tlGetFileInfo(kTerminalPort, nullptr, &record) == InvalidParameter);
    const PeerReport report = peer.Finish();
    // One check after all four calls: none of them may have sent even the handshake.
    CHECK(report.received.empty());
    CHECK(report.unread.empty());
}

#if !defined(_WIN32)
TEST_CASE("over USB a count or entry whole from several messages, or the receive's code") {
    ScriptedPeer peer = ScriptedPeer::Usb("terminal0");
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    const Bytes first = Entry("a.txt", 1, 10);
    const Bytes second = Entry("b.txt", 2, 20);
    // The part all three list subcases share, up to the ACK that asks for the count. It has no
    // handshake, since the link is USB.
    const Script listOpening{Expect({'4'}), Send({'4', 64}), Expect({kAck})};

    SUBCASE("list: the count in two messages, an entry in two") {
        // The count 2 arrives as the bytes 2 and 0 in separate messages, low byte first, and the
        // second entry as 40 and 24 bytes. The receive must go on collecting until it has the
        // whole length and not take one message for one field.
        peer.Run(Script{listOpening, Send({2}), Send({0}), Expect({kAck}), Send(first),
                        Expect({kAck}), Send(Bytes(second.begin(), second.begin() + 40)),
                        Send(Bytes(second.begin() + 40, second.end())), Send({kAck})});
        std::vector<FileInfoRecord> records = Untouched(2);
        std::int32_t count = -1;
        CHECK(tlGetNormalFileListMul(TL_USB_PORT, records.data(), &count, 0) == Ok);
        CHECK(count == 2);
        CheckRecord(records[0], {"a.txt", 1, 10});
        CheckRecord(records[1], {"b.txt", 2, 20});
    }
    SUBCASE("list: 40 of an entry's 64 bytes, then nothing") {
        // The 40 bytes already hold the full name, but a record is filled only from a complete
        // entry. The second record therefore stays untouched while the count remains 2.
        peer.Run(Script{listOpening, Send(U16(2)), Expect({kAck}), Send(first), Expect({kAck}),
                        Send(Bytes(second.begin(), second.begin() + 40)), Silence(3500)});
        std::vector<FileInfoRecord> records = Untouched(2);
        std::int32_t count = -1;
        CHECK(tlGetNormalFileListMul(TL_USB_PORT, records.data(), &count, 0) == Timeout);
        CHECK(count == 2);
        CheckRecord(records[0], {"a.txt", 1, 10});
        CHECK(IsUntouched(records[1]));
    }
    SUBCASE("list: 1 of the count's 2 bytes, then nothing") {
        // The byte that arrives is 2 and could pass for the count, but half a count must not be
        // used: the caller gets 0 and no entry is asked for.
        peer.Run(Script{listOpening, Send({2}), Silence(3500)});
        std::vector<FileInfoRecord> records = Untouched(2);
        std::int32_t count = -1;
        CHECK(tlGetNormalFileListMul(TL_USB_PORT, records.data(), &count, 0) == Timeout);
        CHECK(count == 0);
        CHECK(IsUntouched(records[0]));
    }
    SUBCASE("file information: 63 of the entry's 64 bytes, then nothing") {
        // One byte short is the tightest case of an incomplete entry. The name field of 8 is
        // "a.txt" and three zeros.
        peer.Run(Script{Expect({'F'}), Send({'F', 8}), Expect(Text("a.txt", 8)), Send({kAck}),
                        Send(Bytes(first.begin(), first.begin() + 63)), Silence(3500)});
        std::vector<FileInfoRecord> record = Untouched(1);
        CHECK(tlGetFileInfoMul(TL_USB_PORT, "a.txt", record.data(), 0) == Timeout);
        CHECK(IsUntouched(record[0]));
    }
    // doctest runs the test case again from the top for each subcase, so every one has its own
    // peer and ends here with its own report.
    const PeerReport report = peer.Finish();
    CHECK_MESSAGE(report.ok, report.mismatch);
}
#endif
