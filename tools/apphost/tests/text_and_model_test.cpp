// GBK texts, edit field display and the ELF symbol reader's refusals.
#include <doctest.h>

#include <cstdio>
#include <fstream>

#include "elf_symbols.h"
#include "gbk_text.h"
#include "window_model.h"

namespace termlink::apphost {
namespace {

// Checks three helpers apart from a running image: decoding GBK bytes, formatting the number shown
// in an edit field, and refusing unsuitable ELF files. The first two are tables of input and exact
// result. The last writes a small bad file, reads it back and looks at the error text.
TEST_CASE("GBK texts decode to the characters they encode") {
    struct Case {
        std::string gbk;
        std::u32string decoded;
    };
    // Two bytes above 0x7F make one character, as B7 D6 gives U+5206. A byte that cannot be
    // decoded becomes U+FFFD and decoding goes on, so FF followed by B keeps the B.
    const Case cases[] = {
        {"DIALOG_All - Sample", U"DIALOG_All - Sample"},
        {"20\xB7\xD6", U"20\u5206"},
        {"100\xD4\xAA", U"100\u5143"},
        {"\xCA\xB1\xBC\xE4", U"\u65F6\u95F4"},
        {"\xBD\xF0\xC7\xAE\xB3\xC9\xB1\xBE", U"\u91D1\u94B1\u6210\u672C"},
        {"A\xB7", U"A\uFFFD"},  // lead byte without its trail byte
        {"\xFF"
         "B",
         U"\uFFFDB"},  // not a lead byte
    };
    for (const Case& testCase : cases) {
        CAPTURE(GbkToUtf8(testCase.gbk));
        CHECK(DecodeGbk(testCase.gbk) == testCase.decoded);
    }
    CHECK(GbkToUtf8("20\xB7\xD6") == "20\xE5\x88\x86");
}

TEST_CASE("edit fields show numbers with as many digits as their mode and bounds give") {
    struct Case {
        EditMode mode;
        std::uint32_t value;
        std::uint32_t maximum;
        std::int32_t maxLength;
        std::string shown;
    };
    // Leading zeros fill the field to the width of the maximum: 0xFFFFFF has six hex digits, so
    // 0x1234 shows as 001234 even with maxLength 0, and 0xFFFF gives sixteen binary digits.
    const Case cases[] = {
        {EditMode::Hexadecimal, 0x1234, 0xFFFFFF, 6, "001234"},
        {EditMode::Hexadecimal, 0x1234, 0xFFFFFF, 0, "001234"},
        {EditMode::Hexadecimal, 0xABCDEF01, 0xFFFFFFFF, 0, "ABCDEF01"},
        {EditMode::Binary, 0x1234, 0xFFFF, 0, "0001001000110100"},
        {EditMode::Binary, 1, 1, 0, "1"},
        {EditMode::Binary, 0x80000000, 0xFFFFFFFF, 0, "10000000000000000000000000000000"},
    };
    for (const Case& testCase : cases) {
        Widget edit;
        edit.kind = WidgetKind::Edit;
        edit.editMode = testCase.mode;
        edit.value = testCase.value;
        edit.maximum = testCase.maximum;
        edit.maxLength = testCase.maxLength;
        CHECK(EditDisplayText(edit) == testCase.shown);
    }
}

TEST_CASE("the ELF symbol reader refuses files that are not 32-bit little-endian ELF") {
    const std::string path = "apphost_not_elf.tmp";
    {
        // The magic is right, but the class and data bytes after it are both 2, which in ELF mean
        // 64-bit and big-endian. The literal is split because \x7F would otherwise take the E and
        // F as further hex digits.
        std::ofstream file(path, std::ios::binary);
        file << "\x7F"
                "ELF"
             << std::string(60, '\x02');
    }
    auto symbols = ReadElfSymbols(path);
    // Removed before the checks, so a failing REQUIRE leaves no file behind.
    std::remove(path.c_str());
    REQUIRE_FALSE(symbols.HasValue());
    CHECK(symbols.ErrorMessage().find("not a 32-bit little-endian ELF") != std::string::npos);
    CHECK(ReadElfSymbols("/nonexistent.elf").ErrorMessage().find("cannot open") !=
          std::string::npos);
}

}  // namespace
}  // namespace termlink::apphost
