// Buffered output of the text form.
#include "tables/text_sink.h"

#include <algorithm>

namespace termlink {
namespace {

// The default estimate, SIZE_MAX, is clamped to this 256 KiB; an estimate of 100 bytes is raised
// to 4 KiB.
constexpr std::size_t kLargestBuffer = 256 * 1024;
constexpr std::size_t kSmallestBuffer = 4 * 1024;

}  // namespace

TextSink::TextSink(std::FILE* file, std::size_t expectedBytes)
    : file_(file),
      capacity_(std::clamp(expectedBytes, kSmallestBuffer, kLargestBuffer)),
      buffer_(new char[capacity_]) {}

void TextSink::Drain() {
    // A short write marks the sink as failed for good. The buffer is emptied even so, and its
    // bytes are not tried again.
    if (used_ > 0 && std::fwrite(buffer_.get(), 1, used_, file_) != used_) failed_ = true;
    used_ = 0;
}

bool TextSink::Flush() {
    Drain();
    if (std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

}  // namespace termlink
