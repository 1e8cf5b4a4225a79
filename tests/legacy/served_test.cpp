// Served legacy calls with a terminal on COM2: which exports are served, which always forward,
// hs_state, openport and closeport, and the clock.
#include <doctest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fixture_log.h"
#include "legacy/legacy_lifecycle.h"
#include "link/link_context.h"
#include "platform/local_clock.h"
#include "served_support.h"
#include "termlink_legacy.h"

using namespace termlink::testing;
using termlink::testing::FixtureResult;
using termlink::testing::FixtureResult16;
using termlink::testing::FormatCall;

namespace {

// One row of the table: call runs while the terminal plays its script, and result is the exact
// value it must return. The name only labels a failing row.
struct ServedCase {
    const char* name;
    std::function<std::int32_t()> call;
    std::int32_t result;
};

}  // namespace

// Each row gets a script that holds the probe alone, so a call that went on to a terminal command
// would break the script. The fixture libraries are present so that a wrongly forwarded call
// leaves a line in Calls().
TEST_CASE("exports served without a terminal command: only the probe reaches the terminal") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);
    // Shared by the two getmachinfo rows. Kinds 0 and 6 must answer 201 without writing here,
    // which the comparison after the loop shows.
    char text[8] = "abcdefg";
    const std::vector<ServedCase> cases = {
        {"thrdQueryStatus", [] { return thrdQueryStatus(); }, 0},
        {"thrdQueryPercent", [] { return thrdQueryPercent(); }, 100},
        {"thrdStop", [] { return thrdStop(5); }, 0},
        {"HcMakeDir", [] { return HcMakeDir(1, 2, "folder"); }, 0},
        {"HcDelDir", [] { return HcDelDir(1, 2, "folder"); }, 0},
        {"HcRescue", [] { return HcRescue(1, 2, 3); }, 0},
        {"HcSetDir", [] { return HcSetDir(1, 2, "folder"); }, 0},
        {"GetHcNextFileInfo", [] { return GetHcNextFileInfo(1, 2, nullptr); }, 2},  // no cache yet
        {"wRegister", [] { return wRegister(1, 2); }, 0},
        {"wOnlineno", [] { return wOnlineno(1, 2, 3, 4); }, 0},
        {"WCHECK", [] { return WCHECK(1, 2, 3, 4, 5, 6); }, 0},
        {"del_dbf", [] { return del_dbf(1); }, 201},
        {"getmachinfo kind 0", [&] { return getmachinfo(1, 0, text); }, 201},
        {"getmachinfo kind 6", [&] { return getmachinfo(1, 6, text); }, 201},
        {"hs_state 1", [] { return hs_state(1); }, 2},  // the port the terminal answers on
        {"hs_state 3", [] { return hs_state(3); }, 2},
        {"hs_state 5", [] { return hs_state(5); }, 2},
    };
    for (const ServedCase& served : cases) {
        CAPTURE(served.name);
        // Serve sets up a fresh peer for each row, so no row depends on what the one before it
        // left on the port.
        const auto [result, report] = Serve(Probe(), served.call);
        CHECK(result == served.result);
        CHECK(AllSent(report) == Bytes{'C'});
    }
    CHECK(std::string(text) == "abcdefg");
    // One check after the loop is enough: the log is not cleared between rows, so a single
    // forwarded call would still be in it.
    CHECK(libraries.Calls().empty());  // nothing was forwarded
}

TEST_CASE("served answers written through the caller's pointers") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);

    // Both start at -1, which neither answer equals, so an output left unwritten fails. The port
    // comes back as 0 although hs_state gives 2 for a terminal on the same port.
    std::int32_t port = -1;
    std::int32_t rate = -1;
    CHECK(Serve(Probe(), [&] { return AdPortAndRate(&port, &rate); }).first == 0);
    CHECK(port == 0);
    CHECK(rate == 115200);

    // The buffer starts without a terminator, so the zero at index 1 can only come from the call.
    char folder[4] = {'x', 'x', 'x', 'x'};
    CHECK(Serve(Probe(), [&] { return HcGetCurDir(1, 2, folder); }).first == 0);
    CHECK(folder[0] == '\\');
    CHECK(folder[1] == '\0');
    CHECK(folder[2] == 'x');  // exactly two bytes

    HcThreadStatus status;
    // A nonzero fill makes every byte that the call skips differ from the expected image, so the
    // whole structure has to be written.
    std::memset(&status, 0x55, sizeof status);
    CHECK(Serve(Probe(), [&] { return thrdQueryStatusEx(&status); }).first == 0);
    // The comparison is on raw bytes, which pins the offsets too: byte 4 holds 100, and all the
    // others are 0.
    std::vector<unsigned char> expected(sizeof status, 0);
    expected[4] = 100;
    CHECK(std::memcmp(&status, expected.data(), expected.size()) == 0);

    // The text is read after the call has returned and the peer has finished, so the pointer must
    // refer to storage that outlives the call.
    const char* current = Serve(Probe(), [] { return thrdQueryCurFile(); }).first;
    REQUIRE(current != nullptr);
    CHECK(std::string(current) == "tlfile");
    CHECK(libraries.Calls().empty());
}

