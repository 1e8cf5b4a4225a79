// The library's entry point: the link layer's load, thread and unload steps run first in
// every notification, then those of the legacy layer.
#include "legacy/legacy_lifecycle.h"
#include "link/link_context.h"
#include "platform/platform.h"

namespace {

void LegacyAttach() { termlink::legacy::OnProcessAttach(); }

void LegacyDetach() { termlink::legacy::OnProcessDetach(); }

}  // namespace

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            termlink::platform::SetModuleHandle(reinterpret_cast<termlink::platform::Handle>(instance));
            termlink::OnProcessAttach();
            LegacyAttach();
            break;
        case DLL_THREAD_ATTACH: termlink::OnThreadAttach(); break;
        case DLL_THREAD_DETACH: termlink::OnThreadDetach(); break;
        case DLL_PROCESS_DETACH:
            termlink::OnProcessDetach();
            LegacyDetach();
            break;
        default: break;
    }
    return TRUE;  // the entry always reports success
}

#else

__attribute__((constructor)) static void TermlinkLoad() {
    termlink::OnProcessAttach();
    LegacyAttach();
}

__attribute__((destructor)) static void TermlinkUnload() {
    termlink::OnProcessDetach();
    LegacyDetach();
}

#endif
