/*
 * Turns GBK bytes into code points and, from those, UTF-8. DecodeGbk passes bytes below 0x80
 * straight through and sends a lead byte with its follower through iconv as a pair. The iconv
 * descriptor is opened at the first such pair and then reused within that call, so plain ASCII
 * text never needs one. No error is reported: undecodable bytes and a converter that cannot be
 * opened both come out as U+FFFD.
 */
#include "gbk_text.h"

#include <iconv.h>

#include <memory>

namespace termlink::apphost {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct IconvCloser {
    void operator()(void* descriptor) const { iconv_close(static_cast<iconv_t>(descriptor)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter OpenConverter() {
    iconv_t descriptor = iconv_open("UTF-32LE", "GBK");
    // iconv_open signals failure with -1 rather than null. Mapping that to null keeps the deleter
    // away from an invalid descriptor and gives ConvertPair something to test.
    return Converter(descriptor == reinterpret_cast<iconv_t>(-1) ? nullptr : descriptor);
}

// One double-byte GBK character through iconv; U+FFFD when it is not one.
char32_t ConvertPair(const Converter& converter, unsigned char lead, unsigned char trail) {
    if (!converter) {
        return kReplacement;
    }
    char input[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char output[4] = {};
    char* in = input;
    char* out = reinterpret_cast<char*>(output);
    size_t inLeft = sizeof input;
    size_t outLeft = sizeof output;
    // Resets the conversion state, so a pair that failed earlier cannot affect this one.
    iconv(static_cast<iconv_t>(converter.get()), nullptr, nullptr, nullptr, nullptr);
    if (iconv(static_cast<iconv_t>(converter.get()), &in, &inLeft, &out, &outLeft) ==
            static_cast<size_t>(-1) ||
        outLeft != 0) {
        return kReplacement;
    }
    return static_cast<char32_t>(output[0] | output[1] << 8 | output[2] << 16 | output[3] << 24);
}

void AppendUtf8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | codePoint >> 6);
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        // U+4E2D becomes E4 B8 AD: the top 4 bits, then two groups of 6.
        text += static_cast<char>(0xE0 | codePoint >> 12);
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | codePoint >> 18);
        text += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

std::u32string DecodeGbk(const std::string& bytes) {
    std::u32string decoded;
    Converter converter;
    for (size_t at = 0; at < bytes.size(); ++at) {
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            decoded += static_cast<char32_t>(lead);
            continue;
        }
        // 0x80, 0xFF and a lead byte at the very end of the string each become one U+FFFD.
        const bool pair = lead >= 0x81 && lead <= 0xFE && at + 1 < bytes.size();
        if (!pair) {
            decoded += kReplacement;
            continue;
        }
        if (!converter) {
            converter = OpenConverter();
        }
        decoded += ConvertPair(converter, lead, static_cast<unsigned char>(bytes[at + 1]));
        // The trail byte is consumed even when the pair did not convert, so a bad pair gives one
        // U+FFFD, not two.
        ++at;
    }
    return decoded;
}

std::string GbkToUtf8(const std::string& bytes) {
    std::string text;
    for (char32_t codePoint : DecodeGbk(bytes)) {
        AppendUtf8(text, codePoint);
    }
    return text;
}

}  // namespace termlink::apphost
