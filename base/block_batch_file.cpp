// Whole blocks gathered for one write.
#include "base/block_batch_file.h"

#include <cstdio>

namespace termlink {

BlockBatchFile::BlockBatchFile(std::uint32_t capacity)
    : capacity_(capacity), bytes_(new std::uint8_t[capacity]) {}

// The body runs before the members are destroyed, so file_ is still open for this last write.
BlockBatchFile::~BlockBatchFile() { (void)Flush(); }

bool BlockBatchFile::Create(const char* path) {
    file_ = OpenPcFileForWriting(path);
    return file_ != nullptr;
}

std::uint8_t* BlockBatchFile::Room(std::uint32_t n) {
    if (n > capacity_ - filled_ && !Flush()) return nullptr;
    // A failed flush leaves filled_ at 0, so a later block would fit without another flush;
    // testing failed_ here still refuses it.
    return file_ == nullptr || failed_ || n > capacity_ ? nullptr : bytes_.get() + filled_;
}

void BlockBatchFile::Commit(std::uint32_t n) {
    filled_ += n <= capacity_ - filled_ ? n : capacity_ - filled_;
}

bool BlockBatchFile::Flush() {
    if (file_ == nullptr || failed_) return false;
    if (filled_ == 0) return true;
    // With item size 1 the result counts bytes, so a partial write fails too.
    failed_ = std::fwrite(bytes_.get(), 1, filled_, file_.get()) != filled_;
    filled_ = 0;
    return !failed_;
}

}  // namespace termlink
