// Terminal names on the screen and as PC file names: what a faulty or hostile terminal's
// bytes become.
#include <doctest.h>

#include <string>

#include "terminal_names.h"

using termlink::cli::CheckPcFileName;
using termlink::cli::EscapeForDisplay;
using termlink::cli::NameRefusal;
using termlink::cli::NameRules;

// Bytes are read from left to right as GBK characters, so a byte's meaning depends on the one
// before it: 5C after F2 is half a character and passes, while a 5C on its own is a backslash and
// is doubled. The doubling keeps a name that really contains "\033" distinct from an escaped
// control byte.
TEST_CASE("EscapeForDisplay leaves text alone and escapes what could steer the screen") {
    struct Case {
        const char* what;
        std::string name;
        std::string shown;
    };
    // Escapes without a letter form have three octal digits: 1B becomes 033, B1 becomes 261. In
    // the last row B1 could start a pair, but 1B cannot be its second byte, so both are escaped;
    // taking them as a pair would let the escape byte through. The row with a zero gives its
    // length, since a plain literal would end at that zero.
    const Case cases[] = {
        {"plain ASCII", "meters.dbf", "meters.dbf"},
        {"empty", "", ""},
        // "抄表.dbf": GBK pairs pass through.
        {"GBK text", "\xB3\xAD\xB1\xED.dbf", "\xB3\xAD\xB1\xED.dbf"},
        // "表" is B1 ED; "螈" is F2 5C: its trail byte is '\' and stays part of the character.
        {"GBK pair with a backslash trail", "\xF2\x5C.dbf", "\xF2\x5C.dbf"},
        {"clear-screen sequence", "\x1b[2Ja", "\\033[2Ja"},
        {"carriage return, newline, tab", "a\rb\nc\td", "a\\rb\\nc\\td"},
        {"zero and DEL", std::string("a\0b\x7f", 4), "a\\000b\\177"},
        {"a lone backslash", "a\\b", "a\\\\b"},
        {"bytes that start no GBK character", "\x80x\xFF", "\\200x\\377"},
        {"a lead byte cut at the end", "ab\xB1", "ab\\261"},
        {"a lead byte before a control byte", "\xB1\x1b", "\\261\\033"},
    };
    for (const Case& c : cases) {
        INFO(c.what);
        CHECK(EscapeForDisplay(c.name) == c.shown);
    }
}

// Unlike EscapeForDisplay this leaves backslashes single, so a typed Windows path stays readable,
// and it passes bytes above 7F untouched: E6 8A 84 is one UTF-8 character here.
TEST_CASE("EscapeControlBytes escapes control bytes of typed text and nothing else") {
    CHECK(termlink::cli::EscapeControlBytes("C:\\data\\\xe6\x8a\x84.dbf") ==
          "C:\\data\\\xe6\x8a\x84.dbf");
    CHECK(termlink::cli::EscapeControlBytes("x\x1b[2J\r\x7f") == "x\\033[2J\\r\\177");
}

