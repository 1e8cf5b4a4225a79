// DbfTable: one open DBF file and the record-oriented operations of the text conversion.
//
// Calling order: Open, then SelectRecord with ReadField or WriteField, then Close; or Create,
// WriteFields once, then AppendBlankRecord each followed by WriteField for its fields, then
// Close. A table that goes out of scope open is closed as Close closes it, collected records
// included; Close itself tells whether that worked.
//
// The bytes on disk are those of positioning and writing every field and every header
// rewrite on its own; two buffers only make that fast:
//  - reads are served from a window of whole records read ahead from the file;
//  - appended records are collected and written in batches, each batch followed by the end
//    marker and then by the header with the new count, so the count on disk never includes a
//    record that is not written in full. Flush and Close write what is collected.
// A table belongs to one call on one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/pc_file.h"
#include "tables/dbf_format.h"

namespace termlink {

// Text buffers that ReadField fills hold at least this many bytes.
constexpr std::size_t kDbfFieldTextBytes = 256;

class DbfTable {
public:
    DbfTable() = default;
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // Opens an existing file for update. On any failure the table stays closed and cleared.
    // An open table is closed first.
    DbfResult Open(const char* path);
    // Creates (or empties) the file; nothing is written before WriteFields. An open table is
    // closed first.
    DbfResult Create(const char* path);
    // Takes count descriptors (0 to 256; an 'I' field must be 4 bytes long, else BadLayout),
    // computes the lengths and offsets and writes header, descriptors and terminator.
    DbfResult WriteFields(const DbfFieldDescriptor* descriptors, int count);
    // A record of spaces after the last one; it becomes the current record.
    DbfResult AppendBlankRecord();
    // Makes record current: 0 to the record count (the place after the last record, where no
    // field can be read or written), and held by the file, else NoSuchRecord.
    DbfResult SelectRecord(std::int32_t record);
    // File position of record (0 to recordCount - 1 and held by the file); none otherwise.
    [[nodiscard]] std::optional<std::int32_t> RecordPosition(std::int32_t record) const;
    // fieldOffset of field (0 to FieldCount() - 1); none otherwise.
    [[nodiscard]] std::optional<std::int32_t> FieldPosition(std::int16_t field) const;
    // The field of the current record as trimmed text, zero-terminated, into text
    // (kDbfFieldTextBytes); length (may be null) receives its length.
    DbfResult ReadField(std::int16_t field, char* text, std::size_t* length = nullptr);
    // Stores value (trimmed; an 'I' field as a 32-bit integer, any other left-aligned, padded
    // with spaces or cut to the field's length) in the field of the current record. The view
    // form takes the text's bytes as they are: a caller holding zero bytes cuts the text there.
    DbfResult WriteField(std::int16_t field, std::string_view value);
    DbfResult WriteField(std::int16_t field, const char* value);
    // The current record's bytes (Header().recordLength of them) in memory, for reading all
    // its fields at once; nullptr where ReadField would fail for every field (the place after
    // the last record, a record the file does not hold, a failing read). Valid until the next
    // call on the table.
    const char* CurrentRecordBytes();
    // The current record's bytes when it is a collected record not yet on disk (as after
    // AppendBlankRecord), for storing its fields in place; nullptr otherwise. Valid until the
    // next call on the table.
    char* PendingRecordBytes();
    // Writes the collected records, the end marker and the header; FileFailed if that fails.
    DbfResult Flush();
    // Flushes, closes the file and clears the table. FileFailed when the collected records
    // could not be written or the file could not be closed cleanly, else Ok.
    DbfResult Close();

    bool IsOpen() const { return state_.file != nullptr; }
    // recordCount counts collected records as well.
    const DbfHeader& Header() const { return state_.header; }
    std::int16_t FieldCount() const { return state_.fieldCount; }
    // field: 0 to FieldCount() - 1.
    const DbfFieldDescriptor& Field(std::int16_t field) const { return state_.fields[field]; }
    std::int32_t CurrentRecord() const { return state_.currentRecord; }
    // Records wholly inside the file (a file cut short holds fewer than its header counts).
    std::uint32_t StoredRecords() const { return state_.storedRecords; }

private:
    // Everything a cleared table starts from.
    struct State {
        PcFile file;  // none when the table is closed
        DbfHeader header{};
        std::int32_t currentRecord = 0;
        std::int16_t fieldCount = 0;
        std::array<DbfFieldDescriptor, kDbfMaxFields> fields{};
        std::uint32_t storedRecords = 0;

        // Read-ahead window: the file's bytes from windowStart on. Allocated on the first
        // read, no larger than the file needs; its bytes are only ever read after fread
        // filled them.
        std::unique_ptr<char[]> window;
        std::size_t windowCapacity = 0;
        std::int64_t windowStart = 0;
        std::size_t windowLength = 0;

        // Appended records not yet on disk, from record number pendingFirst on.
        std::vector<char> pending;
        std::uint32_t pendingFirst = 0;
        std::uint32_t pendingCount = 0;
    };

    // RecordPosition and FieldPosition as plain numbers, -1 for none: they run for every field
    // read or written.
    std::int64_t RecordStart(std::int32_t record) const;
    bool HoldsField(std::int16_t field) const;
    bool IsPending(std::int32_t record) const;
    char* PendingField(std::int32_t record, std::int32_t offset);
    const char* FieldForReading(std::int32_t record, std::int32_t position, std::int32_t offset,
                                std::size_t length);
    // Where a field of the current record lies: Ok with the record's file position and the
    // field's offset in the record, or the result that ends the field operation.
    struct FieldPlace {
        DbfResult result;
        std::int32_t position;
        std::int32_t offset;
    };
    FieldPlace LocateField(std::int16_t field) const;

    State state_;
};

}  // namespace termlink
