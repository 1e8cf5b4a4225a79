// Data records against the scripted terminal: ranges, the PC file of whole records, and a PC
// file that is touched only once the terminal has accepted the range.
#include <doctest.h>

#include <vector>

#include "command_test_support.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// Directions are seen from the terminal: an upload fills the PC file, a download reads it. The
// letter opens the exchange and is also the first byte of the terminal's reply.
constexpr std::uint8_t kUpload = 'I';
constexpr std::uint8_t kDownload = 'P';

// The terminal's reply to the command letter. The library learns the record size from it, as the
// upload and download calls take no size.
Bytes Head(std::uint8_t letter, std::uint16_t recordSize) {
    return Join({{letter}, U16(recordSize)});
}
// Both ends belong to the range, so 1 to 4 means four records.
Bytes Range(std::uint16_t first, std::uint16_t last) { return Join({U16(first), U16(last)}); }

// Cuts out the bytes from index * size up to, but not including, (index + 1) * size; index 1 with
// size 10 gives bytes 10 to 19. The caller must pass at least (index + 1) * size bytes, as nothing
// here checks it.
Bytes Record(const Bytes& records, std::size_t index, std::size_t size) {
    return Bytes(records.begin() + static_cast<std::ptrdiff_t>(index * size),
                 records.begin() + static_cast<std::ptrdiff_t>((index + 1) * size));
}

// A terminal that serves `count` records of `size` bytes for the range, then takes the end mark.
Script Serving(const Bytes& range, std::uint16_t size, const Bytes& records, std::size_t count) {
    // The opening is the same in both directions: letter, reply with the record size, range, and
    // the terminal's ACK for the range.
    std::vector<Step> steps = {Expect({kUpload}), Send(Head(kUpload, size)),
                               Expect(range).As("range"), Send({kAck})};
    // The PC asks for each record with an ACK and closes with one more, so four records take five
    // ACKs. Request and end mark are the same byte and only their position tells them apart. With
    // a count of 0 the loop is skipped and the first ACK is already the end mark.
    for (std::size_t i = 0; i < count; ++i) {
        steps.push_back(Expect({kAck}).As("record request"));
        steps.push_back(Send(Record(records, i, size)));
    }
    steps.push_back(Expect({kAck}).As("end mark"));
    return Script(steps);
}

// A terminal that takes `count` records of `size` bytes for the range, then the end mark.
Script Taking(const Bytes& range, std::uint16_t size, const Bytes& records, std::size_t count) {
    std::vector<Step> steps = {Expect({kDownload}), Send(Head(kDownload, size)),
                               Expect(range).As("range"), Send({kAck})};
    // Here the ACK after each record comes from the terminal, and only the closing one from the
    // PC. With a count of 0 the end mark directly follows the accepted range.
    for (std::size_t i = 0; i < count; ++i) {
        steps.push_back(Expect(Record(records, i, size)).As("record"));
        steps.push_back(Send({kAck}));
    }
    steps.push_back(Expect({kAck}).As("end mark"));
    return Script(steps);
}

// One table serves both directions: first and last are what the caller passes, range is what the
// terminal has to see, and count is the number of records that follow from the range as sent.
struct RangeCase {
    const char* what;
    std::int32_t first;
    std::int32_t last;
    Bytes range;  // as it goes out
    std::size_t count;
    // Percentages in the order they are reported: 0 before the first record, then one value after
    // each record. An empty range has no record to count, so it stops at 0 and never reaches 100.
    std::vector<int> progress;
};

// Only the low 16 bits of a number go out: 65537 is 0x10001 and becomes 1, 65538 becomes 2, so two
// records are moved. 0x1FFFF becomes 65535 and 0x10001 becomes 1, which leaves first above last
// and therefore an empty range. That is a success with no records, not an error.
const RangeCase kRanges[] = {
    {"first = last: one record, 100 once", 5, 5, Range(5, 5), 1, {0, 100}},
    {"four records: 25, 50, 75, 100", 1, 4, Range(1, 4), 4, {0, 25, 50, 75, 100}},
    {"first > last: no record, the end mark at once", 7, 3, Range(7, 3), 0, {0}},
    {"numbers above 65535 are cut to 16 bits", 65537, 65538, Range(1, 2), 2, {0, 50, 100}},
    {"cut first above cut last: empty", 0x1FFFF, 0x10001, Range(0xFFFF, 1), 0, {0}},
};

}  // namespace

