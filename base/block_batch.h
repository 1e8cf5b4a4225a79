// Whole blocks of a transfer gathered in memory and written to a PC file together: one write for
// as many blocks as the batch holds, where small blocks would each cost a write of their own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace termlink {

// Blocks are received straight into the batch (Room), and only a block that came whole is
// committed. Every committed block reaches the file: when the next block would not fit, at
// Flush, and when the batch goes (on a failure path, whose result a failing write cannot
// change). A file the batch writes to therefore only ever ends on a whole block. The file
// outlives the batch.
class BlockBatch {
public:
    // capacity: the largest block that Room will be asked for, or more.
    BlockBatch(std::FILE* file, std::uint32_t capacity);
    ~BlockBatch();
    BlockBatch(const BlockBatch&) = delete;
    BlockBatch& operator=(const BlockBatch&) = delete;

    // Where the next block of n bytes (at most the capacity) is to be received; the blocks
    // committed so far are written first when it would not fit behind them. nullptr when that
    // write failed.
    [[nodiscard]] std::uint8_t* Room(std::uint32_t n);
    // The n bytes at the last Room are a whole block.
    void Commit(std::uint32_t n);
    // Writes every committed block; false when the file did not take them all (then and at
    // every later call).
    [[nodiscard]] bool Flush();

private:
    std::FILE* file_;
    std::uint32_t capacity_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::uint32_t filled_ = 0;
    bool failed_ = false;
};

}  // namespace termlink
