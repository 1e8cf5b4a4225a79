// Progress callbacks of POSIX programs: plain C functions of one or two arguments. The caller
// removes the arguments, so either form returns with the stack as it was.
#include "platform/progress_callback.h"

#include "termlink.h"

namespace termlink::platform {

void CallProgressCallback(std::uintptr_t callback, std::int32_t percent) {
    reinterpret_cast<TlProgressCallback>(callback)(percent);
}

void CallProgressCallback(std::uintptr_t callback, std::int32_t percent, std::int32_t selector) {
    reinterpret_cast<TlProgressCallbackMul>(callback)(percent, selector);
}

}  // namespace termlink::platform
