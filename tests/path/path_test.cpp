// SplitPath, FolderPart and CreateFolderPath on this system's separator.
#include <doctest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "base/pc_path.h"
#include "test_files.h"

namespace fs = std::filesystem;
using termlink::CreateFolderPath;
using termlink::FolderPart;
using termlink::kPathBufferBytes;
using termlink::SplitPath;
using termlink::testing::TemporaryFolder;

namespace {

// Test paths are written with '|' for the separator of the system under test.
std::string Native(std::string path) {
    // The path was taken by value, so the caller's text stays as it was. Only '|' is replaced: a
    // '/' or '\\' written in a test path keeps its meaning.
    for (char& c : path) {
        if (c == '|') c = termlink::platform::PathSeparator();
    }
    return path;
}

// The separator of the other system: an ordinary byte here.
char ForeignSeparator() { return termlink::platform::PathSeparator() == '/' ? '\\' : '/'; }

// Holds copies of the three texts, so they outlive the buffers that SplitPath filled.
struct Split {
    std::string name, base, extension;
    bool accepted;
};

Split SplitOf(const char* path) {
    char name[kPathBufferBytes], base[kPathBufferBytes], extension[kPathBufferBytes];
    // Leftovers from an earlier use must not survive.
    std::snprintf(name, sizeof name, "stale");
    std::snprintf(base, sizeof base, "stale");
    std::snprintf(extension, sizeof extension, "stale");
    // The call needs its own statement. The braces below are evaluated from left to right, so a
    // call placed in the last position would run after the three texts had been copied.
    const bool accepted = SplitPath(path, name, base, extension);
    return Split{name, base, extension, accepted};
}

}  // namespace

TEST_CASE("SplitPath gives the last component, its base and its extension, lowered") {
    struct Case {
        const char* path;
        const char* name;
        const char* base;
        const char* extension;
    };
    // The last dot of the last component divides base from extension, so "archive.Tar.GZ" gives
    // "archive.tar" and "gz", and the dot in the folder "A.B" does not count. The byte strings are
    // broken before "AZ" because the 'A' would otherwise join the hex escape.
    const Case cases[] = {
        {"C:|Data|Meter.DBF", "meter.dbf", "meter", "dbf"},
        {"Readme", "readme", "readme", ""},
        {"A.B|file", "file", "file", ""},
        {"D:|Work|PARAM.TXT", "param.txt", "param", "txt"},
        {"archive.Tar.GZ", "archive.tar.gz", "archive.tar", "gz"},
        {".Profile", ".profile", "", "profile"},
        {"name.", "name.", "name", ""},
        {"folder|", "", "", ""},
        {"", "", "", ""},
        // Only A to Z change: double-byte characters and other bytes stay as they are.
        {"\xC3\x84\xD5\xFD"
         "AZ@[`{.TXT",
         "\xC3\x84\xD5\xFD"
         "az@[`{.txt",
         "\xC3\x84\xD5\xFD"
         "az@[`{",
         "txt"},
    };
    for (const Case& c : cases) {
        const std::string path = Native(c.path);
        CAPTURE(path);
        const Split split = SplitOf(path.c_str());
        // Every row is accepted, including the empty path and one that ends with a separator: an
        // empty name is a valid result, not a refusal.
        CHECK(split.accepted);
        CHECK(split.name == c.name);
        CHECK(split.base == c.base);
        CHECK(split.extension == c.extension);
    }
}

TEST_CASE("SplitPath treats the other system's separator as an ordinary byte") {
    const std::string path = std::string("Dir") + ForeignSeparator() + "File.Txt";
    const Split split = SplitOf(path.c_str());
    // With no separator of this system in it, the whole path is one component, so the folder-like
    // part is lowered and kept in the name.
    CHECK(split.name == std::string("dir") + ForeignSeparator() + "file.txt");
    CHECK(split.extension == "txt");
}

TEST_CASE("SplitPath fills only the outputs it is given") {
    char base[kPathBufferBytes] = "stale";
    // The temporary string lives until the whole expression ends, so its c_str stays valid during
    // the call.
    CHECK(SplitPath(Native("x|Y.Z").c_str(), nullptr, base, nullptr));
    CHECK(std::string(base) == "y");
    // Without any output the return value still tells whether the path is acceptable.
    CHECK(SplitPath(Native("x|Y.Z").c_str(), nullptr, nullptr, nullptr));
}

// A refusal empties the outputs, so a caller that ignores the return value sees empty texts and
// not those of an earlier path.
TEST_CASE("SplitPath refuses an absent path and one over 259 characters, emptying outputs") {
    const Split absent = SplitOf(nullptr);
    CHECK_FALSE(absent.accepted);
    CHECK(absent.name.empty());
    CHECK(absent.base.empty());
    CHECK(absent.extension.empty());

    // Two characters of folder and 257 of name make 259, the longest path accepted.
    const std::string longest = Native("d|") + std::string(257, 'F');
    REQUIRE(longest.size() == 259);
    CHECK(SplitOf(longest.c_str()).name == std::string(257, 'f'));

    // One more character makes 260. The limit applies to the whole path, as the last component
    // alone has only 258.
    const std::string tooLong = longest + "G";
    const Split refused = SplitOf(tooLong.c_str());
    CHECK_FALSE(refused.accepted);
    CHECK(refused.name.empty());
    CHECK(refused.base.empty());
}

