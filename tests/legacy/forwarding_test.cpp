// Forwarding to the older libraries while no terminal answers: every export hands its exact
// arguments, in order, to the entry of its own name and returns that entry's result; without
// the library every export reports LegacyUnavailable (or its own stand-in for it). Also the
// loading and unloading steps of the layer.
#include <doctest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "fixture_log.h"
#include "legacy/legacy_lifecycle.h"
#include "legacy_test_support.h"
#include "link/link_context.h"
#include "termlink_legacy.h"

using namespace termlink::testing;
using termlink::testing::FixtureResult;
using termlink::testing::FixtureResult16;
using termlink::testing::FormatCall;

namespace {

// Distinctive argument values: plain numbers, a negative one, and pointers nobody reads.
std::intptr_t Value(int n) { return 0x1000 + n; }
// Makes a distinct address for each n, for example 0x7010 for 1 and 0x7020 for 2. Nothing is
// stored there, so an export that read such an argument before forwarding it would most likely
// crash the test.
template <typename Pointer>
Pointer Address(int n) {
    return reinterpret_cast<Pointer>(static_cast<std::uintptr_t>(0x7000 + 0x10 * n));
}
// Text and Out differ only in pointer type: the same n gives the same address in both. Using the
// argument's position as n makes two swapped arguments show up in the logged line.
const char* Text(int n) { return Address<const char*>(n); }
char* Out(int n) { return Address<char*>(n); }

// A port that names nothing on every build (Linux: NoStrayPorts; wine: a pair without a peer).
constexpr std::int32_t kPortWithoutTerminal = 7;

// One row of the forwarding table. The call is stored and not made while the table is built, so
// the same rows serve with the older libraries present and with them missing.
struct ForwardCase {
    std::string name;
    std::function<std::int32_t()> call;  // the export's result, 16-bit results sign-extended
    std::string line;                    // what the stand-in logs for this call
    std::int32_t forwarded;              // the stand-in's result
    std::int32_t unavailable;            // the result without the older library
};

template <typename Function, typename... Arguments>
ForwardCase Case(const char* name, Function function, Arguments... arguments) {
    using Result = decltype(function(arguments...));
    // Exports with any other result type do not fit the table; thrdQueryCurFile returns text and
    // has test cases of its own.
    static_assert(std::is_same_v<Result, std::int32_t> || std::is_same_v<Result, std::int16_t>);
    const bool narrow = std::is_same_v<Result, std::int16_t>;
    // Captures the function and the arguments by value, because the call runs long after Case has
    // returned. The cast widens a 16-bit result with its sign, so both widths compare as 32-bit
    // numbers.
    return ForwardCase{name, [=] { return static_cast<std::int32_t>(function(arguments...)); },
                       FormatCall(name, arguments...),
                       narrow ? FixtureResult16(name) : FixtureResult(name),
                       termlink::LegacyUnavailable};
}

// For an export with its own answer when the library is missing. It changes a copy of the row and
// leaves the forwarding expectations alone.
ForwardCase WithUnavailable(ForwardCase forwardCase, std::int32_t unavailable) {
    forwardCase.unavailable = unavailable;
    return forwardCase;
}

// Grouped by the older library that holds the entry. Arguments are numbered by position, with
// explicit 32-bit values mixed in; negative ones such as -7 and wide ones such as 0x100FF would
// show a lost sign or a cut to 16 bits. A new export needs a row here and a new count in the first
// test case.
std::vector<ForwardCase> AllForwardingCases() {
    return {
        // orvlink2.dll
        Case("FileSend", FileSend, Text(1), Text(2)),
        Case("FileReceive", FileReceive, Text(1), Text(2)),
        Case("SetCBJDateTime", SetCBJDateTime, Text(1), Text(2)),
        // pendlink.dll
        Case("openport", openport, kPortWithoutTerminal),
        WithUnavailable(Case("closeport", closeport), 0),
        Case("set_progress", set_progress, std::int32_t{0}, Address<void*>(1)),
        Case("get_ver", get_ver, Value(1), Out(2)),
        Case("getverfile", getverfile, std::intptr_t{-2}),
        Case("downfile", downfile, Value(1), Text(2)),
        Case("upload", upload, Value(1), Text(2), Value(3), Value(4), Value(5), Value(6), Value(7)),
        Case("uploadtofile", uploadtofile, Value(1), Text(2), Text(3), Value(4), Value(5), Value(6),
             Value(7), Value(8)),
        Case("upfile", upfile, Value(1), Text(2)),
        Case("uptofile", uptofile, Value(1), Text(2), Text(3)),
        Case("deletefile", deletefile, Value(1), Text(2)),
        Case("ramup", ramup, Value(1), Value(2), Value(3), Value(4)),
        Case("ramdown", ramdown, Value(1), Value(2), Value(3), Value(4)),
        Case("bbug", bbug, Value(1), Value(2), Value(3)),
        Case("erase_flash", erase_flash, Value(1), Value(2), Value(3)),
        Case("gorun", gorun, Value(1)),
        Case("memup", memup, Value(1), Value(2), Value(3), Value(4)),
        Case("memdown", memdown, Value(1), Value(2), Value(3), Value(4)),
        Case("getmachinfo", getmachinfo, Value(1), std::int32_t{4}, Out(3)),
        Case("getfilelen", getfilelen, Value(1), Text(2), Address<std::uint32_t*>(3)),
        Case("getlistbuf", getlistbuf, Value(1), Address<LegacyListRecord*>(2),
             Address<std::int32_t*>(3)),
        Case("getdellist", getdellist, Value(1), Address<LegacyDeletedRecord*>(2),
             Address<std::int32_t*>(3)),
        Case("getlist", getlist, Value(1)),
        Case("getmno", getmno, Value(1), Out(2)),
        Case("getnumfile", getnumfile, Value(1)),
        Case("wGetDateTime", wGetDateTime, Out(1), Out(2), Value(3), Value(4)),
        Case("wSetDateTime", wSetDateTime, Text(1), Text(2), Value(3), Value(4)),
        Case("restore_file", restore_file, Value(1), std::int32_t{-7}),
        Case("get_errmsg", get_errmsg, Value(1), Value(2), Value(3)),
        Case("txttodbf", txttodbf, Value(1), Value(2), Value(3)),
        Case("hs_state", hs_state, std::int32_t{3}),
        Case("down_psd_new", down_psd_new, Value(1), Text(2)),
        Case("down_psd", down_psd, Text(1)),
        Case("down_prg", down_prg, Text(1)),
        Case("down_dbf", down_dbf, Text(1), Value(2)),
        Case("up_dbf", up_dbf, Text(1), Value(2)),
        Case("del_dbf", del_dbf, Value(1)),
        // quorlink.dll
        Case("GetHcSysInfo", GetHcSysInfo, Value(1), Value(2), Text(3), Address<HcSysInfo*>(4)),
        Case("GetHcDirInfo", GetHcDirInfo, Value(1), Value(2), Text(3), Text(4),
             Address<std::int32_t*>(5), Address<std::int32_t*>(6), Value(7)),
        Case("GetHcFileInfo", GetHcFileInfo, Value(1), Value(2), Text(3),
             Address<HcFileRecord*>(4)),
        Case("GetHcNextFileInfo", GetHcNextFileInfo, Value(1), Value(2), Address<HcFileRecord*>(3)),
        Case("SendFileToHc", SendFileToHc, Value(1), Value(2), Text(3), Text(4), Value(5),
             Value(6)),
        Case("GetHcFile", GetHcFile, Value(1), Value(2), Text(3), Text(4), Value(5)),
        Case("DelHcFile", DelHcFile, Value(1), Value(2), Text(3), Value(4)),
        Case("SetHcDateTime", SetHcDateTime, Value(1), Value(2), Address<const HcDate*>(3),
             Address<const HcTime*>(4)),
        Case("thrdSendFileToHc", thrdSendFileToHc, Value(1), Value(2), Text(3), Text(4), Value(5),
             Value(6)),
        Case("thrdGetHcFile", thrdGetHcFile, Value(1), Value(2), Text(3), Text(4), Value(5)),
        Case("thrdQueryStatus", thrdQueryStatus),
        Case("thrdQueryPercent", thrdQueryPercent),
        Case("thrdQueryStatusEx", thrdQueryStatusEx, Address<HcThreadStatus*>(1)),
        Case("thrdStop", thrdStop, Value(1)),
        Case("GetErrorMsg", GetErrorMsg, Value(1), Value(2)),
        Case("HcGetCurDir", HcGetCurDir, Value(1), Value(2), Out(3)),
        Case("HcMakeDir", HcMakeDir, Value(1), Value(2), Text(3)),
        Case("HcDelDir", HcDelDir, Value(1), Value(2), Text(3)),
        Case("HcRescue", HcRescue, Value(1), Value(2), Value(3)),
        Case("HcSetDir", HcSetDir, Value(1), Value(2), Text(3)),
        Case("thrdGetHcMif", thrdGetHcMif, Value(1), Value(2), Text(3), Value(4)),
        Case("thrdSendMifToHc", thrdSendMifToHc, Value(1), Value(2), Text(3), Value(4), Value(5)),
        Case("GetDllVer", GetDllVer),
        Case("DelHcMif", DelHcMif, Value(1), Value(2), Text(3), Value(4)),
        Case("thrdGetHcNum", thrdGetHcNum, Value(1), Value(2), Out(3)),
        Case("GetLastErrCode", GetLastErrCode),
        Case("AdPortAndRate", AdPortAndRate, Address<std::int32_t*>(1), Address<std::int32_t*>(2)),
        // tarnlink.dll
        Case("Rece_no", Rece_no, Text(1), Value(2), Value(3), Value(4)),
        Case("wSend", wSend, Text(1), Text(2), Text(3), Text(4), Value(5), Value(6), Value(7),
             std::int32_t{0x100FF}, Value(9), Value(10)),
        Case("wReceive", wReceive, Text(1), Text(2), Text(3), Value(4), Value(5), Value(6),
             std::int32_t{2}, Value(8), Value(9)),
        Case("wRegister", wRegister, Value(1), Value(2)),
        Case("wOnlineno", wOnlineno, Value(1), Value(2), Value(3), Value(4)),
        Case("wSendp", wSendp, Text(1), Text(2), Value(3), Value(4), Value(5), std::int32_t{-1},
             Value(7), Value(8)),
        Case("WCHECK", WCHECK, Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)),
        Case("dbftxt", dbftxt, Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)),
        Case("txtdbf", txtdbf, Value(1), Value(2), Value(3), Value(4), Value(5)),
    };
}

}  // namespace

