// A record as one line of the text form and a line as one record, over the record's bytes in
// memory: the per-record loops of both conversions. They give the bytes that reading or
// writing the fields one by one through DbfTable gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tables/dbf_table.h"

namespace termlink {

// Where the fields of a table's records lie and how their values are stored.
struct RecordLayout {
    struct Field {
        std::uint32_t offset;  // within the record; the field lies wholly inside it
        std::uint8_t width;
        bool integer;  // an 'I' field: a 4-byte integer, its text in decimal
    };
    std::array<Field, kDbfMaxFields> fields{};
    int count = 0;
    // Most bytes FormatRecordLine writes: every value at its longest, the delimiters, CR LF.
    std::size_t longestLine = 2;
};

// The layout of an open table's fields.
RecordLayout LayoutOf(const DbfTable& table);

// The text line of a record (the values of its fields between delimiter bytes, then CR LF)
// into line (layout.longestLine bytes); its length. record holds the table's record length
// in bytes.
std::size_t FormatRecordLine(const RecordLayout& layout, const char* record, char delimiter,
                             char* line);

// Stores the pieces of line between delimiter bytes in fields 0, 1, 2, ... of record, a record
// of spaces just appended; with delimiter 0 the whole line goes to field 0. false when there
// are more pieces than fields: the pieces before are stored, the rest not.
bool StoreRecordLine(const RecordLayout& layout, std::string_view line, char delimiter,
                     char* record);

}  // namespace termlink
