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
    // The error_code form keeps a failed removal from throwing out of the destructor. The path is
    // empty when the folder could not be made.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::Path(const std::string& relative) const {
    std::string joined = path_;
    // An empty relative path gives the folder itself, with no separator at the end.
    if (!relative.empty()) joined += kPathSeparator + relative;
    for (char& c : joined) {
        // Both kinds of slash are replaced throughout, so "a/b" ends in "\a\b" on Windows.
        if (c == '/' || c == '\\') c = kPathSeparator;
    }
    return joined;
}

bool WriteWholeFileFromString(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so that an error while flushing the last bytes counts too. A file
    // that did not open also gives false.
    out.close();
    return static_cast<bool>(out);
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    return WriteWholeFileFromString(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ReadWholeFileAsString(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes ReadWholeFile(const std::string& path) {
    const std::string bytes = ReadWholeFileAsString(path);
    return Bytes(bytes.begin(), bytes.end());
}

bool IsRegularFile(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

bool NothingAt(const std::string& path) {
    std::error_code failed;
    const bool exists = std::filesystem::exists(path, failed);
    // A path that could not be examined, such as one behind a folder without access, does not
    // count as empty.
    return !exists && !failed;
}

}  // namespace termlink::testing
