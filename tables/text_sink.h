// Buffered output of the text form: bytes are collected and written in large pieces.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace termlink {

class TextSink {
public:
    // file: opened for binary writing; stays owned by the caller.
    explicit TextSink(std::FILE* file);

    void Append(const char* bytes, std::size_t length) {
        if (used_ + length > buffer_.size()) Drain();
        // Drain empties the buffer, and no single append is larger than it.
        std::memcpy(buffer_.data() + used_, bytes, length);
        used_ += length;
    }
    void Append(char byte) {
        if (used_ == buffer_.size()) Drain();
        buffer_[used_++] = byte;
    }

    // Writes what is collected. false when this or any earlier write failed.
    bool Flush();

private:
    void Drain();

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace termlink
