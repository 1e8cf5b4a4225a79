// Progress callbacks of Windows applications: stdcall functions of one or two arguments.
#include "platform/progress_callback.h"

#include "termlink.h"

namespace termlink::platform {

#if defined(__i386__)

// A stdcall callee pops the arguments it believes it has. An application that passes the
// one-argument form where the two-argument form is called (or the other way round) would
// leave this stack 4 bytes off and crash the caller later: easy in VB6 or Delphi, where one
// Mul call with a real selector switches the thread's form. So the stack pointer is kept in
// esi (which a stdcall callee preserves) and put back after the call, whatever was popped.
void CallProgressCallback(std::uintptr_t callback, std::int32_t percent) {
    std::uintptr_t function = callback;
    std::int32_t first = percent;
    std::int32_t unused = 0;
    __asm__ __volatile__(
        "movl %%esp, %%esi\n\t"
        "pushl %1\n\t"
        "call *%0\n\t"
        "movl %%esi, %%esp\n\t"
        : "+a"(function), "+c"(first), "+d"(unused)
        :
        : "esi", "memory", "cc");
}

void CallProgressCallback(std::uintptr_t callback, std::int32_t percent, std::int32_t selector) {
    std::uintptr_t function = callback;
    std::int32_t first = percent;
    std::int32_t second = selector;
    __asm__ __volatile__(
        "movl %%esp, %%esi\n\t"
        "pushl %2\n\t"
        "pushl %1\n\t"
        "call *%0\n\t"
        "movl %%esi, %%esp\n\t"
        : "+a"(function), "+c"(first), "+d"(second)
        :
        : "esi", "memory", "cc");
}

#else

// On 64-bit Windows the caller removes the arguments: either form returns with the stack
// as it was.
void CallProgressCallback(std::uintptr_t callback, std::int32_t percent) {
    reinterpret_cast<TlProgressCallback>(callback)(percent);
}

void CallProgressCallback(std::uintptr_t callback, std::int32_t percent, std::int32_t selector) {
    reinterpret_cast<TlProgressCallbackMul>(callback)(percent, selector);
}

#endif

}  // namespace termlink::platform
