/* A callback of the C convention given to the typed stdcall pointer: on 32-bit Windows it must
 * not compile (passed as void * it would, and would unbalance the stack at the first report). */
#include "termlink.h"

static void ShowPercent(int32_t percent) { (void)percent; }

int main(void) {
    TlProgressCallback onProgress = ShowPercent;
    return tlSetProgress(TL_PROGRESS_CALLBACK, (void *)onProgress);
}
