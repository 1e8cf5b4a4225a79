/*
 * Turns a script string into a flat list of input events. ParseInputScript cuts the text at commas
 * and white space and gives each word to AppendWord, which compares it in lower case and appends
 * either one event or a press followed by its release. The first word that is not understood ends
 * the parse with an error, and the events gathered so far are dropped. Each event keeps its word
 * as written, for reports.
 */
#include "input_script.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace termlink::apphost {
namespace {

std::string Lowered(std::string text) {
    for (char& c : text) {
        // tolower is undefined for negative values, which a plain char can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Decimal or 0x-prefixed hexadecimal, within int32 range.
std::optional<std::int32_t> ParseNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // A bare "0x" is too short to count as hex; it is then read as decimal and rejected at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    for (char c : digits) {
        // Checking every character first keeps out the signs and leading blanks strtoll would
        // accept, so the result is never negative.
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                  : std::isdigit(static_cast<unsigned char>(c)))) {
            return std::nullopt;
        }
    }
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), nullptr, hex ? 16 : 10);
    // errno catches values beyond long long, the comparison those beyond 0x7FFFFFFF.
    if (errno != 0 || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseKey(const std::string& text) {
    if (text == "enter") return kKeyEnter;
    if (text == "escape" || text == "esc") return kKeyEscape;
    return ParseNumber(text);
}

std::optional<std::int32_t> ParseTarget(const std::string& text) {
    if (text == "ok") return kIdOk;
    if (text == "cancel") return kIdCancel;
    return ParseNumber(text);
}

// Appends the events of one word; false when the word is not a script event.
bool AppendWord(const std::string& word, std::vector<InputEvent>& events) {
    using Kind = InputEvent::Kind;
    const std::string lowered = Lowered(word);
    if (lowered == "repaint") {
        events.push_back({Kind::Repaint, 0, word});
        return true;
    }
    // ParseKey takes numbers too, so the names are tested again: a bare 13 is not an event, key:13
    // is.
    if (auto key = ParseKey(lowered);
        key && (lowered == "enter" || lowered == "escape" || lowered == "esc")) {
        events.push_back({Kind::KeyPress, *key, word});
        events.push_back({Kind::KeyRelease, *key, word});
        return true;
    }
    const size_t colon = lowered.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string verb = lowered.substr(0, colon);
    const std::string argument = lowered.substr(colon + 1);
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        const auto key = ParseKey(argument);
        if (!key) return false;
        // "key" passes both tests and gives press then release; "keydown" passes only the first,
        // "keyup" only the second.
        if (verb != "keyup") events.push_back({Kind::KeyPress, *key, word});
        if (verb != "keydown") events.push_back({Kind::KeyRelease, *key, word});
        return true;
    }
    if (verb == "click" || verb == "press" || verb == "release") {
        const auto target = ParseTarget(argument);
        if (!target) return false;
        if (verb != "release") events.push_back({Kind::WidgetPress, *target, word});
        if (verb != "press") events.push_back({Kind::WidgetRelease, *target, word});
        return true;
    }
    return false;
}

}  // namespace

Expected<std::vector<InputEvent>> ParseInputScript(const std::string& script) {
    std::vector<InputEvent> events;
    std::string word;
    for (size_t at = 0; at <= script.size(); ++at) {
        // A comma is assumed after the last character, so the final word is handled like the
        // others.
        const char c = at < script.size() ? script[at] : ',';
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            // Empty words from neighbouring separators are skipped, and an empty script gives an
            // empty list.
            if (!word.empty() && !AppendWord(word, events)) {
                return Error{"input script: '" + word +
                             "' is not an event (enter, escape, key:N, keydown:N, keyup:N, "
                             "click:ID, press:ID, "
                             "release:ID, repaint)"};
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return events;
}

}  // namespace termlink::apphost
