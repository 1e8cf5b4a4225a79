// Terminal file entries into FileInfoRecords, and the two name-field rules.
#include <doctest.h>

#include <cstring>
#include <string>

#include "peer_bytes.h"
#include "protocol/file_entry.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// A 64-byte wire entry: the name field is written as given (up to 36 bytes), with
// recognisable bytes in every field the record does not take.
Bytes WireEntry(const Bytes& nameField, std::uint16_t number, std::uint32_t size) {
    // The fields add up to 6 + 36 + 2 + 4 + 4 + 6 + 6 = 64 bytes, which puts the name at offset 6,
    // the number at 42, the size at 48, aux at 52 and the date at 58. The 0xA1 and 0xA2 fillers
    // would show in a record field read from a wrong offset. A name field over 36 bytes would make
    // the unsigned subtraction wrap.
    Bytes entry = Join({Repeat(0xA1, 6),
                        nameField,
                        Repeat(0, 36 - nameField.size()),
                        U16(number),
                        Repeat(0xA2, 4),
                        U32(size),
                        {1, 2, 3, 4, 5, 6},
                        {24, 12, 31, 23, 59, 58}});
    REQUIRE(entry.size() == 64);
    return entry;
}

FileInfoRecord Convert(const Bytes& wire) {
    TerminalFileEntry entry;
    std::memcpy(&entry, wire.data(), sizeof entry);
    FileInfoRecord record;
    // A byte that FillFileInfoRecord fails to write then reads as 0xEE and not by chance as the
    // zero a test expects.
    std::memset(&record, 0xEE, sizeof record);
    FillFileInfoRecord(entry, record);
    return record;
}

// Takes the whole array and does not stop at the first zero, so the bytes behind the end of the
// name are compared too.
Bytes NameOf(const FileInfoRecord& record) {
    return Bytes(record.name, record.name + sizeof record.name);
}

}  // namespace

TEST_CASE("FillFileInfoRecord takes size, number, name, aux and date from the entry") {
    // The four bytes of the size all differ, so a wrong byte order cannot pass. The number has its
    // top bit set: sign extension would turn 0xBEEF into 0xFFFFBEEF.
    const FileInfoRecord record = Convert(WireEntry(Raw("meter.dbf"), 0xBEEF, 0x01020304));
    CHECK(record.size == 0x01020304u);
    CHECK(record.number == 0xBEEFu);  // zero-extended
    CHECK(NameOf(record) == Text("meter.dbf", 32));
    CHECK(Bytes(record.aux, record.aux + 6) == Bytes{1, 2, 3, 4, 5, 6});
    CHECK(Bytes(record.dateTime, record.dateTime + 6) == Bytes{24, 12, 31, 23, 59, 58});
}

TEST_CASE("a record's name is always zero-terminated and zero after its end") {
    struct Case {
        const char* what;
        Bytes nameField;  // as the terminal sends it, up to 36 bytes
        Bytes expected;   // the record's 32 name bytes
    };
    const std::string name31(31, 'n');
    // 31 characters are the most that leave room for a zero in the record's 32 bytes. A
    // 35-character name still has one zero in its wire field, but 36 characters fill the field,
    // and code that looked for a zero would run on into the number behind it.
    const Case cases[] = {
        {"31 characters: all of them and one zero", Raw(name31), Text(name31, 32)},
        {"shorter name with leftovers after its zero", Join({Raw("a.txt"), {0}, Raw("garbage")}),
         Text("a.txt", 32)},
        {"35 characters: cut to 31", Raw(std::string(35, 'x')), Text(std::string(31, 'x'), 32)},
        {"36 characters and no zero at all", Raw(std::string(36, 'y')),
         Text(std::string(31, 'y'), 32)},
        {"empty name", Bytes{}, Repeat(0, 32)},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        CHECK(Hex(NameOf(Convert(WireEntry(c.nameField, 1, 2)))) == Hex(c.expected));
    }
}

TEST_CASE("name fields: download cuts to N - 1 and a zero, the others fill N without a zero") {
    struct Case {
        const char* name;
        std::uint32_t fieldLength;
        Bytes terminated;  // download header
        Bytes filled;      // upload, file information, delete
    };
    // At length 9 the two rules part most clearly: the terminated field holds 8 characters and a
    // zero, the filled one all 9 characters. From length 10 on both are the name padded with
    // zeros, and an empty name gives zeros under both rules.
    const Case cases[] = {
        {"param.txt", 8, Join({Raw("param.t"), {0}}), Raw("param.tx")},
        {"param.txt", 9, Join({Raw("param.tx"), {0}}), Raw("param.txt")},
        {"param.txt", 10, Text("param.txt", 10), Text("param.txt", 10)},
        {"param.txt", 16, Text("param.txt", 16), Text("param.txt", 16)},
        {"log.txt", 1, Bytes{0}, Raw("l")},
        {"", 4, Bytes{0, 0, 0, 0}, Bytes{0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        CAPTURE(c.fieldLength);
        // One byte of guard after the field shows that nothing is written beyond it.
        Bytes terminated(c.fieldLength + 1, 0xCC);
        BuildTerminatedNameField(c.name, c.fieldLength, terminated.data());
        CHECK(Hex(terminated) == Hex(Join({c.terminated, {0xCC}})));
        Bytes filled(c.fieldLength + 1, 0xCC);
        BuildFilledNameField(c.name, c.fieldLength, filled.data());
        CHECK(Hex(filled) == Hex(Join({c.filled, {0xCC}})));
    }
}

TEST_CASE(
    "terminal names are reduced to the lowered last component; too long or absent ones refused") {
#if defined(_WIN32)
    const char* const path = "D:\\Work\\PARAM.TXT";
    const char* const logPath = "C:\\Out\\LOG.TXT";
#else
    const char* const path = "/d/Work/PARAM.TXT";
    const char* const logPath = "/c/Out/LOG.TXT";
#endif
    char name[kPathBufferBytes];
    REQUIRE(ReduceTerminalName(path, name) == Ok);
    CHECK(std::string(name) == "param.txt");
    // The buffer still holds "param.txt" from the call before. Without its own terminating zero
    // the shorter result would read as "log.txtxt".
    REQUIRE(ReduceTerminalName(logPath, name) == Ok);
    CHECK(std::string(name) == "log.txt");
    REQUIRE(ReduceTerminalName("Readme", name) == Ok);
    CHECK(std::string(name) == "readme");

    // 259 characters are the longest accepted name, 260 bytes with the terminating zero. One
    // character more is refused and not cut.
    const std::string longest(259, 'a');
    CHECK(ReduceTerminalName(longest.c_str(), name) == Ok);
    CHECK(std::string(name) == longest);
    const std::string tooLong(260, 'a');
    CHECK(ReduceTerminalName(tooLong.c_str(), name) == InvalidParameter);
    CHECK(ReduceTerminalName(nullptr, name) == InvalidParameter);
}
