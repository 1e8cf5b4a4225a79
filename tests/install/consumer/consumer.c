/* A program written against the installed termlink alone: its headers, and the library found
 * through pkg-config, find_package(termlink) or an SDK's import library. It asks the library for
 * the message of TL_NO_DEVICE and checks the bytes, and it refers to a legacy export, so that
 * both headers and both export groups are linked. Exit status 0 when everything matched. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "termlink.h"
#include "termlink_legacy.h"

int main(void) {
    /* "设备不存在" in GBK */
    static const char expected[] = "\xC9\xE8\xB1\xB8\xB2\xBB\xB4\xE6\xD4\xDA";
    char message[26];
    int32_t linkOk = -1;
    const int32_t result = tlGetErrMsg(TL_NO_DEVICE, message, &linkOk);
    if (result != TL_INVALID_PARAMETER || linkOk != 0 || strcmp(message, expected) != 0) {
        printf("FAILED: tlGetErrMsg(%d) gave %d, linkOk %d\n", TL_NO_DEVICE, (int)result,
               (int)linkOk);
        return 1;
    }
    if (tlHashDeviceName("") == 0) {
        printf("FAILED: tlHashDeviceName gave the selector 0\n");
        return 1;
    }
    /* Linked, not called: it would look for a terminal. */
    int32_t(TL_API* volatile legacy)(void) = thrdQueryStatus;
    if (legacy == NULL) {
        printf("FAILED: no address for the legacy export thrdQueryStatus\n");
        return 1;
    }
    printf("consumer: tlGetErrMsg(%d) = %d, linkOk %d\n", TL_NO_DEVICE, (int)result, (int)linkOk);
    return 0;
}