TEST_CASE("exports that are never served forward without probing, even with a terminal attached") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);
    termlink::legacy::OnProcessAttach();
    // Drops whatever attaching may have logged, so that the log starts empty for the calls under
    // test.
    libraries.ClearCalls();
    // Here line is the text that the fixture library must log for the call, name and arguments
    // together, so a forward that loses or reorders an argument fails even if its result is right.
    struct ForwardOnly {
        const char* name;
        std::function<std::int32_t()> call;
        std::int32_t result;
        std::string line;
    };
    // The values all differ, so two swapped arguments change the logged line.
    const std::intptr_t a = 11, b = 22, c = 33, d = 44, e = 55, f = 66;
    // The hs_state rows 0 and 6 lie just outside the ports 1 to 5, of which the served table tries
    // 1, 3 and 5. The results of dbftxt and txtdbf are compared with the 16-bit fixture value
    // after widening to the table's 32-bit type. No link is held when closeport runs, so it has
    // only the forward to do.
    const std::vector<ForwardOnly> cases = {
        {"ramup", [&] { return ramup(a, b, c, d); }, FixtureResult("ramup"),
         FormatCall("ramup", a, b, c, d)},
        {"ramdown", [&] { return ramdown(a, b, c, d); }, FixtureResult("ramdown"),
         FormatCall("ramdown", a, b, c, d)},
        {"bbug", [&] { return bbug(a, b, c); }, FixtureResult("bbug"), FormatCall("bbug", a, b, c)},
        {"erase_flash", [&] { return erase_flash(a, b, c); }, FixtureResult("erase_flash"),
         FormatCall("erase_flash", a, b, c)},
        {"memup", [&] { return memup(a, b, c, d); }, FixtureResult("memup"),
         FormatCall("memup", a, b, c, d)},
        {"memdown", [&] { return memdown(a, b, c, d); }, FixtureResult("memdown"),
         FormatCall("memdown", a, b, c, d)},
        {"get_errmsg", [&] { return get_errmsg(a, b, c); }, FixtureResult("get_errmsg"),
         FormatCall("get_errmsg", a, b, c)},
        {"txttodbf", [&] { return txttodbf(a, b, c); }, FixtureResult("txttodbf"),
         FormatCall("txttodbf", a, b, c)},
        {"GetErrorMsg", [&] { return GetErrorMsg(a, b); }, FixtureResult("GetErrorMsg"),
         FormatCall("GetErrorMsg", a, b)},
        {"GetDllVer", [] { return GetDllVer(); }, FixtureResult("GetDllVer"), "GetDllVer"},
        {"GetLastErrCode", [] { return GetLastErrCode(); }, FixtureResult("GetLastErrCode"),
         "GetLastErrCode"},
        {"dbftxt", [&] { return static_cast<std::int32_t>(dbftxt(a, b, c, d, e, f)); },
         FixtureResult16("dbftxt"), FormatCall("dbftxt", a, b, c, d, e, f)},
        {"txtdbf", [&] { return static_cast<std::int32_t>(txtdbf(a, b, c, d, e)); },
         FixtureResult16("txtdbf"), FormatCall("txtdbf", a, b, c, d, e)},
        {"hs_state 0", [] { return hs_state(0); }, FixtureResult("hs_state"),
         FormatCall("hs_state", std::int32_t{0})},
        {"hs_state 6", [] { return hs_state(6); }, FixtureResult("hs_state"),
         FormatCall("hs_state", std::int32_t{6})},
        {"set_progress", [] { return set_progress(0, nullptr); }, FixtureResult("set_progress"),
         FormatCall("set_progress", std::int32_t{0}, static_cast<void*>(nullptr))},
        {"closeport", [] { return closeport(); }, FixtureResult("closeport"), "closeport"},
    };
    for (const ForwardOnly& forwardOnly : cases) {
        CAPTURE(forwardOnly.name);
        // Cleared for each row because the log must equal exactly one line: a call forwarded twice
        // fails as well as one not forwarded.
        libraries.ClearCalls();
        // The empty script allows no traffic at all, so even the probe's first byte would be a
        // mismatch.
        const auto [result, report] = Serve(Script{}, forwardOnly.call);
        CHECK(result == forwardOnly.result);
        CHECK(AllSent(report).empty());
        CHECK(libraries.Calls() == std::vector<std::string>{forwardOnly.line});
    }
}

