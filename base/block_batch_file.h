// A PC file that a transfer's whole blocks are written to in batches: one write for as many
// blocks as the batch holds, where small blocks would each cost a write of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "base/pc_file.h"

namespace termlink {

// Blocks are received straight into the batch (Room), and only a block that came whole is
// committed. Every committed block reaches the file: when the next block would not fit, at
// Flush, and when the object goes (on a failure path, whose result a failing write cannot
// change), before the file is closed. The file therefore only ever ends on a whole block.
class BlockBatchFile {
public:
    // capacity: the largest block that Room will be asked for, or more. Its buffer is
    // allocated here, before any file is touched.
    explicit BlockBatchFile(std::uint32_t capacity);
    ~BlockBatchFile();
    BlockBatchFile(const BlockBatchFile&) = delete;
    BlockBatchFile& operator=(const BlockBatchFile&) = delete;

    // Once, before the first block: creates (or empties) the PC file the blocks go to
    // (OpenPcFileForWriting); false when it cannot be opened.
    [[nodiscard]] bool Create(const char* path);

    // Where the next block of n bytes (at most the capacity) is to be received; the blocks
    // committed so far are written first when it would not fit behind them. nullptr when that
    // write failed, or no file is open.
    [[nodiscard]] std::uint8_t* Room(std::uint32_t n);
    // The n bytes at the last Room are a whole block.
    void Commit(std::uint32_t n);
    // Writes every committed block; false when the file did not take them all (then and at
    // every later call), or no file is open.
    [[nodiscard]] bool Flush();

private:
    std::uint32_t capacity_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    PcFile file_;
    std::uint32_t filled_ = 0;
    bool failed_ = false;
};

}  // namespace termlink
