// Texts of the image are GBK (code page 936) bytes: decoding for drawing and for reports.
#pragma once

#include <string>

namespace termlink::apphost {

// Code points of a GBK byte string; a byte sequence that is not GBK becomes U+FFFD.
std::u32string DecodeGbk(const std::string& bytes);

// The same text as UTF-8, for reports.
std::string GbkToUtf8(const std::string& bytes);

}  // namespace termlink::apphost
