// Buffered output of the text form: bytes are collected and written in large pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace termlink {

class TextSink {
public:
    // file: opened for binary writing; stays owned by the caller. expectedBytes (an estimate
    // of the output) keeps the buffer of a small output small.
    explicit TextSink(std::FILE* file, std::size_t expectedBytes = SIZE_MAX);

    void Append(const char* bytes, std::size_t length) {
        if (used_ + length > capacity_) Drain();
        // Drain empties the buffer, and no single append (a value, a field line) is larger.
        std::memcpy(buffer_.get() + used_, bytes, length);
        used_ += length;
    }
    void Append(char byte) {
        if (used_ == capacity_) Drain();
        buffer_[used_++] = byte;
    }

    // Room for up to length bytes written in place, then kept with Commit(bytes written);
    // nullptr when length is more than the buffer holds.
    char* Claim(std::size_t length) {
        if (used_ + length > capacity_) {
            if (length > capacity_) return nullptr;
            Drain();
        }
        return buffer_.get() + used_;
    }
    void Commit(std::size_t length) { used_ += length; }

    // Writes what is collected. false when this or any earlier write failed.
    bool Flush();

private:
    void Drain();

    std::FILE* file_;
    std::size_t capacity_;  // at least 4 KiB: room for any one append
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace termlink
