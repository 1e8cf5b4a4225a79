// DbfTable over a C stdio stream, with a read-ahead window and batched appends.
#include "tables/dbf_table.h"

#include <algorithm>
#include <cstring>

#include "base/bounded_text.h"
#include "platform/local_clock.h"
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

}  // namespace

DbfTable::~DbfTable() { (void)Close(); }

inline std::int64_t DbfTable::RecordStart(std::int32_t record) const {
    const std::int64_t number = record;
    if (number < 0 || number >= state_.header.recordCount || number >= state_.storedRecords) {
        return -1;
    }
    const std::int64_t position =
        std::int64_t{state_.header.headerLength} + number * state_.header.recordLength;
    return position <= kDbfLargestFile ? position : -1;
}

inline bool DbfTable::HoldsField(std::int16_t field) const {
    return field >= 0 && field < state_.fieldCount;
}

inline bool DbfTable::IsPending(std::int32_t record) const {
    const auto number = static_cast<std::uint32_t>(record);
    return state_.pendingCount > 0 && number >= state_.pendingFirst &&
           number - state_.pendingFirst < state_.pendingCount;
}

inline char* DbfTable::PendingField(std::int32_t record, std::int32_t offset) {
    const std::size_t recordStart =
        static_cast<std::size_t>(static_cast<std::uint32_t>(record) - state_.pendingFirst) *
        state_.header.recordLength;
    return state_.pending.data() + recordStart + static_cast<std::size_t>(offset);
}

// The field's bytes in memory: from the collected records, or from the read-ahead window,
// refilled from the record's start when the field lies outside it. nullptr when the file
// does not hold them.
inline const char* DbfTable::FieldForReading(std::int32_t record, std::int32_t position,
                                             std::int32_t offset, std::size_t length) {
    if (IsPending(record)) return PendingField(record, offset);
    State& s = state_;
    const std::int64_t at = std::int64_t{position} + offset;
    const auto inWindow = [&] {
        return at >= s.windowStart && at + static_cast<std::int64_t>(length) <=
                                          s.windowStart + static_cast<std::int64_t>(s.windowLength);
    };
    if (s.windowLength == 0 || !inWindow()) {
        if (!s.window) {
            // Large enough for any record, never larger than the table's size calls for.
            s.windowCapacity = s.windowCapacity > 0 ? s.windowCapacity : kWindowBytes;
            s.window.reset(new char[s.windowCapacity]);
        }
        s.windowLength = 0;
        if (!SeekTo(s.file.get(), position)) return nullptr;
        s.windowStart = position;
        s.windowLength = std::fread(s.window.get(), 1, s.windowCapacity, s.file.get());
        if (!inWindow()) return nullptr;
    }
    return s.window.get() + (at - s.windowStart);
}

inline DbfTable::FieldPlace DbfTable::LocateField(std::int16_t field) const {
    const std::int64_t start = RecordStart(state_.currentRecord);
    if (start < 0) return FieldPlace{DbfResult::NoSuchRecord, 0, 0};
    if (!HoldsField(field)) return FieldPlace{DbfResult::NoSuchField, 0, 0};
    return FieldPlace{IsOpen() ? DbfResult::Ok : DbfResult::FileFailed,
                      static_cast<std::int32_t>(start),
                      static_cast<std::int32_t>(state_.fields[field].fieldOffset)};
}

DbfResult DbfTable::Open(const char* path) {
    (void)Close();
    if (path == nullptr) return DbfResult::FileFailed;
    // Update mode, as the table may be written to: a read-only file is refused here.
    PcFile file(std::fopen(path, "rb+"));
    if (!file) return DbfResult::FileFailed;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return DbfResult::FileFailed;
    const long size = std::ftell(file.get());
    if (size < 0 || size > kDbfLargestFile) return DbfResult::FileFailed;
    if (size < kDbfShortestFile) return DbfResult::FileTooShort;

    DbfHeader header;
    if (!SeekTo(file.get(), 0) || !ReadAll(file.get(), &header, kHeaderBytes)) {
        return DbfResult::FileFailed;
    }
    const std::uint32_t beforeFields =
        header.version == kDbfVersionWithExtension ? 1 + kDbfExtensionBytes : 1;
    const std::uint32_t headerLength = header.headerLength;
    if (headerLength < kHeaderBytes + beforeFields) return DbfResult::BadLayout;
    const std::uint32_t fieldCount =
        (headerLength - kHeaderBytes - beforeFields) / kDescriptorBytes;
    if (fieldCount > kDbfMaxFields) return DbfResult::BadLayout;

    // Read into a fresh state, so that a failure leaves the table cleared.
    State opened;
    DbfFieldDescriptor* fields = opened.fields.data();
    if (!ReadAll(file.get(), fields, fieldCount * kDescriptorBytes)) return DbfResult::FileFailed;
    const int count = static_cast<int>(fieldCount);
    // Every field must lie inside the record, or reading it would take bytes of the next one.
    if (AssignOffsets(fields, count) > header.recordLength || !IntegerFieldsFit(fields, count)) {
        return DbfResult::BadLayout;
    }

    const std::uint32_t recordsInFile =
        static_cast<std::uint32_t>(size) >= headerLength
            ? (static_cast<std::uint32_t>(size) - headerLength) / header.recordLength
            : 0;
    opened.file = std::move(file);
    opened.header = header;
    opened.fieldCount = static_cast<std::int16_t>(count);
    opened.storedRecords = std::min(header.recordCount, recordsInFile);
    opened.windowCapacity = static_cast<std::size_t>(
        std::min<long>(static_cast<long>(kWindowBytes), std::max<long>(size, header.recordLength)));
    opened.currentRecord = 0;
    state_ = std::move(opened);
    return DbfResult::Ok;
}

