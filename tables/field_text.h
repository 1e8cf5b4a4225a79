// Field values as text: blanks, decimal integers of 'I' fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace termlink {

// Blanks of every trimming: space, tab, line feed, carriage return.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Moves the text between its first and last non-blank bytes to its start and ends it there.
// Returns text; an absent text gives an absent result.
char* TrimBlanks(char* text);

// The part of text between its first and last non-blank bytes.
std::string_view TrimmedView(std::string_view text);

// An optional sign, then decimal digits up to the first other byte; no digits give 0. Values
// beyond 32 bits are held at the nearest limit.
std::int32_t ParseDecimalInteger(std::string_view text);

// Longest text FormatDecimal writes: "-2147483648".
constexpr std::size_t kDecimalTextBytes = 11;

// The value in decimal ("%d") into text (kDecimalTextBytes, not zero-terminated); its length.
std::size_t FormatDecimal(std::int32_t value, char* text);

}  // namespace termlink
