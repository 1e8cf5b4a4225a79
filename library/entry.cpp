// The library's entry point: the link layer's load, thread and unload steps run first in
// every notification, then those of the legacy layer. Outside Windows there are no thread
// notifications: the platform's thread slot releases a thread's context when the thread ends.
#include "legacy/legacy_lifecycle.h"
#include "link/link_context.h"

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        termlink::OnProcessAttach();
        termlink::legacy::OnProcessAttach();
        break;
    case DLL_THREAD_ATTACH: termlink::OnThreadAttach(); break;
    case DLL_THREAD_DETACH: termlink::OnThreadDetach(); break;
    case DLL_PROCESS_DETACH:
        termlink::OnProcessDetach();
        termlink::legacy::OnProcessDetach();
        break;
    default: break;
    }
    return TRUE;  // the entry always reports success
}

#else

__attribute__((constructor)) static void TermlinkLoad() {
    termlink::OnProcessAttach();
    termlink::legacy::OnProcessAttach();
}

__attribute__((destructor)) static void TermlinkUnload() {
    termlink::OnProcessDetach();
    termlink::legacy::OnProcessDetach();
}

#endif
