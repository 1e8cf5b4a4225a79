/* The library's side of the transfer benchmark: one file command through the library, timed,
 * or a fleet of USB terminals served by one thread each.
 *
 *   transfer_bench download PORT FILE NAME     tlDownloadFileMul: FILE to the terminal as NAME
 *   transfer_bench upload PORT NAME FILE       tlUploadFileMul: NAME from the terminal into FILE
 *   transfer_bench fleet COUNT ROUNDS FILE     COUNT threads, one per USB terminal term-00 ...
 *                                              of $TERMLINK_USB_DIR; each sends FILE ROUNDS times
 *                                              and fetches it back, every byte compared
 *
 * Prints "wall_seconds cpu_seconds" (the fleet adds "bytes_moved failures") and exits 0 when
 * every call returned TL_OK (and, for the fleet, every byte came back as it was sent). */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "termlink.h"

static double Seconds(clockid_t clock) {
    struct timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

/* The whole of a file, or NULL. */
static unsigned char* ReadWhole(const char* path, long* size) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return NULL;
    unsigned char* data = NULL;
    if (fseek(file, 0, SEEK_END) == 0 && (*size = ftell(file)) >= 0 &&
        fseek(file, 0, SEEK_SET) == 0) {
        data = malloc((size_t)*size + 1);
        if (data != NULL && fread(data, 1, (size_t)*size, file) != (size_t)*size) {
            free(data);
            data = NULL;
        }
    }
    fclose(file);
    return data;
}

typedef struct FleetMember {
    int index, rounds;
    const char* file;
    const unsigned char* expected;
    long size;
    long long moved;
    int failures;
} FleetMember;

static void* RunMember(void* argument) {
    FleetMember* member = argument;
    char device[512], name[32], back[64];
    snprintf(device, sizeof device, "%s/term-%02d", getenv("TERMLINK_USB_DIR"), member->index);
    snprintf(name, sizeof name, "fleet-%02d.bin", member->index);
    snprintf(back, sizeof back, "fleet-%02d.back", member->index);
    const int32_t selector = tlHashDeviceName(device);
    for (int round = 0; round < member->rounds; ++round) {
        ResultCode sent = tlDownloadFileMul(TL_USB_PORT, member->file, name, selector);
        ResultCode fetched =
            sent == TL_OK ? tlUploadFileMul(TL_USB_PORT, name, back, selector) : sent;
        long size = -1;
        unsigned char* got = fetched == TL_OK ? ReadWhole(back, &size) : NULL;
        if (got == NULL || size != member->size ||
            memcmp(got, member->expected, (size_t)size) != 0) {
            ++member->failures;
        } else {
            member->moved += 2LL * size;
        }
        free(got);
        remove(back);
    }
    return NULL;
}

static int Fleet(int count, int rounds, const char* file) {
    if (count < 1 || count > 64 || rounds < 1 || getenv("TERMLINK_USB_DIR") == NULL) return 2;
    long size = 0;
    unsigned char* expected = ReadWhole(file, &size);
    if (expected == NULL) return perror(file), 1;
    FleetMember members[64];
    pthread_t threads[64];
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < count; ++i) {
        members[i] = (FleetMember){i, rounds, file, expected, size, 0, 0};
        pthread_create(&threads[i], NULL, RunMember, &members[i]);
    }
    long long moved = 0;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        pthread_join(threads[i], NULL);
        moved += members[i].moved;
        failures += members[i].failures;
    }
    printf("%.6f %.6f %lld %d\n", Seconds(CLOCK_MONOTONIC) - wall0,
           Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0, moved, failures);
    free(expected);
    return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "fleet") == 0)
        return Fleet(atoi(argv[2]), atoi(argv[3]), argv[4]);
    if (argc == 5 && (strcmp(argv[1], "download") == 0 || strcmp(argv[1], "upload") == 0)) {
        const int32_t port = atoi(argv[2]);
        const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        ResultCode result = strcmp(argv[1], "download") == 0
                                ? tlDownloadFileMul(port, argv[3], argv[4], 0)
                                : tlUploadFileMul(port, argv[3], argv[4], 0);
        printf("%.6f %.6f\n", Seconds(CLOCK_MONOTONIC) - wall0,
               Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
        if (result != TL_OK)
            fprintf(stderr, "transfer_bench: %s: result %d\n", argv[1], (int)result);
        return result == TL_OK ? 0 : 1;
    }
    fprintf(stderr,
            "usage: transfer_bench download PORT FILE NAME | upload PORT NAME FILE | fleet COUNT "
            "ROUNDS FILE\n");
    return 2;
}
