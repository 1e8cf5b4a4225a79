// The shared library as an old program loads it: its load notification loads the four older
// libraries in order from the folders it searches (beside the program, beside itself, the
// system's folders; never the current folder or PATH), its exports forward to them, and its
// unload notification releases them in order.
#include <doctest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fixture_log.h"
#include "legacy_test_support.h"
#include "loaded_library.h"
#include "termlink.h"
#include "termlink_legacy.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#endif

using namespace termlink::testing;
using termlink::testing::FixtureResult;
using termlink::testing::LoadedLibrary;
using termlink::testing::ScopedEnvironment;

namespace {

// The library as built; the build names it relative to this program's folder.
std::string BuiltLibraryPath() {
    std::string relative = TERMLINK_LIBRARY_FROM_PROGRAM;
    for (char& c : relative) {
        if (c == '/') c = termlink::testing::kPathSeparator;
    }
    return std::filesystem::path(JoinPath(ProgramFolder(), relative)).lexically_normal().string();
}

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

using GetDllVerEntry = std::int32_t(TL_API*)(void);

const std::vector<std::string> kLoaded = {"load pendlink.dll", "load quorlink.dll",
                                          "load tarnlink.dll", "load orvlink2.dll"};
const std::vector<std::string> kUnloaded = {"unload pendlink.dll", "unload quorlink.dll",
                                            "unload tarnlink.dll", "unload orvlink2.dll"};

// Runs body and gives back its answer (0 to 255). On Linux it runs in a child process that ends
// with exit(): a loaded termlink stays mapped until its process ends (the C++ run time marks
// it so), and with it the older libraries it loaded, which must not answer a later case; the
// child's exit runs the library's unload step. On Windows FreeLibrary really unloads, so the
// body runs here.
template <typename Body>
int Isolated(Body body) {
#if defined(_WIN32)
    return body();
#else
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    if (child < 0) return 255;
    if (child == 0) std::exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 255;
    return WEXITSTATUS(status);
#endif
}

// Whether the library file at path is loaded in this process.
bool IsLoaded(const std::string& path) {
#if defined(_WIN32)
    return GetModuleHandleA(path.c_str()) != nullptr;
#else
    void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (library != nullptr) dlclose(library);
    return library != nullptr;
#endif
}

// What a program got from the library's GetDllVer.
enum Answer : int {
    Forwarded = 0,           // the older library's result, from the folder expected
    ForwardedFromElsewhere,  // the older library's result, but from another copy
    Unavailable,             // TL_LEGACY_UNAVAILABLE
    OtherResult,
    LibraryNotLoaded,
    NoEntry,
};

// Loads the library at libraryPath, calls its GetDllVer and says what came back; with
// olderFolder given, a forwarded result counts only when pendlink.dll was loaded from there.
int CallGetDllVer(const std::string& libraryPath, const std::string& olderFolder) {
    LoadedLibrary library(libraryPath.c_str());
    if (!library.Loaded()) return LibraryNotLoaded;
    const auto entry = library.Find<GetDllVerEntry>("GetDllVer");
    if (entry == nullptr) return NoEntry;
    const std::int32_t result = entry();
    if (result == TL_LEGACY_UNAVAILABLE) return Unavailable;
    if (result != FixtureResult("GetDllVer")) return OtherResult;
    if (!olderFolder.empty() && !IsLoaded(JoinPath(olderFolder, "pendlink.dll")))
        return ForwardedFromElsewhere;
    return Forwarded;
}

// The stand-ins copied into a folder for as long as the object lives.
class StandInsIn {
public:
    explicit StandInsIn(std::string folder)
        : folder_(std::move(folder)), copied_(CopyStandIns(folder_)) {}
    ~StandInsIn() { CHECK_MESSAGE(RemoveStandIns(folder_), "stand-ins left in ", folder_); }
    StandInsIn(const StandInsIn&) = delete;
    StandInsIn& operator=(const StandInsIn&) = delete;
    bool Copied() const { return copied_; }

private:
    std::string folder_;
    bool copied_;
};

// The log of one load, call and unload: on Windows the system loader detaches the libraries
// released inside an unload notification once that notification is over, in its own order (the
// order of the release calls themselves is proven by the forwarding test), so there the
// unload lines are compared as a set.
std::vector<std::string> WithUnloadsComparable(std::vector<std::string> lines) {
#if defined(_WIN32)
    const auto firstUnload = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("unload ", 0) == 0;
    });
    std::sort(firstUnload, lines.end());
#endif
    return lines;
}

std::vector<std::string> LoadCallUnload() {
    std::vector<std::string> lines = kLoaded;
    lines.push_back("GetDllVer");
    lines.insert(lines.end(), kUnloaded.begin(), kUnloaded.end());
    return lines;
}

}  // namespace

TEST_CASE("loading the library loads the older libraries in order; unloading it releases them") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Found);
    REQUIRE(libraries.Ready());
    const std::string libraryPath = BuiltLibraryPath();
    CHECK(Isolated([&] { return CallGetDllVer(libraryPath, ProgramFolder()); }) == Forwarded);
    CHECK(WithUnloadsComparable(libraries.Calls()) == WithUnloadsComparable(LoadCallUnload()));
}