TEST_CASE("openport keeps its link; a later served call releases it first and finds the terminal") {
    NoStrayPorts ports;
    // Without the older libraries a forwarded call could not supply the terminal's number, so the
    // answer below has to come from the script.
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // One peer serves both scripts, where Serve would make a new one for each call: the link that
    // openport holds must still belong to this terminal when the second script starts.
    ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
    REQUIRE(peer.Ready());

    // Opening the port costs one handshake and nothing else. Finish confirms that this script is
    // complete before the next one is run.
    peer.Run(Script{Handshake()});
    CHECK(openport(kTerminalPort) == 1);
    CHECK(peer.Finish().ok);
    termlink::LinkContext* context = termlink::CurrentLinkContext();
    REQUIRE(context != nullptr);
    CHECK(context->LinkOpen());

    // The held port would make the probe miss the terminal: it is closed before the probe.
    peer.Run(Script{Probe(), Operation(ItemRead('0', 6, Raw("00012345")))});
    // The script answers letter '0', item 6 with the length 8 and then these eight characters. The
    // number is text, so its leading zeros must survive.
    char number[256] = {};
    CHECK(getmno(0, number) == 1);
    CHECK(std::string(number) == "00012345");
    CHECK_MESSAGE(peer.Finish().ok, "the served call ran on COM2");
    // The served call does not reopen what it released: afterwards no link is held, and a caller
    // that wants to keep the port has to call openport again.
    CHECK_FALSE(context->LinkOpen());

    // closeport is harmless now, and without pendlink.dll it reports 0.
    CHECK(closeport() == 0);
}

TEST_CASE("openport and closeport around a held link") {
    NoStrayPorts ports;
    // doctest runs the test case from its top for each subcase, so each has its own ports,
    // libraries and log.
    SUBCASE("closeport closes the held link, then forwards") {
        OlderLibraries libraries(OlderLibraries::Where::Found);
        termlink::legacy::OnProcessAttach();
        libraries.ClearCalls();
        ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
        REQUIRE(peer.Ready());
        peer.Run(Script{Handshake()});
        CHECK(openport(kTerminalPort) == 1);
        CHECK(peer.Finish().ok);
        // The returned value is the older library's, while the link state checked next shows that
        // the held link was closed as well. Both halves must happen in one call.
        CHECK(closeport() == FixtureResult("closeport"));
        CHECK_FALSE(termlink::CurrentLinkContext()->LinkOpen());
        CHECK(libraries.Calls() == std::vector<std::string>{"closeport"});
    }
    SUBCASE("a port without a terminal of the current kind forwards openport") {
        OlderLibraries libraries(OlderLibraries::Where::Found);
        termlink::legacy::OnProcessAttach();
        libraries.ClearCalls();
        // No peer was set up in this subcase, so nothing answers a handshake on COM3 and the older
        // library gets the call with its port unchanged.
        CHECK(openport(3) == FixtureResult("openport"));
        CHECK(libraries.Calls() ==
              std::vector<std::string>{FormatCall("openport", std::int32_t{3})});
        // A failed attempt must not keep a link, since the forwarded openport concerns the same
        // port.
        CHECK_FALSE(termlink::CurrentLinkContext()->LinkOpen());
    }
}

TEST_CASE("the clock texts of SetCBJDateTime and wSetDateTime go out as the clock bytes") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // The clock goes out as six binary bytes in the order year, month, day, hour, minute, second,
    // with the year reduced to two digits: 2010 becomes 10.
    const Script setClock = Script{
        Probe(),
        Operation(Script{Expect({'7'}), Send({'7'}), Expect({10, 12, 9, 13, 5, 9}), Send({kAck})})};
    CHECK(Serve(setClock, [] { return SetCBJDateTime("20101209", "13:05:09"); }).first == 0);
    // The separators are not compared: 13-05-09 gives the same bytes as 13:05:09.
    CHECK(Serve(setClock, [] { return SetCBJDateTime("20101209", "13-05-09"); }).first == 0);
    // Same bytes, other convention: wSetDateTime reports success as 1 and failure as 201,
    // SetCBJDateTime uses 0 and -5.
    CHECK(Serve(setClock, [] { return wSetDateTime("20101209", "13:05:09", 0, 0); }).first == 1);

    // A short text sets no clock: nothing after the probe.
    const auto [shortResult, shortReport] =
        Serve(Probe(), [] { return SetCBJDateTime("2010129", "13:05:09"); });
    // The date has 7 characters where 8 are needed, so the call fails before it opens a link for
    // the clock command.
    CHECK(shortResult == -5);
    CHECK(AllSent(shortReport) == Bytes{'C'});
    // Here the time is the short one, 5 characters instead of 8. Serve checks the script, so
    // traffic after the probe would fail this line too.
    CHECK(Serve(Probe(), [] { return wSetDateTime("20101209", "13:05", 0, 0); }).first == 201);

    // A terminal that refuses the clock: the older convention's failure value.
    const Script refusing = Script{Probe(), Operation(Script{Expect({'7'}), Send({'X'})})};
    // The terminal answers 'X' instead of repeating '7', so the six clock bytes are never sent.
    CHECK(Serve(refusing, [] { return SetCBJDateTime("20101209", "13:05:09"); }).first == -5);
    CHECK(Serve(refusing, [] { return wSetDateTime("20101209", "13:05:09", 0, 0); }).first == 201);
}

