// Result messages and the device-name hash: pure functions of their input.
#include <doctest.h>

#include <climits>
#include <cstring>
#include <string>

#include "termlink.h"

namespace {

// GBK bytes of the messages.
struct MessageCase {
    int code;
    const char* text;
    // The flag expected through tlGetErrMsg's third argument. In this table it is 1 for 0, -100,
    // -101 and -104, and 0 for every other code, the unknown ones included.
    int linkOk;
    // The expected return value depends on the code asked about: 0 for code 0 and -100 for every
    // other row, even though the text was written.
    int result;
};

// A hex escape swallows every hex digit after it, so in the unknown-code rows the ',' and ':' also
// end the escapes before them. Without the ':' the digit in "\xEB:5" would be read as part of the
// escape.
const MessageCase kMessages[] = {
    {0, "\xB2\xD9\xD7\xF7\xB3\xC9\xB9\xA6", 1, 0},
    {-103, "\xCD\xA8\xD1\xB6\xD0\xAD\xD2\xE9\xB4\xED\xCE\xF3", 0, -100},
    {-100, "\xCE\xDE\xD0\xA7\xB5\xC4\xB2\xCE\xCA\xFD", 1, -100},
    {-102, "\xCD\xA8\xD1\xB6\xB3\xAC\xCA\xB1", 0, -100},
    {-101, "\xCE\xC4\xBC\xFE\xB8\xF1\xCA\xBD\xB4\xED\xCE\xF3", 1, -100},
    {-105, "\xCD\xA8\xD1\xB6\xB6\xCB\xBF\xDA\xB3\xF5\xCA\xBC\xBB\xAF\xB4\xED\xCE\xF3", 0, -100},
    {-104, "\xCE\xC4\xBC\xFE\xB4\xF2\xBF\xAA\xB4\xED\xCE\xF3", 1, -100},
    {-106, "\xB6\xCB\xBF\xDA\xD2\xD1\xB1\xBB\xCA\xB9\xD3\xC3", 0, -100},
    {-107, "\xC9\xE8\xB1\xB8\xB2\xBB\xB4\xE6\xD4\xDA", 0, -100},
    {-108, "\xC9\xE8\xB1\xB8\xD0\xB4\xCA\xA7\xB0\xDC", 0, -100},
    {-109, "\xC9\xE8\xB1\xB8\xB6\xC1\xCA\xA7\xB0\xDC", 0, -100},
    // Unknown codes: "未知错误,代码:%d".
    {5, "\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3,\xB4\xFA\xC2\xEB:5", 0, -100},
    {-120, "\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3,\xB4\xFA\xC2\xEB:-120", 0, -100},
    {INT_MIN, "\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3,\xB4\xFA\xC2\xEB:-2147483648", 0, -100},
};

}  // namespace

TEST_CASE("tlGetErrMsg gives each code's GBK text, linkOk flag and result") {
    for (const auto& c : kMessages) {
        CAPTURE(c.code);
        char message[64];
        // The buffer is larger than the call may fill and holds a known byte, so a write past the
        // limit shows up as a changed 0x5A.
        std::memset(message, 0x5A, sizeof message);
        // -1 is neither flag value, so an output left unwritten fails the check below.
        std::int32_t linkOk = -1;
        CHECK(tlGetErrMsg(c.code, message, &linkOk) == c.result);
        CHECK(std::string(message) == c.text);
        CHECK(linkOk == c.linkOk);
        // Nothing beyond the documented 26 bytes is touched.
        CHECK(std::strlen(message) < 26);
        for (std::size_t i = 26; i < sizeof message; ++i)
            CHECK(message[i] == 0x5A);
    }
}

// Each pointer is optional and the return value still follows the code. 12345 stands for the
// unknown codes.
TEST_CASE("tlGetErrMsg with both outputs null only returns the result") {
    CHECK(tlGetErrMsg(0, nullptr, nullptr) == 0);
    CHECK(tlGetErrMsg(-107, nullptr, nullptr) == -100);
    CHECK(tlGetErrMsg(12345, nullptr, nullptr) == -100);
}

// INT_MIN gives the longest decimal number an int can have. The fixed part takes 14 bytes (six
// double-byte characters, ',' and ':') and "-2147483648" takes 11, which makes 25 and leaves the
// last byte for the NUL.
TEST_CASE("the longest message, INT_MIN's, fills exactly 26 bytes") {
    char message[26];
    tlGetErrMsg(INT_MIN, message, nullptr);
    CHECK(std::strlen(message) == 25);
}