// The folder keeps its capitals, whereas SplitPath lowers what it returns. False means that no
// separator was found or that the path was refused.
TEST_CASE("FolderPart is the text up to and including the last separator") {
    struct Case {
        const char* path;
        bool found;
        const char* folder;
    };
    const Case cases[] = {
        {"C:|New|Sub|data.txt", true, "C:|New|Sub|"},
        {"|data.txt", true, "|"},
        {"folder|", true, "folder|"},
        {"data.txt", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const std::string path = Native(c.path);
        CAPTURE(path);
        // The old text has to go even where no folder is found, so the rows with false expect an
        // empty string.
        char folder[kPathBufferBytes] = "stale";
        CHECK(FolderPart(path.c_str(), folder) == c.found);
        CHECK(std::string(folder) == Native(c.folder));
    }
    const std::string foreign = std::string("a") + ForeignSeparator() + "b.txt";
    char folder[kPathBufferBytes] = "stale";
    CHECK_FALSE(FolderPart(foreign.c_str(), folder));
    CHECK(std::string(folder).empty());
    CHECK_FALSE(FolderPart(nullptr, folder));
    // 2 + 258 = 260 characters: the separator is there, but the path is one over the limit that
    // SplitPath has as well.
    CHECK_FALSE(FolderPart((Native("d|") + std::string(258, 'x')).c_str(), folder));
}

TEST_CASE("CreateFolderPath makes every missing folder along the path") {
    TemporaryFolder scratch("termlink-path");
    SUBCASE("a path ending with a separator") {
        CreateFolderPath(scratch.Path("New/Sub/").c_str());
        CHECK(fs::is_directory(scratch.Path("New")));
        CHECK(fs::is_directory(scratch.Path("New/Sub")));
    }
    // The last component is taken as a folder too. A caller holding a file's path must cut off the
    // name first, or a folder with the file's name appears.
    SUBCASE("a path without a final separator makes its last folder as well") {
        CreateFolderPath(scratch.Path("a/b").c_str());
        CHECK(fs::is_directory(scratch.Path("a/b")));
    }
    SUBCASE("folders that exist already are kept") {
        fs::create_directories(scratch.Path("keep/inner"));
        // Existing folders along the way do not stop the walk: only "more" is missing here and it
        // is still made.
        CreateFolderPath(scratch.Path("keep/inner/more").c_str());
        CHECK(fs::is_directory(scratch.Path("keep/inner/more")));
    }
    SUBCASE("a file counts as present; a folder under it cannot be made") {
        std::FILE* file = std::fopen(scratch.Path("plain").c_str(), "wb");
        REQUIRE(file != nullptr);
        std::fclose(file);
        CreateFolderPath(scratch.Path("plain").c_str());
        CHECK(fs::is_regular_file(scratch.Path("plain")));
        // The same component name under another parent is made as a folder, so it is the existing
        // file that blocks the path and not its name.
        CreateFolderPath(scratch.Path("made/plain/under/deeper").c_str());
        CHECK(fs::is_directory(scratch.Path("made/plain/under/deeper")));
        // The function is called for its effect alone, and here it fails quietly: the file stays a
        // file and nothing appears beneath it.
        CreateFolderPath(scratch.Path("plain/under/deeper").c_str());
        CHECK(fs::is_regular_file(scratch.Path("plain")));
        CHECK_FALSE(fs::exists(scratch.Path("plain/under")));
    }
    SUBCASE("the other system's separator makes no folder of its own") {
        // POSIX takes "one\two" as one name; Windows' own calls fail on the missing "one".
        const std::string path = scratch.Path("one") + ForeignSeparator() + "two";
        CreateFolderPath(path.c_str());
        CHECK_FALSE(fs::exists(scratch.Path("one")));
    }
}

TEST_CASE("CreateFolderPath makes nothing of absent, empty and over-260-character paths") {
    TemporaryFolder scratch("termlink-path");
    CreateFolderPath(nullptr);
    CreateFolderPath("");
    const std::string prefix = scratch.Path("long/");
    // Fills the path up to 261 characters whatever the length of the scratch folder's own path.
    // The subtraction is unsigned, so that prefix must not be longer than 261.
    const std::string tooLong = prefix + std::string(261 - prefix.size(), 'x');
    REQUIRE(tooLong.size() == 261);
    CreateFolderPath(tooLong.c_str());
    // Not even the first folder may appear, so the length is judged before anything is made.
    CHECK_FALSE(fs::exists(scratch.Path("long")));
    CHECK(fs::is_empty(scratch.Root()));
}

// Unlike SplitPath, which accepts an empty path, this refuses it. The checks at 259 and 260 fix
// the upper limit on both sides.
TEST_CASE("PcPathAcceptable takes present paths of 1 to 259 characters") {
    CHECK_FALSE(termlink::PcPathAcceptable(nullptr));
    CHECK_FALSE(termlink::PcPathAcceptable(""));
    CHECK(termlink::PcPathAcceptable("a"));
    CHECK(termlink::PcPathAcceptable(std::string(259, 'p').c_str()));
    CHECK_FALSE(termlink::PcPathAcceptable(std::string(260, 'p').c_str()));
}

TEST_CASE("MakeFolderOfFile makes the missing folders of a file's folder, not the file") {
    TemporaryFolder scratch("termlink-path");
    // CreateFolderPath given this same path would make "data.txt" a folder, so only the part up to
    // the last separator may be created.
    termlink::MakeFolderOfFile(scratch.Path("new/sub/data.txt").c_str());
    CHECK(fs::is_directory(scratch.Path("new/sub")));
    CHECK_FALSE(fs::exists(scratch.Path("new/sub/data.txt")));
    // A bare file name has no folder part: nothing is made.
    termlink::MakeFolderOfFile("termlink-no-such-folder-test");
    // The name is relative, so this looks in the working folder, where a folder made by mistake
    // would appear.
    CHECK_FALSE(fs::exists("termlink-no-such-folder-test"));
}