TEST_CASE("wGetDateTime formats the terminal clock; odd clock bytes never overrun 9 bytes") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    char date[12];
    char time[12];
    // The calls write 9 bytes, 8 characters and a terminator, into buffers of 12. The fill makes a
    // write at index 9 visible.
    std::memset(date, '#', sizeof date);
    std::memset(time, '#', sizeof time);
    // Reading the clock takes one exchange: the terminal answers the letter with the six bytes
    // directly, without an acknowledgement.
    const auto readClock = [](Bytes clock) {
        return Script{Probe(), Operation(Script{Expect({'E'}), Send(clock)})};
    };
    CHECK(Serve(readClock({10, 12, 9, 13, 5, 9}), [&] {
              return wGetDateTime(date, time, 0, 0);
          }).first == 1);
    CHECK(std::string(date) == "20101209");
    CHECK(std::string(time) == "13:05:09");

    std::memset(date, '#', sizeof date);
    std::memset(time, '#', sizeof time);
    CHECK(Serve(readClock({200, 200, 200, 200, 200, 200}), [&] {
              return wGetDateTime(date, time, 0, 0);
          }).first == 1);
    // The year is 2000 + 200 = 2200, and month and day print as 200 each. The ten characters
    // 2200200200 are cut to the eight that fit.
    CHECK(std::string(date) == "22002002");
    CHECK(date[9] == '#');
    CHECK(time[9] == '#');
}

TEST_CASE("SetHcDateTime sends the caller's date and time, or the PC's local ones") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const HcDate date{2010, 12, 9};
    // The fourth member does not reach the terminal: the script expects six bytes, which end with
    // the seconds.
    const HcTime time{13, 5, 9, 0};
    const Script given = Script{
        Probe(),
        Operation(Script{Expect({'7'}), Send({'7'}), Expect({10, 12, 9, 13, 5, 9}), Send({kAck})})};
    CHECK(Serve(given, [&] { return SetHcDateTime(1, 2, &date, &time); }).first == 0);

    // The PC's time at the moment of sending cannot be scripted, so any six bytes are accepted
    // here and examined afterwards.
    const Script anyClock =
        Script{Probe(), Operation(Script{Expect({'7'}), Send({'7'}), ExpectAny(6), Send({kAck})})};
    // Read once before and once after the call, so that the sent time must lie between the two
    // readings.
    const termlink::platform::LocalDateTime before = termlink::platform::LocalClock();
    const auto [result, report] =
        Serve(anyClock, [] { return SetHcDateTime(1, 2, nullptr, nullptr); });
    const termlink::platform::LocalDateTime after = termlink::platform::LocalClock();
    CHECK(result == 0);
    const Bytes sent = AllSent(report);
    REQUIRE(sent.size() >= 6);
    // The terminal's last acknowledgement needs no reply, so the clock is the last six bytes of
    // everything the PC sent.
    const Bytes clock(sent.end() - 6, sent.end());
    const auto secondsOfDay = [](int hour, int minute, int second) {
        return hour * 3600 + minute * 60 + second;
    };
    if (before.day == after.day) {  // not across midnight
        CHECK(clock[0] == before.year % 100);
        CHECK(clock[1] == before.month);
        CHECK(clock[2] == before.day);
        // Compared as seconds of the day, because single fields wrap: between 10:59:59 and
        // 11:00:00 a sent second of 59 is valid though it exceeds the later reading's 0.
        const int sentSeconds = secondsOfDay(clock[3], clock[4], clock[5]);
        CHECK(sentSeconds >= secondsOfDay(before.hour, before.minute, before.second));
        CHECK(sentSeconds <= secondsOfDay(after.hour, after.minute, after.second));
    }

    // The date given, the time local.
    const auto [mixed, mixedReport] =
        Serve(anyClock, [&] { return SetHcDateTime(1, 2, &date, nullptr); });
    CHECK(mixed == 0);
    const Bytes mixedSent = AllSent(mixedReport);
    REQUIRE(mixedSent.size() >= 6);
    // The first three of the six bytes are year, month and day. Each null pointer is replaced on
    // its own, so a missing time must not discard the date that was given.
    CHECK(Bytes(mixedSent.end() - 6, mixedSent.end() - 3) == Bytes{10, 12, 9});
}
