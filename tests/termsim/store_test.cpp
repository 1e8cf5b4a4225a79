// The simulated terminal's file store, recycle bin and other holdings, without a link.
#include <doctest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "file_store.h"
#include "peer_system.h"
#include "terminal_model.h"

namespace termsim = termlink::termsim;

using termsim::Bytes;
using termsim::DateTime;
using termsim::FileStore;
using termsim::RestoreOutcome;

namespace {

// Year, month, day, hour, minute and second. The model test at the end also expects a default
// terminal's clock to read exactly this value, so changing it here breaks that test.
const DateTime kDate{24, 6, 1, 8, 0, 0};

// Copies the characters without a closing zero, so Content("three") is 5 bytes, which the
// UsedBytes check below counts on.
Bytes Content(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Joins name and number as "a.txt#1", so one comparison checks names, numbers and order together.
std::vector<std::string> Names(const std::vector<termsim::StoredFile>& files) {
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.name + "#" + std::to_string(file.number));
    return names;
}

}  // namespace

TEST_CASE("store: names the terminal accepts") {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"a.txt", true},
        {"1234567890123456789012345678901", true},    // 31 characters
        {"12345678901234567890123456789012", false},  // 32
        {"", false},
        {"dir/a.txt", false},
        {"dir\\a.txt", false},
        {"A.TXT", false},  // stored names are lower case; Normalize lowers them first
        {"bad\x01name", false},
        {"..", false},
    };
    for (const auto& entry : cases) {
        // Every case fails on the same source line; the captured name tells which one it was.
        CAPTURE(entry.name);
        CHECK(FileStore::ValidName(entry.name) == entry.valid);
    }
    CHECK(FileStore::Normalize("Meter.DBF") == "meter.dbf");
}

TEST_CASE("store: numbers rise, a replaced file keeps its number, the bin keeps numbers") {
    FileStore store;
    // Numbers are given at the first Put of a name: a.txt gets 1 and b.txt 2. The third Put
    // replaces the content of a.txt under number 1 and uses up no new number.
    REQUIRE(store.Put("a.txt", Content("one"), kDate) != nullptr);
    REQUIRE(store.Put("b.txt", Content("two"), kDate) != nullptr);
    REQUIRE(store.Put("a.txt", Content("three"), kDate) != nullptr);
    CHECK(Names(store.Normal()) == std::vector<std::string>{"a.txt#1", "b.txt#2"});
    CHECK(store.FindNormal("a.txt")->content == Content("three"));

    // Deleting moves the file to the bin under its old number. The second call returns false
    // because only normal files count, although the bin still holds an a.txt.
    CHECK(store.Delete("a.txt"));
    CHECK_FALSE(store.Delete("a.txt"));
    CHECK(Names(store.Normal()) == std::vector<std::string>{"b.txt#2"});
    CHECK(Names(store.Deleted()) == std::vector<std::string>{"a.txt#1"});

    // A new file of a deleted file's name gets a new number; both stay apart.
    REQUIRE(store.Put("a.txt", Content("four"), kDate) != nullptr);
    CHECK(store.FindNormal("a.txt")->number == 3);
    // The bin is addressed by number, not by name, since it can hold a name that is in use again.
    // A refused restore leaves both files where they were.
    CHECK(store.Restore(1) == RestoreOutcome::NameTaken);  // the normal a.txt is kept
    CHECK(store.FindNormal("a.txt")->content == Content("four"));
    CHECK(store.Restore(99) == RestoreOutcome::NotInBin);

    // Purge drops the normal a.txt without putting it in the bin. That frees the name, so number 1
    // can come back, and the bin is empty afterwards.
    CHECK(store.Purge("a.txt"));
    CHECK(store.Restore(1) == RestoreOutcome::Restored);
    CHECK(store.FindNormal("a.txt")->content == Content("three"));
    CHECK(store.Deleted().empty());

    CHECK(store.Delete("b.txt"));
    CHECK(store.RemoveFromBin(2));
    CHECK_FALSE(store.RemoveFromBin(2));
    // Only "three" is left, 5 bytes; b.txt has gone from the normal files and from the bin.
    CHECK(store.UsedBytes() == 5);
}

TEST_CASE("store: the 64-byte entry of a file") {
    FileStore store;
    // The size 0x012345 has three different non-zero bytes, so a swapped or cut-off size field
    // cannot pass the checks below.
    const termsim::StoredFile* file =
        store.Put("meter.dbf", Bytes(0x012345, 7), DateTime{24, 12, 31, 23, 59, 58});
    REQUIRE(file != nullptr);
    const auto entry = FileStore::Entry(*file);
    // Reads the name from offset 6 up to the first zero byte, so this also needs the name to be
    // zero-terminated in the entry.
    CHECK(std::string(reinterpret_cast<const char*>(entry.data() + 6)) == "meter.dbf");
    CHECK(entry[42] == 1);  // number 1, little-endian
    CHECK(entry[43] == 0);
    CHECK(entry[48] == 0x45);  // size 0x012345
    CHECK(entry[49] == 0x23);
    CHECK(entry[50] == 0x01);
    CHECK(entry[51] == 0x00);
    // The six date bytes fill offsets 58 to 63, the end of the entry.
    CHECK(Bytes(entry.begin() + 58, entry.end()) == Bytes{24, 12, 31, 23, 59, 58});
    CHECK(Bytes(entry.begin(), entry.begin() + 6) == Bytes(6, 0));
}

