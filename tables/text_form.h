// The text form of a table: field description lines ("NAME:C 10 0"), a blank line, then one
// line per record with the values between delimiter bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "tables/dbf_table.h"

namespace termlink {

// true when line ends the field list: empty, or spaces only.
bool IsFieldListEnd(std::string_view line);

// Reads one field description into descriptor (zeroed first): the name is the text before the
// first ':' without its spaces, the type the first non-space after it, then the length and
// the decimal count as the next two runs of digits (missing ones are 0). false when the line
// has no ':' or no type, the name is longer than 10 characters, a number is above 255, or an
// 'I' field is not 4 bytes long: such a line describes no field this table can hold.
bool ParseFieldLine(std::string_view line, DbfFieldDescriptor& descriptor);

// Longest field description line, "%s:%c %d %d\r\n" with an 11-byte name.
constexpr std::size_t kFieldLineBytes = 11 + 1 + 1 + 1 + 3 + 1 + 3 + 2;

// The description line of a field ("%s:%c %d %d\r\n", the name up to its first zero byte but
// never past its 11 bytes) into line (kFieldLineBytes); its length.
std::size_t FormatFieldLine(const DbfFieldDescriptor& descriptor, char* line);

// Stores the pieces of line between delimiter bytes in fields 0, 1, 2, ... of the current
// record; with delimiter 0 the whole line goes to field 0. false when a piece could not be
// stored (more pieces than fields, or a failing write); later pieces are then not stored.
bool StoreDelimitedLine(std::string_view line, char delimiter, DbfTable& table);

}  // namespace termlink
