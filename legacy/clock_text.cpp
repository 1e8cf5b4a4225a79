#include "legacy/clock_text.h"

#include <cstdio>
#include <cstring>

#include "base/bounded_text.h"

namespace termlink::legacy {
namespace {

// Looks at no character past the first zero.
bool LongEnough(const char* text) {
    constexpr auto kChars = static_cast<std::size_t>(kClockTextChars);
    return text != nullptr && FieldTextLength(text, kChars) == kChars;
}

// A field of width characters at offset, read like atoi reads a text of that width.
int ReadField(const char* text, int offset, int width) {
    const char* position = text + offset;
    const char* const end = position + width;
    while (position < end && (*position == ' ' || (*position >= '\t' && *position <= '\r'))) {
        ++position;
    }
    bool negative = false;
    if (position < end && (*position == '+' || *position == '-')) {
        negative = *position == '-';
        ++position;
    }
    int value = 0;
    for (; position < end && *position >= '0' && *position <= '9'; ++position) {
        value = value * 10 + (*position - '0');
    }
    return negative ? -value : value;
}

std::uint8_t AsByte(int value) { return static_cast<std::uint8_t>(value); }

// Copies a formatted text into a caller's buffer of kClockTextBytes, cut if needed.
void CopyCut(const char* formatted, char* destination) {
    if (destination == nullptr) return;
    // The cut is meant: at most kClockTextChars characters, zeros to the end of the buffer.
    const std::size_t length = FieldTextLength(formatted, kClockTextChars);
    std::memcpy(destination, formatted, length);
    std::memset(destination + length, 0, kClockTextBytes - length);
}

}  // namespace

bool ParseClockText(const char* dateText, const char* timeText, TerminalDateTime& out) {
    if (!LongEnough(dateText) || !LongEnough(timeText)) return false;
    out[0] = AsByte(ReadField(dateText, 0, 4) % 100);
    out[1] = AsByte(ReadField(dateText, 4, 2));
    out[2] = AsByte(ReadField(dateText, 6, 2));
    out[3] = AsByte(ReadField(timeText, 0, 2));
    out[4] = AsByte(ReadField(timeText, 3, 2));
    out[5] = AsByte(ReadField(timeText, 6, 2));
    return true;
}

void FormatClockText(const TerminalDateTime& clock, char* dateText, char* timeText) {
    char formatted[32];
    std::snprintf(formatted, sizeof formatted, "%04d%02d%02d", 2000 + clock[0], clock[1], clock[2]);
    CopyCut(formatted, dateText);
    std::snprintf(formatted, sizeof formatted, "%02d:%02d:%02d", clock[3], clock[4], clock[5]);
    CopyCut(formatted, timeText);
}

void SplitDateTime(const TerminalDateTime& clock, HcDate& date, HcTime& time) {
    time = HcTime{};
    date.year = static_cast<std::uint16_t>(2000 + clock[0]);
    date.month = clock[1];
    date.day = clock[2];
    time.hour = clock[3];
    time.minute = clock[4];
    time.second = clock[5];
}

void JoinDateTime(const HcDate& date, const HcTime& time, TerminalDateTime& out) {
    out.fill(0);
    out[0] = static_cast<std::uint8_t>(date.year % 100);
    out[1] = date.month;
    out[2] = date.day;
    out[3] = time.hour;
    out[4] = time.minute;
    out[5] = time.second;
}

}  // namespace termlink::legacy
