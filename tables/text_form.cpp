// Field description lines and delimited record lines.
#include "tables/text_form.h"

#include <cstring>

#include "base/bounded_text.h"
#include "tables/field_text.h"

namespace termlink {
namespace {

constexpr unsigned kLargestByteNumber = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// From at, skips bytes that are not digits and reads the run of digits that follows; none
// give 0. at moves past the run. false when the number does not fit a byte.
bool NextNumber(std::string_view line, std::size_t& at, std::uint8_t& number) {
    while (at < line.size() && !IsDigit(line[at]))
        ++at;
    unsigned value = 0;
    for (; at < line.size() && IsDigit(line[at]); ++at) {
        value = value * 10 + static_cast<unsigned>(line[at] - '0');
        if (value > kLargestByteNumber) return false;
    }
    number = static_cast<std::uint8_t>(value);
    return true;
}

}  // namespace

bool IsFieldListEnd(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

bool ParseFieldLine(std::string_view line, DbfFieldDescriptor& descriptor) {
    std::memset(&descriptor, 0, sizeof descriptor);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;

    std::size_t nameLength = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (line[i] == ' ') continue;
        // Cutting a longer name would silently rename the field.
        if (nameLength == kDbfLongestFieldName) return false;
        descriptor.fieldName[nameLength++] = line[i];
    }

    std::size_t at = colon + 1;
    while (at < line.size() && line[at] == ' ')
        ++at;
    if (at == line.size()) return false;
    descriptor.fieldType = line[at++];

    // A number above 255 does not fit its byte; storing it modulo 256 would change the table.
    if (!NextNumber(line, at, descriptor.fieldLength)) return false;
    if (!NextNumber(line, at, descriptor.decimalCount)) return false;
    return descriptor.fieldType != kDbfIntegerType || descriptor.fieldLength == kDbfIntegerLength;
}

std::size_t FormatFieldLine(const DbfFieldDescriptor& descriptor, char* line) {
    std::size_t length = FieldTextLength(descriptor.fieldName, sizeof descriptor.fieldName);
    std::memcpy(line, descriptor.fieldName, length);
    line[length++] = ':';
    line[length++] = descriptor.fieldType;
    line[length++] = ' ';
    length += FormatDecimal(descriptor.fieldLength, line + length);
    line[length++] = ' ';
    length += FormatDecimal(descriptor.decimalCount, line + length);
    line[length++] = '\r';
    line[length++] = '\n';
    return length;
}

bool StoreDelimitedLine(std::string_view line, char delimiter, DbfTable& table) {
    if (delimiter == '\0') return table.WriteField(0, line) == DbfResult::Ok;
    const char* const end = line.data() + line.size();
    const char* piece = line.data();
    std::int16_t field = 0;
    for (;;) {
        // Pieces are short: a plain scan beats a library search call per piece.
        const char* stop = piece;
        while (stop != end && *stop != delimiter)
            ++stop;
        // A table has at most 256 fields: a 257th piece is refused by the table before the
        // field number could overflow.
        if (table.WriteField(field, std::string_view(piece, static_cast<std::size_t>(
                                                                stop - piece))) != DbfResult::Ok) {
            return false;
        }
        if (stop == end) return true;
        ++field;
        piece = stop + 1;
    }
}

}  // namespace termlink