TEST_CASE("store: a folder seeds the files and keeps later changes, the bin in .recycle") {
    namespace fs = std::filesystem;
    const std::string folder = termlink::testing::MakeTemporaryFolder("termsim-store-");
    REQUIRE_FALSE(folder.empty());
    // Each temporary stream closes at the end of its statement, so the content is on disk before
    // the store reads it. b.txt is made first, so its number 2 shows that names decide the order,
    // not creation.
    std::ofstream(folder + "/b.txt") << "bee";
    std::ofstream(folder + "/a.txt") << "ay";
    std::ofstream(folder + "/Upper.TXT") << "not a terminal name";
    {
        // This store is gone before the second one attaches, so only the folder can carry the
        // state across.
        FileStore store;
        REQUIRE(store.AttachFolder(folder, kDate).empty());
        CHECK(Names(store.Normal()) ==
              std::vector<std::string>{"a.txt#1", "b.txt#2"});  // sorted by name
        CHECK(store.Delete("a.txt"));
        // The bin's file name holds the number in five digits, which lets the next store give
        // a.txt its number 1 again.
        CHECK(fs::exists(folder + "/.recycle/00001-a.txt"));
        CHECK_FALSE(fs::exists(folder + "/a.txt"));
        REQUIRE(store.Put("c.txt", Content("sea"), kDate) != nullptr);
        CHECK(fs::exists(folder + "/c.txt"));
    }
    {
        FileStore again;
        REQUIRE(again.AttachFolder(folder, kDate).empty());
        // The bin keeps its numbers; the normal files are numbered after them.
        CHECK(Names(again.Normal()) == std::vector<std::string>{"b.txt#2", "c.txt#3"});
        REQUIRE(Names(again.Deleted()) == std::vector<std::string>{"a.txt#1"});
        CHECK(again.Deleted()[0].content == Content("ay"));
        CHECK(again.Restore(1) == RestoreOutcome::Restored);
        CHECK(fs::exists(folder + "/a.txt"));
    }
    fs::remove_all(folder);
}

TEST_CASE("model: defaults of the items, the clock, memory and records") {
    termsim::TerminalModel model;
    CHECK(model.Now() == kDate);
    CHECK(model.Item(termsim::ItemSet::System, 1) == termsim::U32Item(16 * 1024 * 1024));
    CHECK(model.Item(termsim::ItemSet::System, 3) == termsim::U32Item(0));
    REQUIRE(model.PutFile("a.txt", Bytes(1000, 1)).has_value());
    // Item 3 was 0 before the file was put; the 1000 bytes of content alone make up the new value.
    CHECK(model.Item(termsim::ItemSet::System, 3) == termsim::U32Item(1000));  // follows the files
    CHECK(model.Item(termsim::ItemSet::System, 6) == Content("12345678"));
    // With 2 as the second argument, item 6 reads 2 higher: 12345678 becomes 12345680.
    CHECK(termsim::TerminalModel(termsim::ClockSetting{}, 2).Item(termsim::ItemSet::System, 6) ==
          Content("12345680"));
    CHECK_FALSE(model.Item(termsim::ItemSet::Machine, 200).has_value());

    model.SetClock(DateTime{30, 1, 2, 3, 4, 5});
    CHECK(model.Now() == DateTime{30, 1, 2, 3, 4, 5});

    // Reads offsets 0xFFE to 0x1001. The write covers the middle two, 0xFFF and 0x1000, so the
    // outer bytes must keep their earlier values.
    const Bytes before = model.ReadMemory(2, 0x1000 - 2, 4);
    model.WriteMemory(2, 0x1000 - 1, Bytes{0xAA, 0xBB});  // across a page edge
    const Bytes after = model.ReadMemory(2, 0x1000 - 2, 4);
    CHECK(after == Bytes{before[0], 0xAA, 0xBB, before[3]});

    // An unwritten record reads as its number in five digits after "record ", 12 characters,
    // filled with zeros to the 16 bytes asked for.
    CHECK(model.ReadRecord(7, 16) ==
          Bytes{'r', 'e', 'c', 'o', 'r', 'd', ' ', '0', '0', '0', '0', '7', 0, 0, 0, 0});
    model.WriteRecord(7, Bytes(16, 0x55));
    CHECK(model.ReadRecord(7, 8) == Bytes(8, 0x55));
}