TEST_CASE("every export forwards its exact arguments and returns the older entry's result") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);
    REQUIRE(libraries.Ready());
    termlink::legacy::OnProcessAttach();  // the load lines out of the way

    const std::vector<ForwardCase> cases = AllForwardingCases();
    // Catches a row dropped from or added to the table, which the loop itself would not notice.
    CHECK(cases.size() == 76);  // with thrdQueryCurFile, below: 77 exports
    for (const ForwardCase& forwardCase : cases) {
        CAPTURE(forwardCase.name);
        // Emptied before each call, so the log holds the lines of this one export only.
        libraries.ClearCalls();
        CHECK(forwardCase.call() == forwardCase.forwarded);
        // Comparing the whole log, not searching it, also fails when an export calls its older
        // entry twice or calls another entry besides.
        CHECK(libraries.Calls() == std::vector<std::string>{forwardCase.line});
    }
    // The progress settings belong to the thread and outlive the test case. The table's
    // set_progress row gave them a made-up target, which later cases on this thread must not
    // inherit.
    tlSetProgress(TL_PROGRESS_NONE, nullptr);  // set_progress changed this thread's settings
}

TEST_CASE("without the older libraries every export reports LegacyUnavailable") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    REQUIRE(libraries.Ready());

    // No load step is run first: each export has to find out by itself that its library is
    // missing. The closeport row expects 0 here, the others LegacyUnavailable.
    for (const ForwardCase& forwardCase : AllForwardingCases()) {
        CAPTURE(forwardCase.name);
        CHECK(forwardCase.call() == forwardCase.unavailable);
    }
    // A text result has no room for an error number, so a missing library is reported as null.
    CHECK(thrdQueryCurFile() == nullptr);
    // The 16-bit results carry -120 as a 16-bit value.
    CHECK(dbftxt(0, 0, 0, 0, 0, 0) == std::int16_t{-120});
    CHECK(txtdbf(0, 0, 0, 0, 0) == std::int16_t{-120});
    tlSetProgress(TL_PROGRESS_NONE, nullptr);
}

