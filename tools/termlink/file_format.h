// How the tool shows the terminal's files: the list table and one file's details.
#pragma once

#include <termlink.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace termlink::cli {

// The record's name (at most its 32 bytes, up to the first zero), escaped and shown for stream.
std::string RecordName(const FileInfoRecord& record, std::FILE* stream);

// "NUMBER SIZE DATE NAME" lines and a total line; "No files." when count is 0.
void PrintFileTable(const FileInfoRecord* records, std::size_t count, bool deleted,
                    std::FILE* stream);

// name, number, size, date and the further file data, one per line.
void PrintFileDetails(const FileInfoRecord& record, std::FILE* stream);

// "00 1f a0": bytes in hexadecimal.
std::string HexBytes(const std::uint8_t* bytes, std::size_t count);

}  // namespace termlink::cli
