// Buffered output of the text form.
#include "tables/text_sink.h"

namespace termlink {
namespace {

constexpr std::size_t kSinkBytes = 256 * 1024;

}  // namespace

TextSink::TextSink(std::FILE* file) : file_(file), buffer_(kSinkBytes) {}

void TextSink::Drain() {
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, file_) != used_) failed_ = true;
    used_ = 0;
}

bool TextSink::Flush() {
    Drain();
    if (std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

}  // namespace termlink
