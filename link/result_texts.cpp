// The English name and sentence of each result code (tlGetErrText): what a program shows or
// logs where the GBK messages of tlGetErrMsg cannot be read, and what the bindings put in
// their exceptions.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/export_guard.h"
#include "termlink.h"

namespace termlink {
namespace {

struct ResultText {
    std::int32_t code;
    const char* name;
    const char* sentence;
};

constexpr ResultText kResultTexts[] = {
    {TL_OK, "Ok", "The operation completed."},
    {TL_INVALID_PARAMETER, "InvalidParameter",
     "The request was refused: the terminal has no such file or number, or an argument is out "
     "of range."},
    {TL_FILE_FORMAT_ERROR, "FileFormatError",
     "A PC file does not have the layout the operation expects."},
    {TL_TIMEOUT, "Timeout", "The terminal did not answer in time."},
    {TL_PROTOCOL_ERROR, "ProtocolError",
     "The terminal did not answer as the protocol expects, or the serial handshake failed."},
    {TL_FILE_OPEN_ERROR, "FileOpenError", "A PC file cannot be opened or created."},
    {TL_PORT_INIT_ERROR, "PortInitError", "The serial port refused its settings."},
    {TL_PORT_IN_USE, "PortInUse",
     "The terminal's USB pipes cannot be opened: another program may hold them."},
    {TL_NO_DEVICE, "NoDevice",
     "No terminal: the port cannot be opened, or no USB terminal matches."},
    {TL_WRITE_FAILED, "WriteFailed", "The system refused to start a write to the terminal."},
    {TL_READ_FAILED, "ReadFailed", "The system refused to start a read from the terminal."},
    {TL_LEGACY_UNAVAILABLE, "LegacyUnavailable",
     "The older library, or its entry, that would serve this call is not installed."},
};

constexpr char kUnknownName[] = "Unknown";
constexpr char kUnknownSentence[] = "Result code %d is not one the library returns.";

constexpr bool FitsItsBuffer() {
    for (const auto& text : kResultTexts) {
        if (std::char_traits<char>::length(text.name) >= TL_ERROR_NAME_BYTES) return false;
        if (std::char_traits<char>::length(text.sentence) >= TL_ERROR_SENTENCE_BYTES) return false;
    }
    // The unknown-code sentence with an 11-character number in place of its "%d".
    return sizeof kUnknownSentence - 2 + 11 <= TL_ERROR_SENTENCE_BYTES;
}
static_assert(FitsItsBuffer(), "every name and sentence fits the buffer sizes of termlink.h");

// Copies text into buffer, cut to bytes - 1 bytes and NUL-terminated; nothing for a null buffer
// or a size below 1.
void CopyCut(const char* text, char* buffer, std::int32_t bytes) {
    if (buffer == nullptr || bytes <= 0) return;
    const std::size_t room = static_cast<std::size_t>(bytes) - 1;
    const std::size_t length = std::min(std::strlen(text), room);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

std::int32_t GetErrText(std::int32_t code, char* name, std::int32_t nameBytes, char* sentence,
                        std::int32_t sentenceBytes) {
    for (const auto& text : kResultTexts) {
        if (text.code == code) {
            CopyCut(text.name, name, nameBytes);
            CopyCut(text.sentence, sentence, sentenceBytes);
            return TL_OK;
        }
    }
    char unknown[TL_ERROR_SENTENCE_BYTES];
    std::snprintf(unknown, sizeof unknown, kUnknownSentence, static_cast<int>(code));
    CopyCut(kUnknownName, name, nameBytes);
    CopyCut(unknown, sentence, sentenceBytes);
    return TL_INVALID_PARAMETER;
}

}  // namespace
}  // namespace termlink

// Nothing here allocates; the guard keeps the rule of every export.
extern "C" TL_EXPORT std::int32_t TL_API tlGetErrText(std::int32_t code, char* name,
                                                      std::int32_t nameBytes, char* sentence,
                                                      std::int32_t sentenceBytes) {
    return termlink::CallWithoutThrowing(std::int32_t{TL_INVALID_PARAMETER}, [&] {
        return termlink::GetErrText(code, name, nameBytes, sentence, sentenceBytes);
    });
}
