// DbfTable: one open DBF file and the record-oriented operations of the text conversion.
//
// Calling order: DbfOpen, then DbfSelectRecord with DbfReadField or DbfWriteField, then
// DbfClose; or DbfCreate, DbfWriteFields once, then DbfAppendBlankRecord each followed by
// DbfWriteField for its fields, then DbfClose.
//
// Every operation returns a DbfResult (DbfRecordPosition and DbfFieldPosition a position).
// The bytes on disk are those of positioning and writing every field and every header
// rewrite on its own; two buffers only make that fast:
//  - reads are served from a window of whole records read ahead from the file;
//  - appended records are collected and written in batches, each batch followed by the end
//    marker and then by the header with the new count, so the count on disk never includes a
//    record that is not written in full. DbfFlush and DbfClose write what is collected.
// A table belongs to one call on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/pc_file.h"
#include "tables/dbf_format.h"

namespace termlink {

// Text buffers that DbfReadField fills hold at least this many bytes.
constexpr std::size_t kDbfFieldTextBytes = 256;

struct DbfTable {
    PcFile file;                    // none when the table is closed
    DbfHeader header{};             // recordCount counts collected records as well
    std::int32_t currentRecord = 0;
    std::int16_t fieldCount = 0;
    std::array<DbfFieldDescriptor, kDbfMaxFields> fields{};

    // Records wholly inside the file (a file cut short holds fewer than its header counts).
    std::uint32_t storedRecords = 0;

    // Read-ahead window: the file's bytes from windowStart on. Allocated on the first read,
    // no larger than the file needs; its bytes are only ever read after fread filled them.
    std::unique_ptr<char[]> window;
    std::size_t windowCapacity = 0;
    std::int64_t windowStart = 0;
    std::size_t windowLength = 0;

    // Appended records not yet on disk, from record number pendingFirst on.
    std::vector<char> pending;
    std::uint32_t pendingFirst = 0;
    std::uint32_t pendingCount = 0;
};

int DbfOpen(const char* path, DbfTable& table);
int DbfCreate(const char* path, DbfTable& table);
// Takes count descriptors (0 to 256; an 'I' field must be 4 bytes long, else DbfBadLayout),
// computes the lengths and offsets and writes header, descriptors and terminator.
int DbfWriteFields(const DbfFieldDescriptor* descriptors, int count, DbfTable& table);
int DbfAppendBlankRecord(DbfTable& table);
int DbfSelectRecord(std::int32_t record, DbfTable& table);
// File position of record (0 to recordCount - 1 and held by the file), else DbfNoSuchRecord.
std::int32_t DbfRecordPosition(std::int32_t record, const DbfTable& table);
// fieldOffset of field (0 to fieldCount - 1), else DbfNoSuchField.
std::int32_t DbfFieldPosition(std::int16_t field, const DbfTable& table);
// The field of the current record as trimmed text, zero-terminated, into text
// (kDbfFieldTextBytes); length (may be null) receives its length.
int DbfReadField(std::int16_t field, char* text, DbfTable& table, std::size_t* length = nullptr);
// Stores value (trimmed; an 'I' field as a 32-bit integer, any other left-aligned, padded
// with spaces or cut to the field's length) in the field of the current record. The view
// form takes the text's bytes as they are: a caller holding zero bytes cuts the text there.
int DbfWriteField(std::int16_t field, std::string_view value, DbfTable& table);
int DbfWriteField(std::int16_t field, const char* value, DbfTable& table);
// Writes the collected records, the end marker and the header; DbfFileFailed if that fails.
int DbfFlush(DbfTable& table);
// Flushes, closes the file and clears the table. DbfFileFailed when the collected records
// could not be written or the file could not be closed cleanly, else DbfOk.
int DbfClose(DbfTable& table);

}  // namespace termlink
