/* A program as an integrator writes it in C: the public header and the import library, no
 * more. Run under wine against the terminal simulator, which serves the COM port that
 * TERMLINK_NATIVE_PEER_PORT names. Exits 0 when every step gave what the header promises. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "termlink.h"

static int failures = 0;

/* Counts a failed step and carries on, so one run reports every broken promise; trouble with the
   setup makes main return 2 instead. */
static void Expect(int passed, const char* what) {
    printf("%s: %s\n", passed ? "ok" : "FAILED", what);
    if (!passed) ++failures;
}

int main(void) {
    const char* portText = getenv("TERMLINK_NATIVE_PEER_PORT");
    char folder[MAX_PATH], backFolder[300], source[300], target[300], message[26];
    int32_t port, linkOk = -1, count = -1, i;
    FileInfoRecord records[8];
    uint8_t clock[6];
    FILE* file;
    char content[3000], back[3000];

    if (portText == NULL) {
        fprintf(stderr, "TERMLINK_NATIVE_PEER_PORT names no port\n");
        return 2;
    }
    port = atoi(portText);
    /* The 40 bytes held back here are the room for the suffix added below: 16 characters of
       prefix, at most 10 digits of process id and the zero make 27. */
    if (GetTempPathA(MAX_PATH - 40, folder) == 0) return 2;
    snprintf(folder + strlen(folder), 40, "termlink-caller-%lu", GetCurrentProcessId());
    if (!CreateDirectoryA(folder, NULL)) return 2;

    /* linkOk starts at -1, so a 0 here must have been written by the call. */
    Expect(tlGetErrMsg(TL_NO_DEVICE, message, &linkOk) == -100 && linkOk == 0 &&
               strcmp(message, "\xC9\xE8\xB1\xB8\xB2\xBB\xB4\xE6\xD4\xDA") == 0,
           "tlGetErrMsg gives the GBK message of -107 and its link flag");
    Expect(tlHashDeviceName("abc") == 56, "tlHashDeviceName(\"abc\") is 56");

    /* The pattern runs through every byte value, zero and line ends included (i = 1 gives 10, a
       newline), so a transfer that treats the data as text shows up in the comparison. */
    for (i = 0; i < (int)sizeof content; ++i)
        content[i] = (char)(i * 7 + 3);
    snprintf(source, sizeof source, "%s\\Caller.DAT", folder);
    /* Only the name is made here: the folder must not exist yet, because the upload below is
       expected to create it. */
    snprintf(backFolder, sizeof backFolder, "%s\\back", folder);
    snprintf(target, sizeof target, "%s\\caller.dat", backFolder);
    file = fopen(source, "wb");
    if (file == NULL || fwrite(content, 1, sizeof content, file) != sizeof content) {
        fprintf(stderr, "cannot write %s\n", source);
        return 2;
    }
    /* Closing flushes the stdio buffer; before that the library could read a file that is still
       short. */
    fclose(file);

    /* The full PC path also serves as the terminal name; the list below must show just its last
       part. */
    Expect(tlDownloadFile(port, source, source) == TL_OK, "tlDownloadFile sends the file");
    Expect(tlGetNormalFileList(port, records, &count) == TL_OK && count == 1 &&
               strcmp(records[0].name, "caller.dat") == 0 && records[0].size == sizeof content,
           "tlGetNormalFileList lists it, lower-cased, with its size");
    Expect(tlUploadFile(port, "CALLER.DAT", target) == TL_OK,
           "tlUploadFile fetches it into a new folder");
    file = fopen(target, "rb");
    Expect(file != NULL && fread(back, 1, sizeof back, file) == sizeof back &&
               memcmp(content, back, sizeof back) == 0,
           "the fetched file holds the same bytes");
    if (file != NULL) fclose(file);
    Expect(tlGetDateTime(port, clock) == TL_OK && clock[1] >= 1 && clock[1] <= 12,
           "tlGetDateTime reads a clock with a month");
    Expect(tlGetFileInfo(port, "nothing.here", &records[0]) == TL_INVALID_PARAMETER,
           "tlGetFileInfo of a missing file is refused");
    Expect(tlDownloadFile(port, "no such file", "x") == TL_FILE_OPEN_ERROR,
           "a missing PC file gives -104");

    /* Files go before folders and the inner folder before the outer one, since RemoveDirectoryA
       takes only empty folders. */
    DeleteFileA(target);
    DeleteFileA(source);
    RemoveDirectoryA(backFolder);
    RemoveDirectoryA(folder);
    printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
