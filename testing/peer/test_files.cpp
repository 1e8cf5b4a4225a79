// Files and folders the tests make and inspect.
#include "test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "peer_system.h"

namespace termlink::testing {

TemporaryFolder::TemporaryFolder(const std::string& prefix) : path_(MakeTemporaryFolder(prefix)) {}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::Path(const std::string& relative) const {
    std::string joined = path_;
    if (!relative.empty()) joined += kPathSeparator + relative;
    for (char& c : joined) {
        if (c == '/' || c == '\\') c = kPathSeparator;
    }
    return joined;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

Bytes ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsRegularFile(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

bool NothingAt(const std::string& path) {
    std::error_code failed;
    const bool exists = std::filesystem::exists(path, failed);
    return !exists && !failed;
}

}  // namespace termlink::testing
