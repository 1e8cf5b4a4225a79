// Record lines: each field's value found, converted and copied within the record and line
// buffers, with no call and no check per field beyond the layout's.
#include "tables/record_line.h"

#include <algorithm>
#include <cstring>

#include "tables/field_text.h"

namespace termlink {
namespace {

// The first delimiter byte from piece on, or end. Pieces are short: a word of eight bytes is
// checked at a time while eight remain, then byte by byte.
const char* PieceEnd(const char* piece, const char* end, char delimiter) {
    using namespace field_text_detail;
    const std::uint64_t delimiters = 0x0101010101010101ull * static_cast<unsigned char>(delimiter);
    for (; end - piece >= 8; piece += 8) {
        // Bytes equal to the delimiter are the zero bytes of the word xor the delimiters.
        const std::uint64_t matching = ~NonZeroBytes(EightBytes(piece) ^ delimiters) & kHighBits;
        if (matching != 0) return piece + FirstMarkedByte(matching);
    }
    while (piece != end && *piece != delimiter)
        ++piece;
    return piece;
}

// One value into its field of a record of spaces: the spaces after a text stay as they are.
void StoreValue(const RecordLayout::Field& field, std::string_view value, char* record) {
    char* stored = record + field.offset;
    const std::string_view trimmed = TrimmedView(value);
    if (field.integer) {
        const std::int32_t number = ParseDecimalInteger(trimmed);
        std::memcpy(stored, &number, sizeof number);
    } else {
        // A text longer than the field is cut to it, however long it is.
        CopyFieldBytes(stored, trimmed.data(), std::min<std::size_t>(trimmed.size(), field.width));
    }
}

}  // namespace

RecordLayout LayoutOf(const DbfTable& table) {
    RecordLayout layout;
    layout.count = table.FieldCount();
    std::size_t longest = 2;
    for (int i = 0; i < layout.count; ++i) {
        const DbfFieldDescriptor& descriptor = table.Field(static_cast<std::int16_t>(i));
        RecordLayout::Field& field = layout.fields[i];
        field.offset = descriptor.fieldOffset;
        field.width = descriptor.fieldLength;
        field.integer = descriptor.fieldType == kDbfIntegerType;
        longest += (field.integer ? kDecimalTextBytes : field.width) + (i > 0 ? 1 : 0);
    }
    layout.longestLine = longest;
    return layout;
}

std::size_t FormatRecordLine(const RecordLayout& layout, const char* record, char delimiter,
                             char* line) {
    char* at = line;
    for (int i = 0; i < layout.count; ++i) {
        const RecordLayout::Field& field = layout.fields[i];
        const char* bytes = record + field.offset;
        if (field.integer) {
            std::int32_t value;
            std::memcpy(&value, bytes, sizeof value);
            at += FormatDecimal(value, at);
        } else {
            // The field from the value's first byte to its own end goes out whole, a number
            // of moves that hardly varies within a column; what follows the value is
            // overwritten by the next delimiter and value. The field's width is reserved in
            // the line, so this stays inside it.
            const std::string_view value = StoredTextValue(bytes, field.width);
            const std::size_t skipped = static_cast<std::size_t>(value.data() - bytes);
            CopyFieldBytes(at, value.data(), field.width - skipped);
            at += value.size();
        }
        *at++ = delimiter;
    }
    // The delimiter after the last value becomes the line end.
    if (layout.count > 0) --at;
    *at++ = '\r';
    *at++ = '\n';
    return static_cast<std::size_t>(at - line);
}

bool StoreRecordLine(const RecordLayout& layout, std::string_view line, char delimiter,
                     char* record) {
    if (layout.count == 0) return false;
    if (delimiter == '\0') {
        StoreValue(layout.fields[0], line, record);
        return true;
    }
    const char* const end = line.data() + line.size();
    const char* piece = line.data();
    for (int i = 0;; ++i) {
        if (i == layout.count) return false;
        const char* stop = PieceEnd(piece, end, delimiter);
        StoreValue(layout.fields[i],
                   std::string_view(piece, static_cast<std::size_t>(stop - piece)), record);
        if (stop == end) return true;
        piece = stop + 1;
    }
}

}  // namespace termlink
