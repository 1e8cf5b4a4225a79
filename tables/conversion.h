// The two conversions between a DBF file and its text form, as the exports run them.
#pragma once

#include "termlink.h"

namespace termlink {

// Builds a new DBF file from a text file. Ok, FileFormatError (a field list or data line that
// describes no table or record of it) or FileOpenError (a file that cannot be opened, read,
// created or written).
ResultCode TextToDbf(const char* textPath, const char* dbfPath, char delimiter);

// Writes the text form of a DBF file. Ok, FileFormatError (a header that describes no table
// this layer can hold) or FileOpenError (a file missing, shorter than 64 bytes, unreadable,
// not writable, or a record that the file does not hold).
ResultCode DbfToText(const char* dbfPath, const char* textPath, char delimiter);

}  // namespace termlink