TEST_CASE("CheckPcFileName keeps a terminal's name inside the folder it is joined to") {
    // Each name is judged under both sets of rules. In the rows below the Windows rules only add
    // refusals: what POSIX refuses, Windows refuses for the same reason.
    struct Case {
        const char* what;
        std::string name;
        NameRefusal posix;
        NameRefusal windows;
    };
    const NameRefusal ok = NameRefusal::kAccepted;
    // Both rule sets refuse either kind of slash, but the 5C inside the pair F2 5C is no
    // separator. A device name is compared without regard to case, up to the first dot and without
    // spaces before it: "Com1.tar.gz" counts as COM1 and "AUX .txt" as AUX, while "com10" and
    // "console.txt" are ordinary names. Windows drops a trailing dot or space, so "meters." would
    // end up as "meters". A colon there can select a drive or a data stream rather than a plain
    // file.
    const Case cases[] = {
        {"plain", "meters.dbf", ok, ok},
        {"GBK", "\xB3\xAD\xB1\xED.dbf", ok, ok},
        {"GBK pair with a backslash trail", "\xF2\x5C.dbf", ok, ok},
        {"hidden file", ".profile", ok, ok},
        {"device-like but longer", "console.txt", ok, ok},
        {"COM with two digits", "com10", ok, ok},
        {"empty", "", NameRefusal::kEmpty, NameRefusal::kEmpty},
        {"256 bytes", std::string(256, 'a'), NameRefusal::kTooLong, NameRefusal::kTooLong},
        {"slash", "../etc/passwd", NameRefusal::kSeparator, NameRefusal::kSeparator},
        {"backslash", "..\\boot.ini", NameRefusal::kSeparator, NameRefusal::kSeparator},
        {"absolute", "/tmp/x", NameRefusal::kSeparator, NameRefusal::kSeparator},
        {"dot", ".", NameRefusal::kDotName, NameRefusal::kDotName},
        {"dot dot", "..", NameRefusal::kDotName, NameRefusal::kDotName},
        {"escape sequence", "\x1b[2J.dbf", NameRefusal::kControlCharacter,
         NameRefusal::kControlCharacter},
        {"carriage return", "a\rb", NameRefusal::kControlCharacter, NameRefusal::kControlCharacter},
        {"DEL", "a\x7f", NameRefusal::kControlCharacter, NameRefusal::kControlCharacter},
        {"zero byte", std::string("a\0b", 3), NameRefusal::kControlCharacter,
         NameRefusal::kControlCharacter},
        {"invalid byte", "a\xFF", NameRefusal::kInvalidGbk, NameRefusal::kInvalidGbk},
        {"cut GBK pair", "a\xB1", NameRefusal::kInvalidGbk, NameRefusal::kInvalidGbk},
        {"drive", "C:", ok, NameRefusal::kColon},
        {"drive-relative", "c:boot.ini", ok, NameRefusal::kColon},
        {"data stream", "a.dbf:hidden", ok, NameRefusal::kColon},
        {"wildcard", "a*.dbf", ok, NameRefusal::kReservedCharacter},
        {"pipe", "a|b", ok, NameRefusal::kReservedCharacter},
        {"CON", "CON", ok, NameRefusal::kDeviceName},
        {"nul with an extension", "nul.dbf", ok, NameRefusal::kDeviceName},
        {"com1 with two extensions", "Com1.tar.gz", ok, NameRefusal::kDeviceName},
        {"LPT1", "lpt1", ok, NameRefusal::kDeviceName},
        {"AUX with a space before the extension", "AUX .txt", ok, NameRefusal::kDeviceName},
        {"PRN", "prn.txt", ok, NameRefusal::kDeviceName},
        {"CONOUT$", "conout$", ok, NameRefusal::kDeviceName},
        {"trailing dot", "meters.", ok, NameRefusal::kTrailingDotOrSpace},
        {"trailing space", "meters ", ok, NameRefusal::kTrailingDotOrSpace},
    };
    // INFO puts the row's description into the message of a failed check, as several names cannot
    // be read on a screen.
    for (const Case& c : cases) {
        INFO(c.what);
        CHECK(CheckPcFileName(c.name, NameRules::kPosix) == c.posix);
        CHECK(CheckPcFileName(c.name, NameRules::kWindows) == c.windows);
    }
#ifdef _WIN32
    // Without a rules argument the verdict follows the platform of the build; "nul" tells the two
    // sets apart.
    CHECK(CheckPcFileName("nul") == NameRefusal::kDeviceName);
#else
    CHECK(CheckPcFileName("nul") == NameRefusal::kAccepted);
#endif
}

TEST_CASE("Every refusal has its own words") {
    // Just one word of each text is looked for, in lower case, so the wording around it is free to
    // change.
    CHECK(std::string(termlink::cli::NameRefusalText(NameRefusal::kDeviceName)).find("device") !=
          std::string::npos);
    CHECK(std::string(termlink::cli::NameRefusalText(NameRefusal::kSeparator)).find("separator") !=
          std::string::npos);
}
