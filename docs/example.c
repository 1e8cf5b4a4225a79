/* Finds the terminal, shows its clock and copies a file from it, with the copy's progress. */
#include <stdio.h>

#include "termlink.h"

/* The progress callback: TL_API is the library's calling convention (stdcall on Windows). */
static void TL_API ShowPercent(int32_t percent) {
    printf("\rcopying: %3d%%%s", (int)percent, percent == 100 ? "\n" : "");
    fflush(stdout);
}

static int Report(const char *what, int32_t code) {
    char name[TL_ERROR_NAME_BYTES], sentence[TL_ERROR_SENTENCE_BYTES];
    /* The English name and sentence; tlGetErrMsg gives the GBK message. */
    tlGetErrText(code, name, sizeof name, sentence, sizeof sentence);
    printf("%s: %s (%d) %s\n", what, name, (int)code, sentence);
    return code == TL_OK ? 0 : 1;
}

int main(void) {
    /* Through the typed pointer: a function of another convention does not compile. */
    TlProgressCallback onProgress = ShowPercent;
    uint8_t clock[6];
    ResultCode result;
    const int32_t port = tlCheckPort(); /* 255 (USB), else COM1 to COM4 */
    if (port < 0) return Report("no terminal", port);

    result = tlGetDateTime(port, clock);
    if (result != TL_OK) return Report("clock", result);
    printf("terminal clock: 20%02d-%02d-%02d %02d:%02d:%02d\n", clock[0], clock[1], clock[2],
           clock[3], clock[4], clock[5]);

    /* upload: terminal -> PC */
    tlSetProgress(TL_PROGRESS_CALLBACK, (void *)onProgress);
    result = tlUploadFile(port, "data.dbf", "data.dbf");
    tlSetProgress(TL_PROGRESS_NONE, NULL);
    return Report("upload data.dbf", result);
}
