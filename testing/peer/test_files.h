// Files and folders the tests make and inspect: a temporary folder that goes away with
// everything in it, whole-file reading and writing, and what lies at a path.
#pragma once

#include <string>
#include <string_view>

#include "peer_bytes.h"

namespace termlink::testing {

#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// A fresh folder in the system's temporary folder, removed with everything in it when the
// object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "termlink-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool Ready() const { return !path_.empty(); }
    const std::string& Root() const { return path_; }
    // The folder joined with a relative path written with '/'; the system's separator is used.
    std::string Path(const std::string& relative = "") const;

private:
    std::string path_;
};

// false when the file could not be written in full.
bool WriteWholeFile(const std::string& path, const Bytes& bytes);
// Empty when the file cannot be read.
Bytes ReadWholeFile(const std::string& path);
// The same for tests that hold file contents in strings (the table tests).
bool WriteWholeFileFromString(const std::string& path, std::string_view bytes);
std::string ReadWholeFileAsString(const std::string& path);
// A regular file stands at path.
bool IsRegularFile(const std::string& path);
// Nothing at all stands at path: no file, no folder.
bool NothingAt(const std::string& path);

}  // namespace termlink::testing
