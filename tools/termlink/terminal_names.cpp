/*
 * Decides how names from a terminal may appear on screen and whether they may become PC file
 * names. Both paths walk the text one GBK character at a time through CharacterBytes, so the
 * second byte of a pair is never mistaken for a backslash or another ASCII character. Display
 * rewrites the awkward bytes, while the file name check changes nothing and returns the first
 * reason for refusal it meets. The functions share no state, and the Windows rules can be checked
 * on any platform because the rule set is a parameter.
 */
#include "terminal_names.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace termlink::cli {
namespace {

// File names of the usual PC file systems hold at most 255 bytes.
constexpr std::size_t kLongestPcName = 255;

bool IsGbkLead(std::uint8_t byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsGbkTrail(std::uint8_t byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE);
}
bool IsControl(std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// Bytes of the character at text[at]: 2 for a GBK pair, 1 for an ASCII byte, 0 for a byte
// that starts no character (a lone 0x80 or 0xFF, or a lead byte without its trail byte). The
// trail byte of a pair may be '\' or '|': it belongs to the pair and is no separator.
std::size_t CharacterBytes(std::string_view text, std::size_t at) {
    // The cast matters where char is signed: 0x81 would be negative there and pass the ASCII test
    // below. The caller must keep at below text.size().
    std::uint8_t byte = static_cast<std::uint8_t>(text[at]);
    if (byte < 0x80) {
        return 1;
    }
    if (IsGbkLead(byte) && at + 1 < text.size() &&
        IsGbkTrail(static_cast<std::uint8_t>(text[at + 1]))) {
        return 2;
    }
    return 0;
}

// Always writes three digits, two bits and then three and three, so a digit that follows in the
// name cannot be read as part of the escape. ESC, 0x1B, gives 0, 3, 3 and shows as \033; 0xFF
// gives \377.
void AppendOctal(std::string& text, std::uint8_t byte) {
    text.push_back('\\');
    text.push_back(static_cast<char>('0' + (byte >> 6)));
    text.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
    text.push_back(static_cast<char>('0' + (byte & 7)));
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

// Windows opens its devices under these names in every folder, whatever extension follows
// ("nul.dbf" is the null device) and with spaces before the extension ("CON .txt").
bool IsWindowsDeviceName(std::string_view name) {
    // Only the part before the first dot counts: "CON .txt" gives "CON ", then "CON" once the
    // space is dropped. Without a dot, find returns npos and substr keeps the whole name.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') {
        stem.remove_suffix(1);
    }
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view device : kPlain) {
        if (SameIgnoringCase(stem, device)) {
            return true;
        }
    }
    // Exactly four characters are required, so "COM1" matches while "COM", "COM0" and "COM10" do
    // not.
    if (stem.size() == 4 && (SameIgnoringCase(stem.substr(0, 3), "COM") ||
                             SameIgnoringCase(stem.substr(0, 3), "LPT"))) {
        return stem[3] >= '1' && stem[3] <= '9';
    }
    return false;
}

NameRules Resolved(NameRules rules) {
    if (rules != NameRules::kHost) {
        return rules;
    }
#ifdef _WIN32
    return NameRules::kWindows;
#else
    return NameRules::kPosix;
#endif
}

}  // namespace

std::string EscapeForDisplay(std::string_view gbkName) {
    std::string shown;
    shown.reserve(gbkName.size());
    for (std::size_t at = 0; at < gbkName.size();) {
        std::size_t length = CharacterBytes(gbkName, at);
        std::uint8_t byte = static_cast<std::uint8_t>(gbkName[at]);
        if (length == 2) {
            shown.append(gbkName.substr(at, 2));
        } else if (length == 0 || IsControl(byte)) {
            switch (byte) {
            case '\t': shown += "\\t"; break;
            case '\n': shown += "\\n"; break;
            case '\r': shown += "\\r"; break;
            default: AppendOctal(shown, byte); break;
            }
            // CharacterBytes gives 0 for an invalid byte; without this the loop would never move
            // past it.
            length = 1;
        } else if (byte == '\\') {
            // Doubling keeps the output unambiguous: a backslash followed by n in the name shows
            // as \\n, a real newline as \n.
            shown += "\\\\";
        } else {
            shown.push_back(static_cast<char>(byte));
        }
        at += length;
    }
    return shown;
}