TEST_CASE("thrdQueryCurFile forwards and returns the older entry's text") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);
    termlink::legacy::OnProcessAttach();
    // Removes the load lines written by the attach step, leaving only the call to be compared.
    libraries.ClearCalls();
    const char* text = thrdQueryCurFile();
    REQUIRE(text != nullptr);
    CHECK(std::string(text) == termlink::testing::kFixtureCurrentFile);
    // An entry without arguments is logged as its bare name.
    CHECK(libraries.Calls() == std::vector<std::string>{"thrdQueryCurFile"});
}

TEST_CASE("set_progress without pendlink.dll still sets the thread's progress mode") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // The settings are kept per thread, so the context must be taken on the thread that calls
    // set_progress.
    termlink::LinkContext* context = termlink::CurrentLinkContext();
    REQUIRE(context != nullptr);
    // The result speaks only for the older library. The mode and the target must be stored in
    // termlink's own context even when forwarding fails, as the next two checks show.
    CHECK(set_progress(TL_PROGRESS_CALLBACK, Address<void*>(9)) == termlink::LegacyUnavailable);
    CHECK(context->progressMode == TL_PROGRESS_CALLBACK);
    // The context holds the target as an integer, so the pointer is converted for the comparison;
    // for 9 it is 0x7090.
    CHECK(context->progressTarget == reinterpret_cast<std::uintptr_t>(Address<void*>(9)));
    // No function lives at the made-up address, so callback mode must not stay set for later cases
    // on this thread.
    tlSetProgress(TL_PROGRESS_NONE, nullptr);
}

