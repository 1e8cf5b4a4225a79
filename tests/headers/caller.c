/* Both public headers as a caller's program includes them, with a progress callback passed
 * through the typed pointer. Compiled, not run, by headers_test.sh in every language standard
 * a caller may use. */
#include "termlink.h"
#include "termlink_legacy.h"

static void TL_API ShowPercent(int32_t percent) { (void)percent; }

static void TL_API ShowPercentOf(int32_t percent, int32_t deviceSelector) {
    (void)percent;
    (void)deviceSelector;
}

int main(void) {
    TlProgressCallback onProgress = ShowPercent;
    TlProgressCallbackMul onProgressMul = ShowPercentOf;
    FileInfoRecord record;
    TerminalListEntry entry;
    HcSysInfo info;
    record.size = 0;
    entry.port = TL_USB_PORT;
    info.diskTotal = 0;
    (void)onProgress;
    (void)onProgressMul;
    return (int)(record.size + (uint32_t)entry.port + info.diskTotal + (uint32_t)TL_VERSION) == -1;
}