DbfResult DbfTable::Create(const char* path) {
    (void)Close();
    if (path == nullptr) return DbfResult::FileFailed;
    PcFile file(std::fopen(path, "wb+"));
    if (!file) return DbfResult::FileFailed;
    const platform::LocalDateTime today = platform::LocalClock();
    DbfHeader& header = state_.header;
    header.version = kDbfVersion;
    header.updateYear = static_cast<std::uint8_t>(today.year % 100);
    header.updateMonth = static_cast<std::uint8_t>(today.month);
    header.updateDay = static_cast<std::uint8_t>(today.day);
    header.recordCount = 0;
    header.headerLength = kHeaderBytes + 1;
    header.recordLength = 1;
    state_.file = std::move(file);
    return DbfResult::Ok;
}

DbfResult DbfTable::WriteFields(const DbfFieldDescriptor* descriptors, int count) {
    if (!IsOpen()) return DbfResult::FileFailed;
    if (count < 0 || count > kDbfMaxFields || (count > 0 && descriptors == nullptr)) {
        return DbfResult::BadLayout;
    }
    if (!IntegerFieldsFit(descriptors, count)) return DbfResult::BadLayout;

    State& s = state_;
    std::copy(descriptors, descriptors + count, s.fields.begin());
    s.fieldCount = static_cast<std::int16_t>(count);
    const std::uint32_t recordLength = AssignOffsets(s.fields.data(), count);
    // At most 33 + 256 * 32 and 1 + 256 * 255: both fit their 16-bit fields.
    s.header.headerLength =
        static_cast<std::uint16_t>(s.header.headerLength + count * kDescriptorBytes);
    s.header.recordLength = static_cast<std::uint16_t>(s.header.recordLength + (recordLength - 1));
    s.storedRecords = s.header.recordCount;

    std::vector<char> block(kHeaderBytes + count * kDescriptorBytes + 1);
    std::memcpy(block.data(), &s.header, kHeaderBytes);
    std::memcpy(block.data() + kHeaderBytes, s.fields.data(), count * kDescriptorBytes);
    block.back() = static_cast<char>(kDbfHeaderTerminator);
    // Flushed at once: from here on the file on disk is a table, if one without records.
    std::FILE* file = s.file.get();
    if (!SeekTo(file, 0) || !WriteAll(file, block.data(), block.size()) || std::fflush(file) != 0) {
        return DbfResult::FileFailed;
    }
    return DbfResult::Ok;
}

DbfResult DbfTable::AppendBlankRecord() {
    if (!IsOpen()) return DbfResult::FileFailed;
    State& s = state_;
    const std::size_t recordLength = s.header.recordLength;
    // The new record and the end marker must stay within the positions the file can reach.
    const std::int64_t end = std::int64_t{s.header.headerLength} +
                             (std::int64_t{s.header.recordCount} + 1) * recordLength + 1;
    if (end > kDbfLargestFile) return DbfResult::FileFailed;

    if (s.pendingCount > 0 && s.pending.size() + recordLength > kPendingBytes) {
        if (Flush() != DbfResult::Ok) return DbfResult::FileFailed;
    }
    if (s.pendingCount == 0) {
        // The buffer grows with the records collected, to about kPendingBytes at most.
        s.pending.clear();
        s.pendingFirst = s.header.recordCount;
    }
    s.pending.resize(s.pending.size() + recordLength, kDbfBlank);
    ++s.pendingCount;
    if (s.storedRecords == s.header.recordCount) ++s.storedRecords;
    ++s.header.recordCount;
    s.currentRecord = static_cast<std::int32_t>(s.header.recordCount - 1);
    return DbfResult::Ok;
}

