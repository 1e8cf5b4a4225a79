// Blocks gathered for one write.
#include "base/block_batch.h"

namespace termlink {

BlockBatch::BlockBatch(std::FILE* file, std::uint32_t capacity)
    : file_(file), capacity_(capacity), bytes_(new std::uint8_t[capacity]) {}

BlockBatch::~BlockBatch() { (void)Flush(); }

std::uint8_t* BlockBatch::Room(std::uint32_t n) {
    // filled_ never exceeds capacity_, so this subtraction cannot wrap, whereas filled_ + n could.
    // With capacity 4096 and 3584 filled, 512 bytes remain, so a 1024-byte block flushes first.
    if (n > capacity_ - filled_ && !Flush()) return nullptr;
    return n > capacity_ ? nullptr : bytes_.get() + filled_;
}

void BlockBatch::Commit(std::uint32_t n) {
    // Clamping keeps filled_ within capacity_, which Room's subtraction relies on.
    filled_ += n <= capacity_ - filled_ ? n : capacity_ - filled_;
}

bool BlockBatch::Flush() {
    if (failed_) return false;
    if (filled_ == 0) return true;
    failed_ = std::fwrite(bytes_.get(), 1, filled_, file_) != filled_;
    filled_ = 0;
    return !failed_;
}

}  // namespace termlink
