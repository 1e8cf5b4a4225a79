// Shared pieces of the legacy tests: whether the older libraries are found, the stand-ins'
// call log and the process's current folder.
//
// How a test decides whether the older libraries are found: the stand-ins live in
// <test program folder>/legacy-fixtures, outside every folder the system searches on its own
// (on Windows the program's folder is searched first, so they are not put there). The library
// searches the current folder too (Windows: LoadLibraryA's usual order; Linux: after the
// loader's own search), so
//   - OlderLibraries found    makes the stand-ins' folder the current folder;
//   - OlderLibraries missing  makes an empty temporary folder the current folder.
// Both drop the handles the layer holds, before and after, so that nothing loaded under one
// arrangement answers under the next.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <doctest.h>

#include "no_stray_ports.h"
#include "peer_system.h"
#include "test_files.h"

namespace termlink::legacy_test {

// The folder of the running test program.
std::string ProgramFolder();
// The folder holding pendlink.dll, quorlink.dll, tarnlink.dll and orvlink2.dll stand-ins.
std::string FixtureFolder();

// Joins a folder and a file name with the system's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

using testing::TemporaryFolder;

// Makes folder the process's current folder; the earlier one comes back when the object goes.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder);
    ~ScopedCurrentFolder();
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    std::string earlier_;
};

// Drops every older-library handle and the match cache of the legacy layer (its unload step).
void ForgetOlderLibraries();

class OlderLibraries {
public:
    enum class Where { Found, Missing };
    explicit OlderLibraries(Where where);
    ~OlderLibraries();
    OlderLibraries(const OlderLibraries&) = delete;
    OlderLibraries& operator=(const OlderLibraries&) = delete;

    bool Ready() const;
    // The lines the stand-ins logged since the object was made or since ClearCalls().
    std::vector<std::string> Calls() const;
    void ClearCalls() const;
    // The current folder: the stand-ins' folder, or the empty temporary folder.
    std::string CurrentFolder() const;

private:
    TemporaryFolder logFolder_;
    TemporaryFolder emptyFolder_;
    std::unique_ptr<testing::ScopedEnvironment> logVariable_;
    std::unique_ptr<ScopedCurrentFolder> current_;
    std::string currentFolder_;
};

// No terminal answers unless a test serves one: testing::NoStrayPorts.
using testing::NoStrayPorts;

using testing::IsRegularFile;
using testing::NothingAt;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

}  // namespace termlink::legacy_test

// Readable failures for lists of lines.
namespace doctest {
template <>
struct StringMaker<std::vector<std::string>> {
    static String convert(const std::vector<std::string>& lines) {
        std::string text = "{";
        for (const std::string& line : lines) text += "\n  \"" + line + "\"";
        text += lines.empty() ? "}" : "\n}";
        return String(text.c_str());
    }
};
}  // namespace doctest