// Each byte counts as its upper-case value less 48, times its position from 0. For "abc" that is 0
// x 17 + 1 x 18 + 2 x 19 = 56. A sum of 0 becomes 1, because selector 0 already means the first
// terminal when a link is opened.
TEST_CASE("tlHashDeviceName") {
    struct HashCase {
        const char* name;
        int selector;
    };
    const HashCase cases[] = {
        {"abc", 56},  // 1 x 18 + 2 x 19
        {"ABC", 56},  // letter case does not matter
        {"x", 1},     // the first byte has weight 0
        {"", 1},      // empty name
        {"00", 1},    // a sum of 0
        {"a--", -9},  // 1 x -3 + 2 x -3
        {"\\\\?\\usb#vid_1234&pid_5678#1#{88f49320-16ef-11d2-ad51-006097b514dd}", 0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        // A 0 in the table is no expected hash: it marks the row for which only a non-zero result
        // is required.
        if (c.selector != 0) CHECK(tlHashDeviceName(c.name) == c.selector);
        CHECK(tlHashDeviceName(c.name) != 0);
    }
    // Bytes above 0x7F count as negative values.
    CHECK(tlHashDeviceName("a\xB0") == 1 * (static_cast<signed char>('\xB0') - 48));
}

// Unlike tlGetErrMsg, the return value tells whether the code is known: error codes give 0 and
// only unknown ones give -100. Code -120 is known here, while tlGetErrMsg treats it as unknown.
TEST_CASE("tlGetErrText gives each code's English name and sentence") {
    struct TextCase {
        int code;
        const char* name;
        const char* sentenceStart;
        int result;
    };
    const TextCase cases[] = {
        {0, "Ok", "The operation completed.", 0},
        {-100, "InvalidParameter", "The request was refused", 0},
        {-101, "FileFormatError", "A PC file does not have the layout", 0},
        {-102, "Timeout", "The terminal did not answer in time.", 0},
        {-103, "ProtocolError", "The terminal did not answer as the protocol expects", 0},
        {-104, "FileOpenError", "A PC file cannot be opened or created.", 0},
        {-105, "PortInitError", "The serial port refused its settings.", 0},
        {-106, "PortInUse", "The terminal's USB pipes cannot be opened", 0},
        {-107, "NoDevice", "No terminal:", 0},
        {-108, "WriteFailed", "The system refused to start a write", 0},
        {-109, "ReadFailed", "The system refused to start a read", 0},
        {-120, "LegacyUnavailable", "The older library, or its entry,", 0},
        {5, "Unknown", "Result code 5 is not one the library returns.", -100},
        {INT_MIN, "Unknown", "Result code -2147483648 is not one the library returns.", -100},
    };
    for (const auto& c : cases) {
        CAPTURE(c.code);
        // Eight bytes more than the size passed to the call act as a guard area that must keep its
        // fill.
        char name[TL_ERROR_NAME_BYTES + 8];
        char sentence[TL_ERROR_SENTENCE_BYTES + 8];
        std::memset(name, 0x5A, sizeof name);
        std::memset(sentence, 0x5A, sizeof sentence);
        CHECK(tlGetErrText(c.code, name, TL_ERROR_NAME_BYTES, sentence, TL_ERROR_SENTENCE_BYTES) ==
              c.result);
        CHECK(std::string(name) == c.name);
        // rfind with position 0 can match only at the start, so this is a prefix test and the rest
        // of the sentence is free to change.
        CHECK(std::string(sentence).rfind(c.sentenceStart, 0) == 0);
        // A closing full stop also shows that the sentence fitted its buffer and was not cut.
        CHECK(std::string(sentence).back() == '.');
        // Nothing beyond the sizes given is touched.
        for (std::size_t i = TL_ERROR_NAME_BYTES; i < sizeof name; ++i)
            CHECK(name[i] == 0x5A);
        for (std::size_t i = TL_ERROR_SENTENCE_BYTES; i < sizeof sentence; ++i)
            CHECK(sentence[i] == 0x5A);
        for (const char* text :
             {static_cast<const char*>(name), static_cast<const char*>(sentence)}) {
            for (; *text != '\0'; ++text)
                CHECK((*text >= 0x20 && *text < 0x7F));  // plain ASCII
        }
    }
}

// The size counts the NUL: 4 bytes hold "NoD" and 6 hold "No te". A cut text is no error, so the
// result stays 0.
TEST_CASE("tlGetErrText cuts each text to its buffer and skips what it is not given") {
    char name[4];
    char sentence[10];
    std::memset(sentence, 0x5A, sizeof sentence);
    CHECK(tlGetErrText(-107, name, sizeof name, sentence, 6) == 0);
    CHECK(std::string(name) == "NoD");
    CHECK(std::string(sentence) == "No te");
    // With a size of 6 the call may write indices 0 to 5, so index 6 is the first that must keep
    // its fill.
    CHECK(sentence[6] == 0x5A);

    // A size of 1 holds the NUL only; sizes of 0 or less, and null buffers, are not written.
    name[0] = 'x';
    sentence[0] = 'y';
    CHECK(tlGetErrText(-107, name, 1, sentence, 0) == 0);
    CHECK(name[0] == '\0');
    CHECK(sentence[0] == 'y');
    CHECK(tlGetErrText(-107, name, -5, nullptr, 100) == 0);
    CHECK(name[0] == '\0');
    // With nothing to write, the result still tells a known code from an unknown one.
    CHECK(tlGetErrText(12345, nullptr, 0, nullptr, 0) == -100);
}