std::string EscapeControlBytes(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    // Goes byte by byte without decoding, since the encoding is not known here; bytes from 0x80 up
    // pass through, so multibyte characters stay whole.
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        if (!IsControl(byte)) {
            shown.push_back(c);
            continue;
        }
        switch (byte) {
        case '\t': shown += "\\t"; break;
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        default: AppendOctal(shown, byte); break;
        }
    }
    return shown;
}

NameRefusal CheckPcFileName(std::string_view gbkName, NameRules rules) {
    bool windows = Resolved(rules) == NameRules::kWindows;
    if (gbkName.empty()) {
        return NameRefusal::kEmpty;
    }
    // The limit counts bytes, not characters: 128 two-byte characters make 256 bytes and are
    // refused.
    if (gbkName.size() > kLongestPcName) {
        return NameRefusal::kTooLong;
    }
    for (std::size_t at = 0; at < gbkName.size();) {
        std::size_t length = CharacterBytes(gbkName, at);
        if (length == 0) {
            return NameRefusal::kInvalidGbk;
        }
        // Pairs skip these tests because a trail byte may equal '\' or '|' without being that
        // character.
        if (length == 1) {
            char c = gbkName[at];
            if (IsControl(static_cast<std::uint8_t>(c))) {
                return NameRefusal::kControlCharacter;
            }
            if (c == '/' || c == '\\') {
                return NameRefusal::kSeparator;
            }
            if (windows && c == ':') {
                return NameRefusal::kColon;
            }
            if (windows && (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*')) {
                return NameRefusal::kReservedCharacter;
            }
        }
        at += length;
    }
    // Only the exact names are refused here; "..a" passes.
    if (gbkName == "." || gbkName == "..") {
        return NameRefusal::kDotName;
    }
    // Looking at the last byte alone is enough, as a GBK trail byte is at least 0x40 and so cannot
    // be a dot or a space. This test runs before the device test, so "NUL." is reported for its
    // dot.
    if (windows && (gbkName.back() == '.' || gbkName.back() == ' ')) {
        return NameRefusal::kTrailingDotOrSpace;
    }
    if (windows && IsWindowsDeviceName(gbkName)) {
        return NameRefusal::kDeviceName;
    }
    return NameRefusal::kAccepted;
}

const char* NameRefusalText(NameRefusal refusal) {
    switch (refusal) {
    case NameRefusal::kAccepted: return "an acceptable file name";
    case NameRefusal::kEmpty: return "the name is empty";
    case NameRefusal::kTooLong: return "the name is longer than 255 bytes";
    case NameRefusal::kInvalidGbk: return "the name holds bytes that are not GBK text";
    case NameRefusal::kControlCharacter: return "the name holds control characters";
    case NameRefusal::kSeparator: return "the name holds a folder separator ('/' or '\\')";
    case NameRefusal::kDotName: return "the name means a folder ('.' or '..')";
    case NameRefusal::kColon: return "the name holds ':' (a drive or a data stream on Windows)";
    case NameRefusal::kReservedCharacter:
        return "the name holds a character Windows refuses (< > \" | ? *)";
    case NameRefusal::kDeviceName: return "the name is a Windows device name (CON, NUL, COM1, ...)";
    case NameRefusal::kTrailingDotOrSpace:
        return "the name ends in a dot or a space, which Windows drops";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new enumerator lacks its text.
    return "the name cannot be a file name";
}

}  // namespace termlink::cli
