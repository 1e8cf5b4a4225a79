// The opening that every command on one named terminal file shares (download, upload, file
// information, delete), before its own steps:
//
//      step                                    a failing step ends the command with
//      the terminal name reduced               -100 (absent, or over 259 characters)
//      (the command's PC-side preparation)
//      the link opened                         its code
//   1  → letter                                not examined
//   2  ← letter, N[, block size (16-bit)]      its code; N of 0 or beyond what the command
//                                              can serve, or a block size of 0: -103
#pragma once

#include <cstdint>

#include "protocol/exchange.h"
#include "protocol/file_entry.h"

namespace termlink {

// Every N the one-byte field can announce: what a command whose field lies in the name
// buffer can serve.
constexpr std::uint32_t kAnyNameField = 0xFF;

// The reply head of one file command.
struct FileCommandHead {
    std::uint8_t letter;
    bool announcesBlockSize;         // the transfers: N, then the block size
    std::uint32_t longestNameField;  // the largest N the command's buffers can serve
};

// One command on a named terminal file: the name the terminal knows it by and what the reply
// head announced. A name field of 0 bytes names no file and blocks of 0 bytes never finish one,
// so both end the command with -103.
class FileCommand {
public:
    explicit FileCommand(const FileCommandHead& head) : head_(head) {}
    FileCommand(const FileCommand&) = delete;
    FileCommand& operator=(const FileCommand&) = delete;

    // The name the terminal knows the file by; first of all, before the PC side is touched.
    [[nodiscard]] ResultCode ReduceName(const char* terminalName);
    // Once the exchange is made: its open result, then steps 1 and 2.
    [[nodiscard]] ResultCode Start(Exchange& exchange);

    const char* Name() const { return name_; }
    std::uint32_t FieldLength() const { return fieldLength_; }
    std::uint32_t BlockSize() const { return blockSize_; }

    // The name field of upload, file information and delete (BuildFilledNameField).
    ResultCode SendFilledNameField(Exchange& exchange, OnFailure onFailure) const;

private:
    FileCommandHead head_;
    char name_[kPathBufferBytes] = {};
    std::uint32_t fieldLength_ = 0;
    std::uint32_t blockSize_ = 0;
};

}  // namespace termlink
