// Exports of the table conversion. No link is opened; nothing is shared between calls.
#include <cstdint>

#include "base/export_guard.h"
#include "tables/conversion.h"

namespace termlink {
namespace {

// The delimiter travels in a 32-bit argument; its low byte is the delimiter.
char DelimiterByte(std::int32_t delimiter) {
    return static_cast<char>(static_cast<std::uint8_t>(delimiter & 0xFF));
}

}  // namespace
}  // namespace termlink

extern "C" {

TL_EXPORT ResultCode TL_API tlTxtToDbf(const char* textPath, const char* dbfPath,
                                       std::int32_t delimiter) {
    return termlink::CallWithoutThrowing(termlink::kTableFallback, [&] {
        return termlink::TextToDbf(textPath, dbfPath, termlink::DelimiterByte(delimiter));
    });
}

TL_EXPORT ResultCode TL_API tlDbfToTxt(const char* dbfPath, const char* textPath,
                                       std::int32_t delimiter) {
    return termlink::CallWithoutThrowing(termlink::kTableFallback, [&] {
        return termlink::DbfToText(dbfPath, textPath, termlink::DelimiterByte(delimiter));
    });
}

}  // extern "C"
