// What the dock sends to a terminal and fetches from it, decided from the PC's folders and the
// terminal's file list.
#include <doctest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dock_plan.h"

using namespace termlink::cli;

namespace {

// Builds a list entry whose six date bytes are the PC's local time for stored. tm_year counts from
// 1900, so taking off 100 leaves the years since 2000, and tm_mon starts at 0. For 1781000000,
// which is 10:13:20 on 9 June 2026 in UTC, the year byte is 26 and the month byte 6. Years outside
// 2000 to 2255 do not fit the first byte.
TerminalFile OnTerminal(const std::string& name, std::uint32_t size, std::time_t stored) {
    TerminalFile file;
    file.name = name;
    file.size = size;
    std::tm local{};
#ifdef _WIN32
    // The two platforms take the same arguments in opposite order: the result comes first on
    // Windows and last under POSIX.
    localtime_s(&local, &stored);
#else
    localtime_r(&stored, &local);
#endif
    const std::uint8_t dateTime[6] = {
        static_cast<std::uint8_t>(local.tm_year - 100), static_cast<std::uint8_t>(local.tm_mon + 1),
        static_cast<std::uint8_t>(local.tm_mday),       static_cast<std::uint8_t>(local.tm_hour),
        static_cast<std::uint8_t>(local.tm_min),        static_cast<std::uint8_t>(local.tm_sec)};
    std::copy(dateTime, dateTime + 6, file.dateTime);
    return file;
}

}  // namespace

TEST_CASE("MatchesPattern: * and ?, letters in either case") {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // The whole name has to match, not just a part of it. In "aXbYb" the star must reach past the
    // first b to let the pattern end on the last one; "aXbYc" has no b at its end and fails. A
    // question mark stands for exactly one character, so "rads.dbf" has nothing for it. An empty
    // pattern matches no file name here, unlike the star, which takes even an empty name.
    const Case cases[] = {
        {"reads.dbf", "*", true},
        {"", "*", true},
        {"reads.dbf", "*.dbf", true},
        {"reads.dbf", "*.DBF", true},
        {"reads.dbf.bak", "*.dbf", false},
        {"reads.dbf", "r?ads.*", true},
        {"rads.dbf", "r?ads.*", false},
        {"a*b", "a*b", true},
        {"aXbYb", "a*b", true},
        {"aXbYc", "a*b", false},
        {"reads.dbf", "", false},
        {"reads.dbf", "reads.dbf", true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CAPTURE(c.pattern);
        CHECK(MatchesPattern(c.name, c.pattern) == c.matches);
    }
}

TEST_CASE(
    "NeedsSending: a file goes when it is missing, of another size, changed since, or forced") {
    const std::time_t stored = 1781000000;  // a date the terminal can hold
    OutgoingFile file;
    file.terminalName = "route.dbf";
    file.size = 100;
    struct Case {
        const char* what;
        std::vector<TerminalFile> onTerminal;
        std::time_t modified;
        bool force;
        bool sent;
    };
    // Each row that sends without force differs from the unsent second row in one respect: name,
    // size or time. The time test is strict: an equal second counts as up to date, and stored + 1
    // is the smallest change that sends the file again.
    const Case cases[] = {
        {"not on the terminal", {OnTerminal("other.dbf", 100, stored)}, stored - 60, false, true},
        {"same size, stored after the PC file changed",
         {OnTerminal("route.dbf", 100, stored)},
         stored - 60,
         false,
         false},
        {"same size and second", {OnTerminal("route.dbf", 100, stored)}, stored, false, false},
        {"another size", {OnTerminal("route.dbf", 99, stored)}, stored - 60, false, true},
        {"the PC file changed after the terminal stored it",
         {OnTerminal("route.dbf", 100, stored)},
         stored + 1,
         false,
         true},
        {"--force", {OnTerminal("route.dbf", 100, stored)}, stored - 60, true, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        file.modified = c.modified;
        CHECK(NeedsSending(file, c.onTerminal, c.force) == c.sent);
    }
    // Apart from the month this is the row that was not sent above, so the unreadable date alone
    // must cause the sending. When in doubt the file goes.
    TerminalFile broken = OnTerminal("route.dbf", 100, stored);
    broken.dateTime[1] = 13;  // month 13: the terminal's date says nothing
    file.modified = stored - 60;
    CHECK(NeedsSending(file, {broken}, false));
}

TEST_CASE("PlanFetches: the matching files, apart from those the dock hands out") {
    const std::vector<TerminalFile> onTerminal = {OnTerminal("reads.dbf", 1, 1781000000),
                                                  OnTerminal("route.dbf", 1, 1781000000),
                                                  OnTerminal("photo.jpg", 1, 1781000000)};
    // "*" matches all three files, but route.dbf is named as handed out and drops out; the others
    // keep the order of the terminal's list.
    std::vector<TerminalFile> all = PlanFetches(onTerminal, {"*"}, {"route.dbf"});
    REQUIRE(all.size() == 2);
    CHECK(all[0].name == "reads.dbf");
    CHECK(all[1].name == "photo.jpg");
    // One matching pattern is enough, so "x", which fits nothing, does no harm. With no names held
    // back, route.dbf is fetched too.
    std::vector<TerminalFile> tables = PlanFetches(onTerminal, {"*.dbf", "x"}, {});
    REQUIRE(tables.size() == 2);
    CHECK(tables[1].name == "route.dbf");
    CHECK(PlanFetches(onTerminal, {"none"}, {}).empty());
}

TEST_CASE("ListOutgoing: all/ and the terminal's own folder, its own file winning") {
    namespace fs = std::filesystem;
    fs::path out = fs::temp_directory_path() / "termlink-dock-plan-test";
    // The folder has a fixed name, and a failed REQUIRE leaves the test before the clean-up at its
    // end, so leftovers of an earlier run must go first.
    fs::remove_all(out);
    fs::create_directories(out / "all");
    fs::create_directories(out / "12345678" / "sub");
    // Each stream is a temporary that closes at the end of its statement, so the sizes are on disk
    // before ListOutgoing looks. Route.DBF and route.dbf become the same terminal name; their
    // sizes, 6 and 13 bytes, tell which one won.
    std::ofstream(out / "all" / "Route.DBF") << "common";
    std::ofstream(out / "all" / "shared.txt") << "shared";
    std::ofstream(out / "12345678" / "route.dbf") << "its own route";
    std::string error;
    std::vector<OutgoingFile> files = ListOutgoing(out.string(), "12345678", error);
    CHECK(error.empty());
    REQUIRE(files.size() == 2);  // the sub-folder is no file to send
    CHECK(files[0].terminalName == "route.dbf");
    CHECK(files[0].size == 13);
    CHECK(fs::path(files[0].path).parent_path().filename() == "12345678");
    CHECK(files[1].terminalName == "shared.txt");
    // A terminal without a folder of its own still gets both files from all/.
    CHECK(ListOutgoing(out.string(), "99999999", error).size() == 2);
    // A missing outgoing folder means nothing to send and is not reported as an error.
    CHECK(ListOutgoing((out / "missing").string(), "12345678", error).empty());
    CHECK(error.empty());
    fs::remove_all(out);
}