TEST_CASE("upload data: the range's records, one after the other, in the PC file") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("records.dat");
    for (const auto& c : kRanges) {
        INFO(c.what);
        // The old text is 24 bytes long, more than the single 12-byte record of the first case, so
        // leftovers would show if the file were not emptied. For an empty range the file has to
        // end up with no bytes at all.
        REQUIRE(WriteWholeFile(pcPath, Raw("old content that must go")));
        // The reply announces 12 bytes per record, so a count of 4 gives 48 bytes and a count of 0
        // an empty expected file.
        const Bytes records = Pattern(c.count * 12, 4);
        const Outcome outcome = RunAgainstTerminal(
            OnSerial(Serving(c.range, 12, records, c.count)),
            [&] { return tlUploadData(kTerminalPort, c.first, c.last, pcPath.c_str()); });
        CHECK(outcome.result == Ok);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(outcome.report.unread.empty());  // nothing after the end mark
        CHECK(Hex(ReadWholeFile(pcPath), 100) == Hex(records, 100));
        CHECK(outcome.progress == c.progress);
    }
}

TEST_CASE("download data: records from the PC file, each acknowledged, then the end mark") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("records.dat");
    for (const auto& c : kRanges) {
        INFO(c.what);
        // For an empty range this is empty and the file holds just the tail. The terminal's script
        // then expects the end mark at once, so any tail byte sent would break it.
        const Bytes records = Pattern(c.count * 9, 6);
        // Bytes beyond the range's records stay in the file.
        REQUIRE(WriteWholeFile(pcPath, Join({records, Raw("tail")})));
        const Outcome outcome = RunAgainstTerminal(
            OnSerial(Taking(c.range, 9, records, c.count)),
            [&] { return tlDownloadData(kTerminalPort, c.first, c.last, pcPath.c_str()); });
        CHECK(outcome.result == Ok);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(outcome.report.unread.empty());
        // The same percentages are expected as for the upload, although a record counts here only
        // once the terminal has acknowledged it.
        CHECK(outcome.progress == c.progress);
    }
}

TEST_CASE("download data: a PC file of 2.5 records for a range of 3 sends two and fails") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("short.dat");
    // At 10 bytes per record, bytes 0 to 9 and 10 to 19 go out. The 5 bytes left cannot fill the
    // third record, so the call ends with FileFormatError and sends no part of them.
    const Bytes records = Pattern(25, 8);
    REQUIRE(WriteWholeFile(pcPath, records));
    const Script terminal{Expect({kDownload}),
                          Send(Head(kDownload, 10)),
                          Expect(Range(1, 3)),
                          Send({kAck}),
                          Expect(Record(records, 0, 10)),
                          Send({kAck}),
                          Expect(Record(records, 1, 10)),
                          Send({kAck}),
                          Silence(300)};
    const Outcome outcome = RunAgainstTerminal(
        OnSerial(terminal), [&] { return tlDownloadData(kTerminalPort, 1, 3, pcPath.c_str()); });
    CHECK(outcome.result == FileFormatError);
    CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);  // no third record, no end mark
    // A download only reads the PC file, so its content must survive the failure.
    CHECK(ReadWholeFile(pcPath) == records);
}

