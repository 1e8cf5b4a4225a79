// The terminal clock in the forms of the older interfaces: the date and time texts
// ("yyyymmdd", "hh:mm:ss") and the HcDate / HcTime records.
#pragma once

#include <array>
#include <cstdint>

#include "termlink_legacy.h"

namespace termlink::legacy {

// year - 2000, month, day, hour, minute, second: the clock bytes of the terminal protocol.
using TerminalDateTime = std::array<std::uint8_t, 6>;

// Characters that a date text and a time text must have; the texts end there.
constexpr int kClockTextChars = 8;
// A caller's text buffer: the 8 characters and a zero.
constexpr int kClockTextBytes = kClockTextChars + 1;

// Reads the date text (year: characters 0-3, month 4-5, day 6-7) and the time text (hour
// 0-1, minute 3-4, second 6-7; the separators at 2 and 5 are not looked at). Each field is
// read as a decimal number: leading spaces and a sign allowed, digits up to the first other
// character, none giving 0; the year is kept modulo 100; nothing is range-checked. false, with
// out untouched, when a text is absent or shorter than 8 characters: such a clock would be
// made of whatever lies past the text.
bool ParseClockText(const char* dateText, const char* timeText, TerminalDateTime& out);

// "%04d%02d%02d" of 2000 + year, month, day and "%02d:%02d:%02d" of hour, minute, second,
// each cut to 8 characters and a zero (bytes above 99 would make longer texts). An absent
// text is skipped.
void FormatClockText(const TerminalDateTime& clock, char* dateText, char* timeText);

// HcDate (2000 + year, month, day) and HcTime (hour, minute, second, 0).
void SplitDateTime(const TerminalDateTime& clock, HcDate& date, HcTime& time);

// The clock bytes of an HcDate and HcTime; the year is kept modulo 100.
void JoinDateTime(const HcDate& date, const HcTime& time, TerminalDateTime& out);

}  // namespace termlink::legacy
