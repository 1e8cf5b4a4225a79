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

// A line as the conversion sees it: its first length bytes, without the line-end bytes at
// their end.
std::string_view LineText(const char* bytes, std::size_t length) {
    while (length > 0 && (bytes[length - 1] == '\r' || bytes[length - 1] == '\n'))
        --length;
    return std::string_view(bytes, length);
}

// Position of the first zero byte of buffer[from, end), or end.
std::size_t ZeroFrom(const char* buffer, std::size_t from, std::size_t end) {
    const void* zero = std::memchr(buffer + from, '\0', end - from);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer)
                           : end;
}

}  // namespace

TextLineReader::TextLineReader(std::FILE* file, std::size_t expectedBytes)
    : file_(file),
      capacity_(expectedBytes < kChunkBytes ? std::max(expectedBytes + 1, kSmallestBuffer)
                                            : kChunkBytes),
      buffer_(new char[capacity_]) {}

TextLineReader::Status TextLineReader::Next(std::string_view* line) {
    for (;;) {
        const std::size_t lineStart = begin_;
        const char* start = buffer_.get() + lineStart;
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
        // A line ends at its first zero byte, if it holds one: the rest of it is not text.
        std::size_t textLength = rawLength;
        if (zero_ < lineStart + rawLength) {
            textLength = zero_ - lineStart;
            zero_ = ZeroFrom(buffer_.get(), begin_, end_);
        }
        const std::size_t lineEndCr = (rawLength > 0 && start[rawLength - 1] == '\r') ? 1 : 0;
        if (rawLength - lineEndCr > kLongestTextLine) return Status::TooLong;
        *line = LineText(start, textLength);
        return Status::Line;
    }
}

void TextLineReader::Refill() {
    // Keep the unfinished line, move it to the front and read behind it.
    const std::size_t kept = end_ - begin_;
    std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
    zero_ -= begin_;  // still the first zero of the kept bytes, or their end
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
    } else {
        end_ += got;
    }
    if (zero_ == kept) zero_ = ZeroFrom(buffer_.get(), kept, end_);
}

}  // namespace termlink