TEST_CASE("a library missing at first use is loaded once it can be found") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // This first call fails to find the library. The failure must not be remembered, or the call
    // after the copy could not succeed.
    CHECK(gorun(5) == termlink::LegacyUnavailable);
    REQUIRE(CopyStandIns(ProgramFolder()));
    CHECK(gorun(5) == FixtureResult("gorun"));
    CHECK(libraries.Calls() ==
          std::vector<std::string>{"load pendlink.dll", FormatCall("gorun", std::intptr_t{5})});
}

TEST_CASE("older libraries in the current folder only are not loaded") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::InCurrentFolder);
    REQUIRE(libraries.Ready());
    // Both ways of loading are tried: the attach step for all the libraries, then the first use by
    // an export. The three calls below belong to pendlink.dll, quorlink.dll and orvlink2.dll.
    termlink::legacy::OnProcessAttach();
    CHECK(gorun(5) == termlink::LegacyUnavailable);
    CHECK(GetDllVer() == termlink::LegacyUnavailable);
    CHECK(FileSend(Text(1), Text(2)) == termlink::LegacyUnavailable);
    // The results alone could also come from a library that was loaded but whose entry was not
    // found; the empty log rules that out.
    CHECK(libraries.Calls().empty());  // none was even loaded
}

TEST_CASE(
    "the load step loads the four libraries in order; the unload step releases them in order") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);
    termlink::legacy::OnProcessAttach();
    // This order is the load step's own and differs from the grouping of the table above. The
    // exact match also needs every library to be unloaded when the case starts, since one still in
    // memory would log no load line.
    CHECK(libraries.Calls() == std::vector<std::string>{"load pendlink.dll", "load quorlink.dll",
                                                        "load tarnlink.dll", "load orvlink2.dll"});
    // Loaded once: later calls use the handles.
    libraries.ClearCalls();
    CHECK(GetDllVer() == FixtureResult("GetDllVer"));
    // A second load would put its own line in front of the call.
    CHECK(libraries.Calls() == std::vector<std::string>{"GetDllVer"});

    libraries.ClearCalls();
    // The order of release is the order of loading, not its reverse.
    termlink::legacy::OnProcessDetach();
    CHECK(libraries.Calls() ==
          std::vector<std::string>{"unload pendlink.dll", "unload quorlink.dll",
                                   "unload tarnlink.dll", "unload orvlink2.dll"});
}

TEST_CASE("threads loading a library at the same moment keep one reference") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);
    std::vector<std::thread> threads;
    // The load step is left out on purpose, so the threads compete to load quorlink.dll on first
    // use. Their results are ignored; what counts is the number of references that remain.
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([] { (void)GetDllVer(); });
    // All threads must have finished before the unload step, which would otherwise take the
    // library away beneath a running call.
    for (std::thread& thread : threads)
        thread.join();

    // Load and call lines are dropped unchecked, so that only the unload step's lines are
    // compared.
    libraries.ClearCalls();
    termlink::legacy::OnProcessDetach();
    // The library really goes: no extra reference was left behind.
    CHECK(libraries.Calls() == std::vector<std::string>{"unload quorlink.dll"});
}