TEST_CASE("the PC file is touched only after the terminal accepted the range") {
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
    };
    // Each script stops at a later point before the range is accepted: the echoed letter, the
    // record size, the answer to the range, and no answer at all. A size of 0 is refused although
    // the letter is right, and the range is then not sent.
    const Case cases[] = {
        {"wrong echo", Script{Expect({kUpload}), Send(Head('X', 4)), Silence(300)}, ProtocolError},
        {"record size 0", Script{Expect({kUpload}), Send(Head(kUpload, 0)), Silence(300)},
         ProtocolError},
        {"range refused",
         Script{Expect({kUpload}), Send(Head(kUpload, 4)), Expect(Range(1, 2)), Send({0x00}),
                Silence(300)},
         ProtocolError},
        {"range not answered",
         Script{Expect({kUpload}), Send(Head(kUpload, 4)), Expect(Range(1, 2)), Silence(3500)},
         Timeout},
    };
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string existing = folder.Path("existing.dat");
    const std::string fresh = folder.Path("fresh.dat");
    for (const auto& c : cases) {
        INFO(c.what);
        REQUIRE(WriteWholeFile(existing, Raw("keep me")));
        // Each script runs twice, since there are two ways to touch a file: emptying one that
        // exists and creating one that does not.
        for (const std::string& path : {existing, fresh}) {
            const Outcome outcome = RunAgainstTerminal(OnSerial(c.terminal), [&] {
                return tlUploadData(kTerminalPort, 1, 2, path.c_str());
            });
            CHECK(outcome.result == c.expected);
            CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
            // Not even the opening 0 is reported, because progress starts only after the range is
            // accepted.
            CHECK(outcome.progress.empty());
        }
        CHECK(ReadWholeFile(existing) == Raw("keep me"));
        CHECK(NothingAt(fresh));
    }
}

TEST_CASE("a PC file that cannot be opened: -104 after the range, and no end mark") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    struct Case {
        const char* what;
        std::uint8_t letter;
        std::string path;
    };
    // An upload creates its file, so a missing folder is needed to make the opening fail; for a
    // download a missing file is enough.
    const Case cases[] = {
        {"upload into a missing folder", kUpload,
         folder.Path("missing") + kPathSeparator + "x.dat"},
        {"download from a missing file", kDownload, folder.Path("missing.dat")},
        {"download with no path", kDownload, ""},
    };
    for (const auto& c : cases) {
        INFO(c.what);
        // The script accepts the range and then expects silence. The file is opened at exactly
        // this point, so a failure leaves the terminal without a record request, a record or an
        // end mark.
        const Script terminal{Expect({c.letter}), Send(Head(c.letter, 4)), Expect(Range(1, 1)),
                              Send({kAck}), Silence(300)};
        const Outcome outcome = RunAgainstTerminal(OnSerial(terminal), [&] {
            // The empty path in the table stands for a null pointer, which has to end in the same
            // code as a path that cannot be opened.
            const char* path = c.path.empty() ? nullptr : c.path.c_str();
            return c.letter == kUpload ? tlUploadData(kTerminalPort, 1, 1, path)
                                       : tlDownloadData(kTerminalPort, 1, 1, path);
        });
        CHECK(outcome.result == FileOpenError);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        // An accepted range alone reports no progress; the file has to be open as well.
        CHECK(outcome.progress.empty());
    }
}

// doctest runs the whole test case again for each subcase, so both start with a new folder and no
// r.dat.
TEST_CASE("record failures: the records before stay, nothing follows") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("r.dat");
    // Three records of 10 bytes, matching the size in the replies and the range 1 to 3 below.
    const Bytes records = Pattern(30, 2);

    SUBCASE("upload: the second record does not come") {
        const Bytes second = Record(records, 1, 10);
        // The second request is answered with 4 of 10 bytes. The file may hold only the first
        // record afterwards, so a record has to be complete before it is written.
        const Script terminal{Expect({kUpload}),   Send(Head(kUpload, 10)),
                              Expect(Range(1, 3)), Send({kAck}),
                              Expect({kAck}),      Send(Record(records, 0, 10)),
                              Expect({kAck}),      Send(Bytes(second.begin(), second.begin() + 4)),
                              Silence(3500)};
        const Outcome outcome = RunAgainstTerminal(
            OnSerial(terminal), [&] { return tlUploadData(kTerminalPort, 1, 3, pcPath.c_str()); });
        CHECK(outcome.result == Timeout);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(ReadWholeFile(pcPath) == Record(records, 0, 10));  // never a cut record
    }
    SUBCASE("download: a record answered with another byte, or not at all") {
        REQUIRE(WriteWholeFile(pcPath, records));
        // The first tail answers the second record with a byte other than ACK, the second does not
        // answer at all.
        const Script tails[] = {Script{Send({0x15}), Silence(300)}, Script{Silence(3500)}};
        for (const Script& tail : tails) {
            const Script terminal{Expect({kDownload}),
                                  Send(Head(kDownload, 10)),
                                  Expect(Range(1, 3)),
                                  Send({kAck}),
                                  Expect(Record(records, 0, 10)),
                                  Send({kAck}),
                                  Expect(Record(records, 1, 10)),
                                  tail};
            const Outcome outcome = RunAgainstTerminal(OnSerial(terminal), [&] {
                return tlDownloadData(kTerminalPort, 1, 3, pcPath.c_str());
            });
            // Both tails give ProtocolError. A missing acknowledgement of a record is not reported
            // as Timeout, unlike a missing answer to the range or a record that does not come
            // during an upload.
            CHECK(outcome.result == ProtocolError);
            CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
            // One of three records is acknowledged: 100 / 3 is cut to 33. The second record was
            // sent but not confirmed, so it adds no value.
            CHECK(outcome.progress == std::vector<int>{0, 33});
        }
    }
}