TEST_CASE("where an older library is installed decides whether it is loaded") {
    NoStrayPorts ports;
    enum class Place {
        BesideLibrary,
        BesideProgram,
        BesideBoth,
        CurrentFolder,
        OnPath,
        SystemSearch
    };
    struct Row {
        std::string where;
        Place place;
        Answer answer;
    };
    const std::vector<Row> rows = {
        {"beside termlink, away from the program", Place::BesideLibrary, Forwarded},
        {"beside the program, away from termlink", Place::BesideProgram, Forwarded},
        {"beside both: the program's folder comes first", Place::BesideBoth, Forwarded},
        {"in the system's library search", Place::SystemSearch, Forwarded},
        {"in the current folder only: a planted file is not loaded", Place::CurrentFolder,
         Unavailable},
        {"in a folder on PATH only", Place::OnPath, Unavailable},
    };
    for (const Row& row : rows) {
        CAPTURE(row.where);
        // A copy of the library in a folder of its own: its folder, the program's and the
        // current one are three different folders.
        termlink::testing::TemporaryFolder libraryFolder("termlink-library");
        REQUIRE(libraryFolder.Ready());
        const std::string libraryPath = libraryFolder.Path(FileNameOf(BuiltLibraryPath()));
        std::error_code error;
        std::filesystem::copy_file(BuiltLibraryPath(), libraryPath, error);
        REQUIRE_MESSAGE(!error, error.message());

        OlderLibraries libraries(row.place == Place::CurrentFolder
                                     ? OlderLibraries::Where::InCurrentFolder
                                     : OlderLibraries::Where::Missing);
        REQUIRE(libraries.Ready());
        std::vector<std::unique_ptr<StandInsIn>> placed;
        std::unique_ptr<ScopedEnvironment> path;
        std::string expectedFolder;
        const auto place = [&](const std::string& folder) {
            placed.push_back(std::make_unique<StandInsIn>(folder));
            REQUIRE(placed.back()->Copied());
        };
        switch (row.place) {
        case Place::BesideLibrary:
            place(libraryFolder.Root());
            expectedFolder = libraryFolder.Root();
            break;
        case Place::BesideProgram:
            place(ProgramFolder());
            expectedFolder = ProgramFolder();
            break;
        case Place::BesideBoth:
            place(libraryFolder.Root());
            place(ProgramFolder());
            expectedFolder = ProgramFolder();
            break;
        case Place::SystemSearch:
            expectedFolder = WritableSystemSearchFolder();
            if (expectedFolder.empty()) {
                MESSAGE(
                    "skipped: no folder of the system's own search that this test may write to");
                continue;
            }
            place(expectedFolder);
            break;
        case Place::CurrentFolder: break;
        case Place::OnPath:
            path = std::make_unique<ScopedEnvironment>("PATH", FixtureFolder());
            break;
        }

        CHECK(Isolated([&] { return CallGetDllVer(libraryPath, expectedFolder); }) == row.answer);
        const std::vector<std::string> expectedCalls =
            row.answer == Forwarded ? LoadCallUnload() : std::vector<std::string>{};
        CHECK(WithUnloadsComparable(libraries.Calls()) == WithUnloadsComparable(expectedCalls));
    }
}

#if defined(_WIN32)

TEST_CASE("an older library beside termlink finds the libraries it needs in its own folder") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // termlink, and beside it an orvlink2.dll that needs fixturelog.dll from its own folder:
    // neither the program's folder nor the current one holds it.
    termlink::testing::TemporaryFolder libraryFolder("termlink-library");
    REQUIRE(libraryFolder.Ready());
    const std::string libraryPath = libraryFolder.Path(FileNameOf(BuiltLibraryPath()));
    const std::string dependent = JoinPath(FixtureFolder(), "with-dependency");
    for (const auto& [from, to] :
         {std::pair{BuiltLibraryPath(), libraryPath},
          std::pair{JoinPath(dependent, "orvlink2.dll"), libraryFolder.Path("orvlink2.dll")},
          std::pair{JoinPath(dependent, "fixturelog.dll"), libraryFolder.Path("fixturelog.dll")}}) {
        std::error_code error;
        std::filesystem::copy_file(from, to, error);
        REQUIRE_MESSAGE(!error, from, ": ", error.message());
    }
    using FileSendEntry = std::int32_t(TL_API*)(const char*, const char*);
    {
        LoadedLibrary library(libraryPath.c_str());
        REQUIRE(library.Loaded());
        const auto fileSend = library.Find<FileSendEntry>("FileSend");
        const bool exported = fileSend != nullptr;
        REQUIRE(exported);
        CHECK(fileSend(nullptr, nullptr) == FixtureResult("FileSend"));
    }
    CHECK(libraries.Calls() ==
          std::vector<std::string>{
              "load orvlink2.dll",
              termlink::testing::FormatCall("FileSend", static_cast<const char*>(nullptr),
                                            static_cast<const char*>(nullptr)),
              "unload orvlink2.dll"});
}

#endif

TEST_CASE("loading the library without the older libraries reports nothing and forwards nothing") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    const std::string libraryPath = BuiltLibraryPath();
    CHECK(Isolated([&] { return CallGetDllVer(libraryPath, ""); }) == Unavailable);
    CHECK(libraries.Calls().empty());
}

TEST_CASE("this library installed under an older library's name does not forward to itself") {
    NoStrayPorts ports;
    OlderLibraries libraries(OlderLibraries::Where::Missing);
    // Beside the program lies termlink itself as "pendlink.dll": this program's gorun loads it
    // as the older library, and that copy finds itself under the same name. Forwarding to
    // itself would never end; it reports the older library as missing instead.
    const std::string copy = JoinPath(ProgramFolder(), "pendlink.dll");
    std::error_code error;
    std::filesystem::copy_file(BuiltLibraryPath(), copy, error);
    REQUIRE_MESSAGE(!error, error.message());
    const int answer = Isolated([] {
        const bool unavailable =
            gorun(1) == TL_LEGACY_UNAVAILABLE && ramup(1, 2, 3, 4) == TL_LEGACY_UNAVAILABLE;
        ForgetOlderLibraries();
        return unavailable ? 0 : 1;
    });
    CHECK(answer == 0);
}
