// Result codes and their messages (GBK bytes, code page 936).
#pragma once

#include <cstdint>

#include "termlink.h"

namespace termlink {

struct ResultCodeInfo {
    ResultCode code;
    const char* message;  // GBK, NUL-terminated
    bool success;
    bool linkOk;  // the cause lies on the PC side or in the request
};

// The entry of a listed code, or nullptr.
const ResultCodeInfo* FindResultCode(std::int32_t code);

// Bytes a message buffer of tlGetErrMsg must hold (unknown-code text with INT_MIN + NUL).
constexpr std::size_t kErrorMessageBytes = 26;

}  // namespace termlink
