// Shared pieces of the legacy tests: where the older libraries' stand-ins are installed, their
// call log and the process's current folder.
//
// The library looks for an older library beside the program, beside itself and in the
// system's folders, never in the current folder (platform/library_loader.h). Each legacy test
// program is built into a folder of its own, so a test decides whether the stand-ins are
// found by copying them beside the program or not; no other test program sees them there.
// The stand-ins themselves are built into <build>/bin/legacy-fixtures, which nothing searches.
//   - OlderLibraries found              copies the stand-ins beside the program;
//   - OlderLibraries missing            leaves nothing beside the program;
//   - OlderLibraries in current folder  nothing beside the program, the stand-ins' own folder
//                                       made the current one (they must not be loaded).
// Otherwise the current folder is an empty temporary one. Each drops the handles the layer
// holds, before and after, so that nothing loaded under one arrangement answers under the next,
// and takes its copies away again; it also clears WritableSystemSearchFolder() of stand-ins that
// a failed run may have left there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <doctest.h>

#include "no_stray_ports.h"
#include "peer_system.h"
#include "test_files.h"

namespace termlink::testing {

// The folder of the running test program.
std::string ProgramFolder();
// The folder holding pendlink.dll, quorlink.dll, tarnlink.dll and orvlink2.dll stand-ins.
std::string FixtureFolder();
// The stand-ins' file names.
extern const char* const kStandInFiles[4];

// Copies the four stand-ins into folder (replacing files of those names); false when one
// cannot be copied.
bool CopyStandIns(const std::string& folder);
// Removes the stand-ins' files from folder; false when one is still there.
bool RemoveStandIns(const std::string& folder);

// A folder of the system's own library search that a test may put the stand-ins in, or empty.
// Windows under wine: the system folder of the test prefix (never on a real system, whose
// own older libraries a test must not touch). Linux: the folder named by
// $TERMLINK_LEGACY_LOADER_FOLDER when LD_LIBRARY_PATH names that folder alone (the loader reads
// it when the process starts; only the library test's ctest entry sets both).
constexpr char kLoaderFolderVariable[] = "TERMLINK_LEGACY_LOADER_FOLDER";
std::string WritableSystemSearchFolder();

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
    enum class Where { Found, Missing, InCurrentFolder };
    explicit OlderLibraries(Where where);
    ~OlderLibraries();
    OlderLibraries(const OlderLibraries&) = delete;
    OlderLibraries& operator=(const OlderLibraries&) = delete;

    // The folders were made and the stand-ins are where Where says.
    bool Ready() const;
    // The lines the stand-ins logged since the object was made or since ClearCalls().
    std::vector<std::string> Calls() const;
    void ClearCalls() const;
    // The current folder: the empty temporary folder, or the stand-ins' folder.
    std::string CurrentFolder() const;

private:
    bool placed_ = false;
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

}  // namespace termlink::testing

// Readable failures for lists of lines.
namespace doctest {
template <>
struct StringMaker<std::vector<std::string>> {
    static String convert(const std::vector<std::string>& lines) {
        std::string text = "{";
        for (const std::string& line : lines)
            text += "\n  \"" + line + "\"";
        text += lines.empty() ? "}" : "\n}";
        return String(text.c_str());
    }
};
}  // namespace doctest
