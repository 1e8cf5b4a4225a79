/*
 * Converts text between GBK, the locale's encoding and named encodings with iconv. Each conversion
 * opens its own Converter, so no iconv state is carried from one text to the next. Display
 * conversion replaces what it cannot convert, while the command line and ConvertEncoding fail
 * instead, because their result is used as data.
 */
#include <errno.h>
#include <iconv.h>
#include <langinfo.h>

#include <cstring>

#include "text_encoding.h"

namespace termlink::cli {
namespace {

// The locale's encoding. The C locale claims plain ASCII, which cannot show any Chinese
// text at all; the consoles of today read UTF-8, so UTF-8 stands in for it.
std::string LocaleEncoding() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
        std::strcmp(codeset, "ASCII") == 0) {
        return "UTF-8";
    }
    return codeset;
}

// Owns the iconv handle and closes it once; copying is deleted because two owners would both close
// it. Check Usable before calling Convert.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : handle_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (Usable()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts text; an unconvertible or invalid byte is replaced by '?' when replace is
    // set, else the conversion fails.
    std::optional<std::string> Convert(std::string_view text, bool replace) {
        std::string output;
        char buffer[1024];
        char* input = const_cast<char*>(text.data());
        std::size_t inputLeft = text.size();
        // iconv itself advances input and lowers inputLeft, so after E2BIG, a full buffer, the
        // next round resumes where it stopped. Each round saves the buffer before errno is judged,
        // which keeps the part converted ahead of a bad byte: "ab" and a lone 0xFF from GBK give
        // "ab?".
        while (inputLeft > 0) {
            char* out = buffer;
            std::size_t outLeft = sizeof buffer;
            std::size_t status = iconv(handle_, &input, &inputLeft, &out, &outLeft);
            output.append(buffer, static_cast<std::size_t>(out - buffer));
            if (status != static_cast<std::size_t>(-1) || errno == E2BIG) {
                continue;
            }
            if (!replace) {
                return std::nullopt;
            }
            // EILSEQ or EINVAL (cut sequence at the end): skip one byte.
            output.push_back('?');
            ++input;
            --inputLeft;
            // Clears any shift state left by the bad sequence before the next byte is read.
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        // A stateful target encoding may need closing bytes to return to its initial state; this
        // call writes them.
        iconv(handle_, nullptr, nullptr, &out, &outLeft);
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        return output;
    }

private:
    iconv_t handle_;
};

}  // namespace

std::string GbkForDisplay(std::string_view gbk, std::FILE*) {
    if (IsAscii(gbk)) {
        return std::string(gbk);
    }
    Converter converter(LocaleEncoding(), "GBK");
    if (!converter.Usable()) {
        // With no converter for the locale, the GBK bytes go out unchanged.
        return std::string(gbk);
    }
    // Dereferencing is valid because Convert returns nullopt only when replace is false.
    return *converter.Convert(gbk, true);
}

std::optional<std::string> ConvertEncoding(std::string_view text, const std::string& from,
                                           const std::string& to, std::string& reason) {
    Converter converter(to, from);
    if (!converter.Usable()) {
        reason = "cannot convert from " + from + " to " + to + " (an unknown encoding?)";
        return std::nullopt;
    }
    std::optional<std::string> converted = converter.Convert(text, false);
    if (!converted) {
        reason = "the text holds bytes that are not " + from + " or characters that " + to +
                 " cannot hold";
    }
    return converted;
}

std::string CommandLineForDisplay(std::string_view text) { return std::string(text); }

void WriteText(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

std::optional<std::string> GbkFromCommandLine(std::string_view text) {
    if (IsAscii(text)) {
        return std::string(text);
    }
    Converter converter("GBK", LocaleEncoding());
    if (!converter.Usable()) {
        return std::nullopt;
    }
    return converter.Convert(text, false);
}

}  // namespace termlink::cli