// Upload is the call that could create the file, so the check that nothing exists there covers it;
// download has to report the absent port and not the missing file.
TEST_CASE("data calls on a port that does not open leave the PC file alone") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("never.dat");
    CHECK(tlUploadData(kAbsentPort, 1, 2, pcPath.c_str()) == NoDevice);
    CHECK(tlDownloadData(kAbsentPort, 1, 2, pcPath.c_str()) == NoDevice);
    CHECK(NothingAt(pcPath));
}

#if !defined(_WIN32)
TEST_CASE("data over USB: the first terminal, no handshake") {
    UsbRoot usbRoot;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    {
        ScriptedPeer peer = ScriptedPeer::Usb("term");
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        const Bytes records = Pattern(40, 3);
        const std::string pcPath = folder.Path("usb.dat");
        // 10 to 13 with both ends is four records, which at 10 bytes each makes up the 40 bytes of
        // the pattern.
        peer.Run(Serving(Range(10, 13), 10, records, 4));
        CHECK(tlUploadData(TL_USB_PORT, 10, 13, pcPath.c_str()) == Ok);
        const PeerReport report = peer.Finish();
        CHECK_MESSAGE(report.ok, report.mismatch);
        CHECK(ReadWholeFile(pcPath) == records);
    }
}

// A record split over USB messages is put together within the wait; one that never completes
// ends the upload with the receive's code, and the PC file holds only the whole records before
// it, never a record padded with zeros.
TEST_CASE("upload data over USB: records whole from several messages, or the receive's code") {
    // Three records of 8 bytes, one for each number in the range 1 to 3.
    const Bytes records = Pattern(24, 5);
    const Bytes first = Record(records, 0, 8);
    const Bytes second = Record(records, 1, 8);
    const Bytes third = Record(records, 2, 8);
    // The steps both cases share, up to the request for the second record. The first record
    // arrives whole, so the cases differ only in how the second one is delivered.
    const Script opening{Expect({kUpload}), Send(Head(kUpload, 8)), Expect(Range(1, 3)),
                         Send({kAck}),      Expect({kAck}),         Send(first),
                         Expect({kAck})};
    struct Case {
        const char* what;
        Script terminal;
        ResultCode expected;
        Bytes file;
    };
    // The first case splits the second record into 3 and 5 bytes, and the third record still
    // follows normally. The other stops after 5 of 8 bytes, and those 5 must not reach the file.
    const Case cases[] = {
        {"the second record in two messages",
         Script{opening, Send(Bytes(second.begin(), second.begin() + 3)),
                Send(Bytes(second.begin() + 3, second.end())), Expect({kAck}), Send(third),
                Expect({kAck}).As("end mark")},
         Ok, records},
        {"5 of the second record's 8 bytes: time-out, one record in the file",
         Script{opening, Send(Bytes(second.begin(), second.begin() + 5)), Silence(3500)}, Timeout,
         first},
    };
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    // Both cases write to this path. The second finds the 24 bytes of the first and has to leave
    // only 8, so it also shows that the upload replaces old content.
    const std::string pcPath = folder.Path("usb.dat");
    for (const auto& c : cases) {
        INFO(c.what);
        const Outcome outcome = RunAgainstUsbTerminal(
            c.terminal, [&] { return tlUploadData(TL_USB_PORT, 1, 3, pcPath.c_str()); });
        CHECK(outcome.result == c.expected);
        CHECK_MESSAGE(outcome.report.ok, outcome.report.mismatch);
        CHECK(Hex(ReadWholeFile(pcPath)) == Hex(c.file));
    }
}
#endif
