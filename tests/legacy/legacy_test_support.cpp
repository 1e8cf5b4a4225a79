#include "legacy_test_support.h"

#include <filesystem>
#include <fstream>

#include "fixture_log.h"
#include "legacy/legacy_lifecycle.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace termlink::legacy_test {

std::string ProgramFolder() {
    std::string path;
#if defined(_WIN32)
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    path.assign(buffer, length);
#else
    char buffer[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) path.assign(buffer, static_cast<std::size_t>(length));
#endif
    const std::size_t last = path.find_last_of(testing::kPathSeparator);
    return last == std::string::npos ? std::string(".") : path.substr(0, last);
}

std::string FixtureFolder() { return JoinPath(ProgramFolder(), "legacy-fixtures"); }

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

OlderLibraries::OlderLibraries(Where where) {
    ForgetOlderLibraries();
    logVariable_ = std::make_unique<testing::ScopedEnvironment>(fixtures::kLogVariable,
                                                                 logFolder_.Path("calls.log"));
    currentFolder_ = where == Where::Found ? FixtureFolder() : emptyFolder_.Path();
    current_ = std::make_unique<ScopedCurrentFolder>(currentFolder_);
}

OlderLibraries::~OlderLibraries() {
    ForgetOlderLibraries();
    current_.reset();
}

bool OlderLibraries::Ready() const { return logFolder_.Ready() && emptyFolder_.Ready(); }

std::vector<std::string> OlderLibraries::Calls() const {
    std::vector<std::string> lines;
    std::ifstream log(logFolder_.Path("calls.log"), std::ios::binary);
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

void OlderLibraries::ClearCalls() const {
    std::error_code ignored;
    std::filesystem::remove(logFolder_.Path("calls.log"), ignored);
}

std::string OlderLibraries::CurrentFolder() const { return currentFolder_; }

}  // namespace termlink::legacy_test
