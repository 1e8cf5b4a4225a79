/* A program that loads termlink.dll at run time, as Delphi, VB6 and C# programs do: every
 * entry point found by its undecorated name with GetProcAddress and called through a stdcall
 * pointer. Run under wine against the terminal simulator on the COM port that
 * TERMLINK_NATIVE_PEER_PORT names. Exits 0 when every step gave what the header promises. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "termlink.h"

/* These types repeat the header's signatures by hand, and the casts below stop the compiler from
   comparing them. In 32-bit stdcall the called function pops its arguments, so a wrong count or
   convention here upsets the stack; change them together with termlink.h. */
typedef int32_t(__stdcall* HashFunction)(const char*);
typedef int32_t(__stdcall* MessageFunction)(int32_t, char*, int32_t*);
typedef int32_t(__stdcall* ListFunction)(int32_t, FileInfoRecord*, int32_t*);
typedef int32_t(__stdcall* MemoryDownloadFunction)(int32_t, int32_t, uint32_t, int32_t,
                                                   const void*);
typedef int32_t(__stdcall* MemoryUploadFunction)(int32_t, int32_t, uint32_t, int32_t*, void*);
typedef int32_t(__stdcall* ItemReadFunction)(int32_t, int32_t, char*);
typedef int32_t(__stdcall* ProgressFunction)(int32_t, void*);

static int failures = 0;
/* Progress leaves its findings in these two for main to check; -1 is no percentage, so it shows
   that no report has come. */
static int reports = 0;
static int lastPercent = -1;

static void Expect(int passed, const char* what) {
    printf("%s: %s\n", passed ? "ok" : "FAILED", what);
    if (!passed) ++failures;
}

/* The library calls this through a plain void pointer, so nothing but the declaration here keeps
   the convention and the argument right. */
static void __stdcall Progress(int32_t percent) {
    ++reports;
    lastPercent = percent;
}

/* Counts a missing export instead of stopping, so that one run names all the missing ones. The
   caller must look at failures before it uses a returned pointer, which may be NULL. */
static FARPROC Find(HMODULE library, const char* name) {
    FARPROC entry = GetProcAddress(library, name);
    if (entry == NULL) {
        printf("FAILED: termlink.dll exports no %s\n", name);
        ++failures;
    }
    return entry;
}

int main(void) {
    const char* portText = getenv("TERMLINK_NATIVE_PEER_PORT");
    HMODULE library;
    int32_t port, count = -1, linkOk = -1, length;
    FileInfoRecord records[8];
    char message[26], item[256];
    unsigned char written[700], read[700];
    int i;

    if (portText == NULL) {
        fprintf(stderr, "TERMLINK_NATIVE_PEER_PORT names no port\n");
        return 2;
    }
    port = atoi(portText);
    library = LoadLibraryA("termlink.dll");
    if (library == NULL) {
        fprintf(stderr, "termlink.dll does not load (error %lu)\n", GetLastError());
        return 2;
    }
    {
        HashFunction hash = (HashFunction)(void*)Find(library, "tlHashDeviceName");
        MessageFunction messageOf = (MessageFunction)(void*)Find(library, "tlGetErrMsg");
        ListFunction list = (ListFunction)(void*)Find(library, "tlGetNormalFileList");
        MemoryDownloadFunction download =
            (MemoryDownloadFunction)(void*)Find(library, "tlDownloadMemory");
        MemoryUploadFunction upload = (MemoryUploadFunction)(void*)Find(library, "tlUploadMemory");
        ItemReadFunction readItem = (ItemReadFunction)(void*)Find(library, "tlGetMachSysInfo");
        ProgressFunction setProgress = (ProgressFunction)(void*)Find(library, "tlSetProgress");
        /* Nothing but Find has touched failures so far, so a count above zero means that at least
           one pointer is NULL and must not be called. */
        if (failures != 0) return 1;

        /* The linked caller expects the same 56 for "abc": the case of these letters does not
           change the hash. */
        Expect(hash("ABC") == 56, "tlHashDeviceName(\"ABC\") is 56");
        Expect(messageOf(0, message, &linkOk) == 0 && linkOk == 1 &&
                   strcmp(message, "\xB2\xD9\xD7\xF7\xB3\xC9\xB9\xA6") == 0,
               "tlGetErrMsg(0) gives the GBK success message");
        Expect(list(port, records, &count) == TL_OK && count == 0,
               "an empty terminal lists no file");

        /* The values repeat every 256 bytes, so 700 bytes hold each value at least twice, zero
           included (at i = 0x5A). */
        for (i = 0; i < (int)sizeof written; ++i)
            written[i] = (unsigned char)(i ^ 0x5A);
        Expect(setProgress(TL_PROGRESS_CALLBACK, (void*)Progress) == 0,
               "tlSetProgress takes a callback");
        Expect(download(port, 3, 0x1000, (int32_t)sizeof written, written) == TL_OK,
               "tlDownloadMemory writes 700 bytes");
        /* Two reports or more mean that at least one came before the closing 100. */
        Expect(reports >= 2 && lastPercent == 100, "the callback heard the transfer end at 100");
        setProgress(TL_PROGRESS_NONE, NULL);
        /* length works both ways: it goes in as the room in read, 700, and comes back as the
           number of bytes delivered. */
        length = (int32_t)sizeof read;
        /* Clearing the buffer keeps leftover stack bytes from passing for uploaded data. */
        memset(read, 0, sizeof read);
        Expect(upload(port, 3, 0x1000, &length, read) == TL_OK && length == (int32_t)sizeof read &&
                   memcmp(written, read, sizeof read) == 0,
               "tlUploadMemory reads the same 700 bytes back");
        Expect(readItem(port, 2, item) == TL_OK && item[0] != '\0',
               "tlGetMachSysInfo reads system item 2");
    }
    /* The function pointers went out of scope with the block above, so none can be called once the
       library is unloaded. */
    FreeLibrary(library);
    printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
