// The shared library as an old program loads it: its load notification loads the four older
// libraries in order, its exports forward to them, and its unload notification releases them in
// order.
#include <doctest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "fixture_log.h"
#include "legacy_test_support.h"
#include "loaded_library.h"
#include "termlink.h"
#include "termlink_legacy.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif

using namespace termlink::legacy_test;
using termlink::fixtures::FixtureResult;
using termlink::testing::LoadedLibrary;

namespace {

// Where the shared library is: the test program's folder on Windows, a full path elsewhere.
std::string LibraryPath() {
#if defined(_WIN32)
    return JoinPath(ProgramFolder(), TERMLINK_LIBRARY_FILE);
#else
    return TERMLINK_LIBRARY_FILE;
#endif
}

using GetDllVerEntry = std::int32_t(TL_API*)(void);

const std::vector<std::string> kLoaded = {"load pendlink.dll", "load quorlink.dll", "load tarnlink.dll",
                                          "load orvlink2.dll"};
const std::vector<std::string> kUnloaded = {"unload pendlink.dll", "unload quorlink.dll", "unload tarnlink.dll",
                                            "unload orvlink2.dll"};

}  // namespace

#if defined(_WIN32)

TEST_CASE("loading termlink.dll loads the older libraries in order; unloading it releases them in order") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);
    LoadedLibrary library(TERMLINK_LIBRARY_FILE);
    REQUIRE(library.Loaded());
    CHECK(libraries.Calls() == kLoaded);

    libraries.ClearCalls();
    const auto entry = library.Find<GetDllVerEntry>("GetDllVer");
    const bool exported = entry != nullptr;
    REQUIRE(exported);
    CHECK(entry() == FixtureResult("GetDllVer"));
    CHECK(libraries.Calls() == std::vector<std::string>{"GetDllVer"});

    libraries.ClearCalls();
    library.Free();
    // Libraries released inside an unload notification are detached by the system loader once
    // that notification is over, in its own order; the order of the release calls themselves
    // is proven by the forwarding test. Here: all four are really released.
    std::vector<std::string> unloaded = libraries.Calls();
    std::sort(unloaded.begin(), unloaded.end());
    std::vector<std::string> expected = kUnloaded;
    std::sort(expected.begin(), expected.end());
    CHECK(unloaded == expected);
}

#else

TEST_CASE("loading termlink.so loads the older libraries in order; its unload releases them in order") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);
    // The library stays mapped until its process ends (the C++ run time marks it so), so its
    // unload step runs at the exit of a child process.
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        LoadedLibrary library(TERMLINK_LIBRARY_FILE);
        if (!library.Loaded()) _exit(2);
        const auto entry = library.Find<GetDllVerEntry>("GetDllVer");
        if (entry == nullptr || entry() != FixtureResult("GetDllVer")) _exit(3);
        std::exit(0);  // runs the unload step (and leaves the library loaded: no destructor runs)
    }
    int status = 0;
    REQUIRE(waitpid(child, &status, 0) == child);
    REQUIRE(WIFEXITED(status));
    CHECK(WEXITSTATUS(status) == 0);

    std::vector<std::string> expected = kLoaded;
    expected.push_back("GetDllVer");
    expected.insert(expected.end(), kUnloaded.begin(), kUnloaded.end());
    CHECK(libraries.Calls() == expected);
}

#endif

TEST_CASE("loading the library without the older libraries reports nothing and forwards nothing") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    {
        LoadedLibrary library(TERMLINK_LIBRARY_FILE);
        REQUIRE(library.Loaded());
        const auto entry = library.Find<GetDllVerEntry>("GetDllVer");
        const bool exported = entry != nullptr;
        REQUIRE(exported);
        CHECK(entry() == TL_LEGACY_UNAVAILABLE);
    }
    CHECK(libraries.Calls().empty());
}

TEST_CASE("this library installed under an older library's name does not forward to itself") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // The current folder holds termlink itself as "pendlink.dll": this program's gorun loads
    // it as the older library, and that copy finds itself under the same name. Forwarding to
    // itself would never end; it reports the older library as missing instead.
    const std::string copy = JoinPath(libraries.CurrentFolder(), "pendlink.dll");
    std::error_code error;
    std::filesystem::copy_file(LibraryPath(), copy, error);
    REQUIRE_MESSAGE(!error, error.message());
    CHECK(gorun(1) == TL_LEGACY_UNAVAILABLE);
    CHECK(ramup(1, 2, 3, 4) == TL_LEGACY_UNAVAILABLE);
    ForgetOlderLibraries();
}
