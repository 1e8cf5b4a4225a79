// Lines of a text file, read as the Windows text mode presents them: CR LF is one line end,
// and a Ctrl-Z byte (0x1A) ends the text. Both builds read alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace termlink {

// Longest line the conversion takes, without its line end (one line buffer of 5120 bytes).
constexpr std::size_t kLongestTextLine = 5119;

class TextLineReader {
public:
    enum class Status {
        Line,       // *line holds the next line
        End,        // no more lines
        TooLong,    // the next line is longer than kLongestTextLine; reading stops here
        ReadError,  // the file could not be read
    };

    // file: opened for binary reading; stays owned by the caller. expectedBytes (the file's
    // size, if known) keeps the buffer of a small file small.
    explicit TextLineReader(std::FILE* file, std::size_t expectedBytes = SIZE_MAX);

    // The next line: its bytes up to the first zero byte, if any, without the CR and LF bytes
    // at its end. A last line without a line end is a line as well. *line stays valid until
    // the next call.
    Status Next(std::string_view* line);

private:
    void Refill();

    std::FILE* file_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;  // filled by fread before any byte is looked at
    std::size_t begin_ = 0;           // first byte not yet returned
    std::size_t end_ = 0;             // end of the bytes read
    // First zero byte from begin_ on (end_ when there is none): looked for once per read and
    // after each line that holds one, not in every line.
    std::size_t zero_ = 0;
    bool atEnd_ = false;  // no more bytes will come
    bool failed_ = false;
};

}  // namespace termlink
