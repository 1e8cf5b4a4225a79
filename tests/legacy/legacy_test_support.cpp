#include "legacy_test_support.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "fixture_log.h"
#include "legacy/legacy_lifecycle.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace termlink::testing {

std::string ProgramFolder() {
    std::string path;
#if defined(_WIN32)
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    path.assign(buffer, length);
#else
    char buffer[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminating zero, so its length bounds the text; on failure it is -1 and
    // path stays empty.
    if (length > 0) path.assign(buffer, static_cast<std::size_t>(length));
#endif
    // "/b/t/prog" has its last separator at 4 and gives "/b/t"; an empty path has none and gives
    // ".".
    const std::size_t last = path.find_last_of(testing::kPathSeparator);
    return last == std::string::npos ? std::string(".") : path.substr(0, last);
}

std::string FixtureFolder() {
    // The build gives the stand-ins' folder relative to the program's, written with '/'.
    std::string relative = TERMLINK_LEGACY_FIXTURES_FROM_PROGRAM;
    for (char& c : relative) {
        if (c == '/') c = testing::kPathSeparator;
    }
    // Folds ".." by text alone: "/b/t/../fix" becomes "/b/fix".
    return std::filesystem::path(JoinPath(ProgramFolder(), relative)).lexically_normal().string();
}

const char* const kStandInFiles[4] = {"pendlink.dll", "quorlink.dll", "tarnlink.dll",
                                      "orvlink2.dll"};

bool CopyStandIns(const std::string& folder) {
    // Removed first: a file rewritten in place would change a library that some process still
    // has mapped.
    bool copied = RemoveStandIns(folder);
    for (const char* file : kStandInFiles) {
        std::error_code error;
        std::filesystem::copy_file(JoinPath(FixtureFolder(), file), JoinPath(folder, file), error);
        copied = copied && !error;
    }
    return copied;
}

bool RemoveStandIns(const std::string& folder) {
    bool removed = true;
    for (const char* file : kStandInFiles) {
        std::error_code error;
        std::filesystem::remove(JoinPath(folder, file), error);
        // Judged by what is left on disk, since removing a file that was never there is a success
        // too.
        removed = removed && NothingAt(JoinPath(folder, file));
    }
    return removed;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder + testing::kPathSeparator + name;
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder) {
    std::error_code ignored;
    earlier_ = std::filesystem::current_path(ignored).string();
    std::filesystem::current_path(folder, ignored);
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(earlier_, ignored);
}

void ForgetOlderLibraries() { termlink::legacy::OnProcessDetach(); }

std::string WritableSystemSearchFolder() {
#if defined(_WIN32)
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    // Only wine's ntdll exports this name, so a real Windows stops here with an empty result.
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr)
        return std::string();
    char folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    // For a buffer too small the call returns the size needed, which the upper bound rejects.
    return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
#else
    // Named twice by the ctest entry, so that a search path the caller's environment happens to
    // carry is never taken for the test's own.
    const std::optional<std::string> folder = testing::GetEnvironment(kLoaderFolderVariable);
    if (!folder || folder->empty() || testing::GetEnvironment("LD_LIBRARY_PATH") != folder)
        return std::string();
    return *folder;
#endif
}

OlderLibraries::OlderLibraries(Where where) {
    // Comes before any file is touched, because Windows does not delete a DLL that is still
    // loaded.
    ForgetOlderLibraries();
    if (const std::string system = WritableSystemSearchFolder(); !system.empty())
        (void)RemoveStandIns(system);
    logVariable_ = std::make_unique<testing::ScopedEnvironment>(termlink::testing::kLogVariable,
                                                                logFolder_.Path("calls.log"));
    placed_ =
        where == Where::Found ? CopyStandIns(ProgramFolder()) : RemoveStandIns(ProgramFolder());
    currentFolder_ = where == Where::InCurrentFolder ? FixtureFolder() : emptyFolder_.Path();
    current_ = std::make_unique<ScopedCurrentFolder>(currentFolder_);
    // CHECK records a failure but lets the test run on; a test that cannot continue must require
    // Ready() itself.
    CHECK_MESSAGE(Ready(), "the older libraries' stand-ins could not be arranged beside ",
                  ProgramFolder());
}

OlderLibraries::~OlderLibraries() {
    ForgetOlderLibraries();
    CHECK_MESSAGE(RemoveStandIns(ProgramFolder()), "stand-ins left beside ", ProgramFolder());
    // The temporary folders are deleted after this body, and Windows refuses to remove a folder
    // that is still the current one.
    current_.reset();
}

bool OlderLibraries::Ready() const { return placed_ && logFolder_.Ready() && emptyFolder_.Ready(); }

std::vector<std::string> OlderLibraries::Calls() const {
    std::vector<std::string> lines;
    // A log not yet written fails to open, and the loop then yields no lines.
    std::ifstream log(logFolder_.Path("calls.log"), std::ios::binary);
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

void OlderLibraries::ClearCalls() const {
    std::error_code ignored;
    std::filesystem::remove(logFolder_.Path("calls.log"), ignored);
}

std::string OlderLibraries::CurrentFolder() const { return currentFolder_; }

}  // namespace termlink::testing
