#include "legacy_test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixture_log.h"
#include "legacy/legacy_lifecycle.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace termlink::legacy_test {
namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

}  // namespace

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
    const std::size_t last = path.find_last_of(kSeparator);
    return last == std::string::npos ? std::string(".") : path.substr(0, last);
}

std::string FixtureFolder() { return JoinPath(ProgramFolder(), "legacy-fixtures"); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder + kSeparator + name;
}

TemporaryFolder::TemporaryFolder() : path_(testing::MakeTemporaryFolder("termlink-legacy")) {}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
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

NoTerminal::NoTerminal() {
#if !defined(_WIN32)
    for (int port = 1; port <= 9; ++port) {
        variables_.push_back(std::make_unique<testing::ScopedEnvironment>(
            "TERMLINK_COM" + std::to_string(port), "/nonexistent/legacy-test-com" + std::to_string(port)));
    }
    variables_.push_back(std::make_unique<testing::ScopedEnvironment>("TERMLINK_USB_DIR", usbRoot_.Path()));
#endif
}

NoTerminal::~NoTerminal() = default;

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace termlink::legacy_test
