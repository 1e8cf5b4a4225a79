// Calling the progress callback of an application (progress mode 1).
// Threads: the callback runs on the thread of the transfer that reports.
#pragma once

#include <cstdint>

namespace termlink::platform {

// Calls callback, a stdcall function of the application, with one argument (percent) or with
// two (percent, selector). The library's stack is the same after the call whatever the
// function really takes: on 32-bit Windows a stdcall function removes its own arguments, so a
// callback of the other form would otherwise leave the stack 4 bytes off.
void CallProgressCallback(std::uintptr_t callback, std::int32_t percent);
void CallProgressCallback(std::uintptr_t callback, std::int32_t percent, std::int32_t selector);

}  // namespace termlink::platform
