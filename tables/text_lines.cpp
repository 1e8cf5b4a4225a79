// Line splitting over large reads.
#include "tables/text_lines.h"

#include <algorithm>
#include <cstring>

namespace termlink {
namespace {

// Reads of 256 KiB; a buffer holds at least a longest line and a good read behind it.
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kSmallestBuffer = 4 * (kLongestTextLine + 1);
constexpr char kTextEnd = 0x1A;

// A line as the conversion sees it: up to its first zero byte (the rest of such a line is
// not text), without the line-end bytes at its end.
std::string_view LineText(const char* bytes, std::size_t length) {
    if (const void* zero = std::memchr(bytes, '\0', length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
    }
    while (length > 0 && (bytes[length - 1] == '\r' || bytes[length - 1] == '\n'))
        --length;
    return std::string_view(bytes, length);
}

}  // namespace

TextLineReader::TextLineReader(std::FILE* file, std::size_t expectedBytes)
    : file_(file),
      capacity_(expectedBytes < kChunkBytes ? std::max(expectedBytes + 1, kSmallestBuffer)
                                            : kChunkBytes),
      buffer_(new char[capacity_]) {}

TextLineReader::Status TextLineReader::Next(std::string_view* line) {
    for (;;) {
        const char* start = buffer_.get() + begin_;
        const std::size_t available = end_ - begin_;
        const void* lineFeed = std::memchr(start, '\n', available);
        std::size_t rawLength = 0;
        if (lineFeed != nullptr) {
            rawLength = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - start);
            begin_ += rawLength + 1;
        } else if (atEnd_) {
            if (failed_) return Status::ReadError;
            if (available == 0) return Status::End;
            rawLength = available;
            begin_ = end_;
        } else {
            // A CR before the LF belongs to the line end; anything more makes the line too long.
            if (available > kLongestTextLine + 1) return Status::TooLong;
            Refill();
            continue;
        }
        const std::size_t lineEndCr = (rawLength > 0 && start[rawLength - 1] == '\r') ? 1 : 0;
        if (rawLength - lineEndCr > kLongestTextLine) return Status::TooLong;
        *line = LineText(start, rawLength);
        return Status::Line;
    }
}

void TextLineReader::Refill() {
    // Keep the unfinished line, move it to the front and read behind it.
    const std::size_t kept = end_ - begin_;
    std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    const std::size_t got = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_);
    if (got == 0) {
        atEnd_ = true;
        failed_ = std::ferror(file_) != 0;
        return;
    }
    if (const void* textEnd = std::memchr(buffer_.get() + end_, kTextEnd, got)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(textEnd) - buffer_.get());
        atEnd_ = true;
        return;
    }
    end_ += got;
}

}  // namespace termlink