DbfResult DbfTable::Flush() {
    if (!IsOpen()) return DbfResult::FileFailed;
    State& s = state_;
    if (s.pendingCount == 0) return DbfResult::Ok;
    std::FILE* file = s.file.get();
    const std::int64_t start =
        std::int64_t{s.header.headerLength} + std::int64_t{s.pendingFirst} * s.header.recordLength;
    s.pending.push_back(static_cast<char>(kDbfEndMarker));
    // The records and the end marker first; the header counts them only once they are out.
    const bool recordsWritten =
        SeekTo(file, start) && WriteAll(file, s.pending.data(), s.pending.size());
    s.pending.clear();
    s.pendingCount = 0;
    s.windowLength = 0;
    if (!recordsWritten) return DbfResult::FileFailed;
    const bool headerWritten =
        SeekTo(file, 0) && WriteAll(file, &s.header, kHeaderBytes) && std::fflush(file) == 0;
    return headerWritten ? DbfResult::Ok : DbfResult::FileFailed;
}

DbfResult DbfTable::SelectRecord(std::int32_t record) {
    const std::int64_t number = record;
    if (number < 0 || number > state_.header.recordCount) return DbfResult::NoSuchRecord;
    // A record that the header counts but the file does not hold cannot be selected either.
    if (number < state_.header.recordCount && number >= state_.storedRecords) {
        return DbfResult::NoSuchRecord;
    }
    state_.currentRecord = record;
    return DbfResult::Ok;
}

std::optional<std::int32_t> DbfTable::RecordPosition(std::int32_t record) const {
    const std::int64_t start = RecordStart(record);
    if (start < 0) return std::nullopt;
    return static_cast<std::int32_t>(start);
}

std::optional<std::int32_t> DbfTable::FieldPosition(std::int16_t field) const {
    if (!HoldsField(field)) return std::nullopt;
    return static_cast<std::int32_t>(state_.fields[field].fieldOffset);
}

DbfResult DbfTable::ReadField(std::int16_t field, char* text, std::size_t* length) {
    text[0] = '\0';
    if (length != nullptr) *length = 0;
    const FieldPlace place = LocateField(field);
    if (place.result != DbfResult::Ok) return place.result;
    const DbfFieldDescriptor& descriptor = state_.fields[field];
    const char* bytes =
        FieldForReading(state_.currentRecord, place.position, place.offset, descriptor.fieldLength);
    if (bytes == nullptr) return DbfResult::FileFailed;

    std::size_t textLength = 0;
    if (descriptor.fieldType == kDbfIntegerType) {
        std::int32_t value;
        std::memcpy(&value, bytes, sizeof value);
        textLength = FormatDecimal(value, text);
    } else {
        // The value is text: it ends at a zero byte, if the field holds one.
        const std::string_view trimmed = StoredTextValue(bytes, descriptor.fieldLength);
        CopyFieldBytes(text, trimmed.data(), trimmed.size());
        textLength = trimmed.size();
    }
    text[textLength] = '\0';
    if (length != nullptr) *length = textLength;
    return DbfResult::Ok;
}

DbfResult DbfTable::WriteField(std::int16_t field, std::string_view value) {
    const FieldPlace place = LocateField(field);
    if (place.result != DbfResult::Ok) return place.result;
    const DbfFieldDescriptor& descriptor = state_.fields[field];
    const std::string_view trimmed = TrimmedView(value);

    // The stored bytes go straight into a collected record, or through scratch to the file.
    const bool pending = IsPending(state_.currentRecord);
    char scratch[kDbfFieldTextBytes];
    char* stored = pending ? PendingField(state_.currentRecord, place.offset) : scratch;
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
    if (pending) return DbfResult::Ok;

    state_.windowLength = 0;
    std::FILE* file = state_.file.get();
    if (!SeekTo(file, std::int64_t{place.position} + place.offset) ||
        !WriteAll(file, stored, storedLength)) {
        return DbfResult::FileFailed;
    }
    return DbfResult::Ok;
}

const char* DbfTable::CurrentRecordBytes() {
    const std::int64_t start = RecordStart(state_.currentRecord);
    if (start < 0 || !IsOpen()) return nullptr;
    return FieldForReading(state_.currentRecord, static_cast<std::int32_t>(start), 0,
                           state_.header.recordLength);
}

char* DbfTable::PendingRecordBytes() {
    if (!IsOpen() || !IsPending(state_.currentRecord)) return nullptr;
    return PendingField(state_.currentRecord, 0);
}

DbfResult DbfTable::WriteField(std::int16_t field, const char* value) {
    // A text ends at its zero byte.
    return WriteField(field, std::string_view(value != nullptr ? value : ""));
}

DbfResult DbfTable::Close() {
    DbfResult result = DbfResult::Ok;
    if (IsOpen()) {
        if (Flush() != DbfResult::Ok) result = DbfResult::FileFailed;
        if (std::fclose(state_.file.release()) != 0) result = DbfResult::FileFailed;
    }
    state_ = State{};
    return result;
}

}  // namespace termlink
