// The line protocol between a Windows client under wine and the native process that serves
// its terminals: one text line per request (on the client's output) and one per answer (on
// its input). Output lines without the request mark are the client's own report.
//   request: "@terminal PORT VERB [ARGUMENT...]" or "@terminal ports"
//   answer:  "ok [VALUE...]" or "error TEXT"
// Verbs: put NAME HEX, bin NAME HEX (answers the number), holds NAME HEX (1 or 0),
// record NUMBER SIZE (answers HEX), block BYTES, fault CLAUSE, clear-faults, clear-log,
// began LETTER (1 or 0). Bytes travel as lower-case hex, "-" for none; names and clauses
// hold no spaces.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "peer_bytes.h"

namespace termlink::testing::wire {

inline const std::string kRequestMark = "@terminal ";

inline std::string ToHex(const Bytes& bytes) {
    if (bytes.empty()) return "-";
    static const char kDigits[] = "0123456789abcdef";
    std::string text(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// false for anything but an even run of lower-case hex digits, or "-".
inline bool FromHex(const std::string& text, Bytes* bytes) {
    bytes->clear();
    if (text == "-") return true;
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes->reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

// The words of a line, split at spaces.
inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

}  // namespace termlink::testing::wire
