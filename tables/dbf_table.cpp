// DbfTable over a C stdio stream, with a read-ahead window and batched appends.
#include "tables/dbf_table.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "tables/field_text.h"

namespace termlink {
namespace {

// Both buffers hold many records (a record is at most 65,535 bytes) and keep a conversion's
// memory small and independent of the table's size.
constexpr std::size_t kWindowBytes = 1 << 20;
constexpr std::size_t kPendingBytes = 1 << 20;

constexpr std::uint32_t kHeaderBytes = sizeof(DbfHeader);
constexpr std::uint32_t kDescriptorBytes = sizeof(DbfFieldDescriptor);

bool SeekTo(std::FILE* file, std::int64_t position) {
    return position >= 0 && position <= kDbfLargestFile &&
           std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

bool WriteAll(std::FILE* file, const void* data, std::size_t length) {
    return std::fwrite(data, 1, length, file) == length;
}

bool ReadAll(std::FILE* file, void* data, std::size_t length) {
    return std::fread(data, 1, length, file) == length;
}

// Offsets from the lengths: the first field starts after the deletion flag. Returns the
// position after the last field, which is 1 + the sum of all lengths.
std::uint32_t AssignOffsets(DbfFieldDescriptor* fields, int count) {
    std::uint32_t running = 1;
    for (int i = 0; i < count; ++i) {
        fields[i].fieldOffset = running;
        running += fields[i].fieldLength;
    }
    return running;
}

// The stored form of an 'I' field is a 4-byte integer; any other length has no defined form.
bool IntegerFieldsFit(const DbfFieldDescriptor* fields, int count) {
    for (int i = 0; i < count; ++i) {
        if (fields[i].fieldType == kDbfIntegerType && fields[i].fieldLength != kDbfIntegerLength) {
            return false;
        }
    }
    return true;
}

bool IsPending(const DbfTable& table, std::int32_t record) {
    const auto number = static_cast<std::uint32_t>(record);
    return table.pendingCount > 0 && number >= table.pendingFirst &&
           number - table.pendingFirst < table.pendingCount;
}

char* PendingField(DbfTable& table, std::int32_t record, std::int32_t offset) {
    const std::size_t recordStart = static_cast<std::size_t>(
        static_cast<std::uint32_t>(record) - table.pendingFirst) * table.header.recordLength;
    return table.pending.data() + recordStart + static_cast<std::size_t>(offset);
}

// The field's bytes in memory: from the collected records, or from the read-ahead window,
// refilled from the record's start when the field lies outside it. nullptr when the file
// does not hold them.
const char* FieldForReading(DbfTable& table, std::int32_t record, std::int32_t position,
                            std::int32_t offset, std::size_t length) {
    if (IsPending(table, record)) return PendingField(table, record, offset);
    const std::int64_t at = std::int64_t{position} + offset;
    const auto inWindow = [&] {
        return at >= table.windowStart &&
               at + static_cast<std::int64_t>(length) <=
                   table.windowStart + static_cast<std::int64_t>(table.windowLength);
    };
    if (table.windowLength == 0 || !inWindow()) {
        if (!table.window) {
            // Large enough for any record, never larger than the table's size calls for.
            table.windowCapacity = table.windowCapacity > 0 ? table.windowCapacity : kWindowBytes;
            table.window.reset(new char[table.windowCapacity]);
        }
        table.windowLength = 0;
        if (!SeekTo(table.file.get(), position)) return nullptr;
        table.windowStart = position;
        table.windowLength = std::fread(table.window.get(), 1, table.windowCapacity, table.file.get());
        if (!inWindow()) return nullptr;
    }
    return table.window.get() + (at - table.windowStart);
}

// Record and field of a field operation on the current record: DbfOk, or the code to return.
int LocateField(const DbfTable& table, std::int16_t field, std::int32_t* position,
                std::int32_t* offset) {
    *position = DbfRecordPosition(table.currentRecord, table);
    if (*position < 0) return DbfNoSuchRecord;
    *offset = DbfFieldPosition(field, table);
    if (*offset < 0) return DbfNoSuchField;
    return table.file ? DbfOk : DbfFileFailed;
}

}  // namespace

int DbfOpen(const char* path, DbfTable& table) {
    table = DbfTable{};
    if (path == nullptr) return DbfFileFailed;
    // Update mode, as the table may be written to: a read-only file is refused here.
    PcFile file(std::fopen(path, "rb+"));
    if (!file) return DbfFileFailed;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return DbfFileFailed;
    const long size = std::ftell(file.get());
    if (size < 0 || size > kDbfLargestFile) return DbfFileFailed;
    if (size < kDbfShortestFile) return DbfFileTooShort;

    DbfHeader header;
    if (!SeekTo(file.get(), 0) || !ReadAll(file.get(), &header, kHeaderBytes)) return DbfFileFailed;
    const std::uint32_t beforeFields =
        header.version == kDbfVersionWithExtension ? 1 + kDbfExtensionBytes : 1;
    const std::uint32_t headerLength = header.headerLength;
    if (headerLength < kHeaderBytes + beforeFields) return DbfBadLayout;
    const std::uint32_t fieldCount = (headerLength - kHeaderBytes - beforeFields) / kDescriptorBytes;
    if (fieldCount > kDbfMaxFields) return DbfBadLayout;

    DbfFieldDescriptor* fields = table.fields.data();
    if (!ReadAll(file.get(), fields, fieldCount * kDescriptorBytes)) {
        table = DbfTable{};
        return DbfFileFailed;
    }
    const int count = static_cast<int>(fieldCount);
    // Every field must lie inside the record, or reading it would take bytes of the next one.
    if (AssignOffsets(fields, count) > header.recordLength || !IntegerFieldsFit(fields, count)) {
        table = DbfTable{};
        return DbfBadLayout;
    }

    const std::uint32_t recordsInFile =
        static_cast<std::uint32_t>(size) >= headerLength
            ? (static_cast<std::uint32_t>(size) - headerLength) / header.recordLength
            : 0;
    table.file = std::move(file);
    table.header = header;
    table.fieldCount = static_cast<std::int16_t>(count);
    table.storedRecords = std::min(header.recordCount, recordsInFile);
    table.windowCapacity = static_cast<std::size_t>(
        std::min<long>(static_cast<long>(kWindowBytes), std::max<long>(size, header.recordLength)));
    table.currentRecord = 0;
    return DbfOk;
}

int DbfCreate(const char* path, DbfTable& table) {
    table = DbfTable{};
    if (path == nullptr) return DbfFileFailed;
    PcFile file(std::fopen(path, "wb+"));
    if (!file) return DbfFileFailed;
    const platform::CalendarDate today = platform::LocalDate();
    table.header.version = kDbfVersion;
    table.header.updateYear = static_cast<std::uint8_t>(today.year % 100);
    table.header.updateMonth = static_cast<std::uint8_t>(today.month);
    table.header.updateDay = static_cast<std::uint8_t>(today.day);
    table.header.recordCount = 0;
    table.header.headerLength = kHeaderBytes + 1;
    table.header.recordLength = 1;
    table.file = std::move(file);
    return DbfOk;
}

int DbfWriteFields(const DbfFieldDescriptor* descriptors, int count, DbfTable& table) {
    if (!table.file) return DbfFileFailed;
    if (count < 0 || count > kDbfMaxFields || (count > 0 && descriptors == nullptr)) {
        return DbfBadLayout;
    }
    if (!IntegerFieldsFit(descriptors, count)) return DbfBadLayout;

    std::copy(descriptors, descriptors + count, table.fields.begin());
    table.fieldCount = static_cast<std::int16_t>(count);
    const std::uint32_t recordLength = AssignOffsets(table.fields.data(), count);
    // At most 33 + 256 * 32 and 1 + 256 * 255: both fit their 16-bit fields.
    table.header.headerLength =
        static_cast<std::uint16_t>(table.header.headerLength + count * kDescriptorBytes);
    table.header.recordLength =
        static_cast<std::uint16_t>(table.header.recordLength + (recordLength - 1));
    table.storedRecords = table.header.recordCount;

    std::vector<char> block(kHeaderBytes + count * kDescriptorBytes + 1);
    std::memcpy(block.data(), &table.header, kHeaderBytes);
    std::memcpy(block.data() + kHeaderBytes, table.fields.data(), count * kDescriptorBytes);
    block.back() = static_cast<char>(kDbfHeaderTerminator);
    // Flushed at once: from here on the file on disk is a table, if one without records.
    std::FILE* file = table.file.get();
    if (!SeekTo(file, 0) || !WriteAll(file, block.data(), block.size()) || std::fflush(file) != 0) {
        return DbfFileFailed;
    }
    return DbfOk;
}

int DbfAppendBlankRecord(DbfTable& table) {
    if (!table.file) return DbfFileFailed;
    const std::size_t recordLength = table.header.recordLength;
    // The new record and the end marker must stay within the positions the file can reach.
    const std::int64_t end = std::int64_t{table.header.headerLength} +
                             (std::int64_t{table.header.recordCount} + 1) * recordLength + 1;
    if (end > kDbfLargestFile) return DbfFileFailed;

    if (table.pendingCount > 0 && table.pending.size() + recordLength > kPendingBytes) {
        if (DbfFlush(table) != DbfOk) return DbfFileFailed;
    }
    if (table.pendingCount == 0) {
        // The buffer grows with the records collected, to about kPendingBytes at most.
        table.pending.clear();
        table.pendingFirst = table.header.recordCount;
    }
    table.pending.resize(table.pending.size() + recordLength, kDbfBlank);
    ++table.pendingCount;
    if (table.storedRecords == table.header.recordCount) ++table.storedRecords;
    ++table.header.recordCount;
    table.currentRecord = static_cast<std::int32_t>(table.header.recordCount - 1);
    return DbfOk;
}

int DbfFlush(DbfTable& table) {
    if (!table.file) return DbfFileFailed;
    if (table.pendingCount == 0) return DbfOk;
    std::FILE* file = table.file.get();
    const std::int64_t start = std::int64_t{table.header.headerLength} +
                               std::int64_t{table.pendingFirst} * table.header.recordLength;
    table.pending.push_back(static_cast<char>(kDbfEndMarker));
    // The records and the end marker first; the header counts them only once they are out.
    const bool recordsWritten =
        SeekTo(file, start) && WriteAll(file, table.pending.data(), table.pending.size());
    table.pending.clear();
    table.pendingCount = 0;
    table.windowLength = 0;
    if (!recordsWritten) return DbfFileFailed;
    const bool headerWritten = SeekTo(file, 0) && WriteAll(file, &table.header, kHeaderBytes) &&
                               std::fflush(file) == 0;
    return headerWritten ? DbfOk : DbfFileFailed;
}

int DbfSelectRecord(std::int32_t record, DbfTable& table) {
    const std::int64_t number = record;
    if (number < 0 || number > table.header.recordCount) return DbfNoSuchRecord;
    // A record that the header counts but the file does not hold cannot be selected either.
    if (number < table.header.recordCount && number >= table.storedRecords) return DbfNoSuchRecord;
    table.currentRecord = record;
    return DbfOk;
}

std::int32_t DbfRecordPosition(std::int32_t record, const DbfTable& table) {
    const std::int64_t number = record;
    if (number < 0 || number >= table.header.recordCount || number >= table.storedRecords) {
        return DbfNoSuchRecord;
    }
    const std::int64_t position =
        std::int64_t{table.header.headerLength} + number * table.header.recordLength;
    if (position > kDbfLargestFile) return DbfNoSuchRecord;
    return static_cast<std::int32_t>(position);
}

std::int32_t DbfFieldPosition(std::int16_t field, const DbfTable& table) {
    if (field < 0 || field >= table.fieldCount) return DbfNoSuchField;
    return static_cast<std::int32_t>(table.fields[field].fieldOffset);
}

int DbfReadField(std::int16_t field, char* text, DbfTable& table, std::size_t* length) {
    text[0] = '\0';
    if (length != nullptr) *length = 0;
    std::int32_t position = 0;
    std::int32_t offset = 0;
    if (const int located = LocateField(table, field, &position, &offset); located != DbfOk) {
        return located;
    }
    const DbfFieldDescriptor& descriptor = table.fields[field];
    const char* bytes =
        FieldForReading(table, table.currentRecord, position, offset, descriptor.fieldLength);
    if (bytes == nullptr) return DbfFileFailed;

    std::size_t textLength = 0;
    if (descriptor.fieldType == kDbfIntegerType) {
        std::int32_t value;
        std::memcpy(&value, bytes, sizeof value);
        textLength = FormatDecimal(value, text);
    } else {
        // The value is text: it ends at a zero byte, if the field holds one.
        const std::size_t valueLength = LengthBeforeZero(bytes, descriptor.fieldLength);
        const std::string_view trimmed = TrimmedView(std::string_view(bytes, valueLength));
        CopyFieldBytes(text, trimmed.data(), trimmed.size());
        textLength = trimmed.size();
    }
    text[textLength] = '\0';
    if (length != nullptr) *length = textLength;
    return DbfOk;
}

int DbfWriteField(std::int16_t field, std::string_view value, DbfTable& table) {
    std::int32_t position = 0;
    std::int32_t offset = 0;
    if (const int located = LocateField(table, field, &position, &offset); located != DbfOk) {
        return located;
    }
    const DbfFieldDescriptor& descriptor = table.fields[field];
    const std::string_view trimmed = TrimmedView(value);

    // The stored bytes go straight into a collected record, or through scratch to the file.
    const bool pending = IsPending(table, table.currentRecord);
    char scratch[kDbfFieldTextBytes];
    char* stored = pending ? PendingField(table, table.currentRecord, offset) : scratch;
    std::size_t storedLength = descriptor.fieldLength;
    if (descriptor.fieldType == kDbfIntegerType) {
        const std::int32_t number = ParseDecimalInteger(trimmed);
        std::memcpy(stored, &number, sizeof number);
        storedLength = sizeof number;
    } else {
        // A text longer than the field is cut to it, however long it is.
        const std::size_t copied = std::min(trimmed.size(), storedLength);
        CopyFieldBytes(stored, trimmed.data(), copied);
        FillFieldSpaces(stored + copied, storedLength - copied);
    }
    if (pending) return DbfOk;

    table.windowLength = 0;
    std::FILE* file = table.file.get();
    if (!SeekTo(file, std::int64_t{position} + offset) || !WriteAll(file, stored, storedLength)) {
        return DbfFileFailed;
    }
    return DbfOk;
}

int DbfWriteField(std::int16_t field, const char* value, DbfTable& table) {
    // A text ends at its zero byte.
    return DbfWriteField(field, std::string_view(value != nullptr ? value : ""), table);
}

int DbfClose(DbfTable& table) {
    int result = DbfOk;
    if (table.file) {
        if (DbfFlush(table) != DbfOk) result = DbfFileFailed;
        if (std::fclose(table.file.release()) != 0) result = DbfFileFailed;
    }
    table = DbfTable{};
    return result;
}

}  // namespace termlink
