/* The ceiling of the transfer benchmark: the stop-and-wait pattern of the file commands with
 * nothing else around it, over the same kinds of link. Blocks of 1024 bytes, a one-byte 0xFE
 * for every block, a 50 ms pause after each open as the library makes, the PC's file read or
 * written block by block.
 *
 *   raw_loop serve pty READY_FILE      the far end on a new pty; its path goes to READY_FILE
 *   raw_loop serve usb DEVICE_FOLDER   the far end as a device folder (packet sockets 2 and 3)
 *   raw_loop download pty|usb PATH FILE    the PC sends FILE, block by block
 *   raw_loop upload pty|usb PATH FILE BYTES the PC fetches BYTES into FILE, block by block
 *
 * A transfer prints "wall_seconds cpu_seconds" of the PC's side and exits 0 when every step
 * was answered as expected. The server runs until it is killed. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { kBlock = 1024, kAck = 0xFE, kSettleMs = 50, kMaxBytes = 16 << 20 };

/* ---- one link: a tty (bytes) or a pair of packet sockets (messages) ------------------------ */

typedef struct Link {
    int in, out; /* the same descriptor on a tty */
    int packet;
} Link;

static int SendAll(const Link* link, const uint8_t* data, size_t n) {
    if (link->packet) return send(link->out, data, n, MSG_NOSIGNAL) == (ssize_t)n;
    size_t done = 0;
    while (done < n) {
        ssize_t put = write(link->out, data + done, n - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return 0;
        done += (size_t)put;
    }
    return 1;
}

/* n bytes from a tty, or one message of up to n bytes from a packet socket (its length must be
 * n). Blocking reads: the loop has nothing else to wait for. */
static int ReceiveAll(const Link* link, uint8_t* buffer, size_t n) {
    if (link->packet) return recv(link->in, buffer, n, 0) == (ssize_t)n;
    size_t done = 0;
    while (done < n) {
        ssize_t got = read(link->in, buffer + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return 0;
        done += (size_t)got;
    }
    return 1;
}

static void MakeRaw(int fd) {
    struct termios line;
    if (tcgetattr(fd, &line) != 0) return;
    cfmakeraw(&line);
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    (void)tcsetattr(fd, TCSANOW, &line);
}

static void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = (uint8_t)(value >> (8 * i));
}

static uint32_t GetLe32(const uint8_t* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

/* ---- the far end ------------------------------------------------------------------------------
 */

/* One transfer: 'D' size, then the blocks with an ACK each and a closing ACK; or 'U' size, ACK,
 * then a block for every go-ahead byte and a closing ACK after the last go-ahead. */
static int ServeOne(const Link* link, uint8_t* store) {
    uint8_t head[5];
    if (!ReceiveAll(link, head, 5)) return 0;
    uint32_t size = GetLe32(head + 1);
    if (size > kMaxBytes) return 0;
    const uint8_t ack = kAck;
    if (head[0] == 'D') {
        if (!SendAll(link, &ack, 1)) return 0;
        for (uint32_t at = 0; at < size; at += kBlock) {
            uint32_t n = size - at < kBlock ? size - at : kBlock;
            if (!ReceiveAll(link, store + at, n) || !SendAll(link, &ack, 1)) return 0;
        }
        return SendAll(link, &ack, 1);
    }
    if (head[0] != 'U' || !SendAll(link, &ack, 1)) return 0;
    uint8_t go = 0;
    for (uint32_t at = 0; at < size; at += kBlock) {
        uint32_t n = size - at < kBlock ? size - at : kBlock;
        if (!ReceiveAll(link, &go, 1) || go != kAck || !SendAll(link, store + at, n)) return 0;
    }
    return ReceiveAll(link, &go, 1) && go == kAck && SendAll(link, &ack, 1);
}

static int ServePty(const char* readyFile, uint8_t* store) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return perror("pty"), 1;
    const char* path = ptsname(master);
    int held = open(path, O_RDWR | O_NOCTTY); /* keeps the line up between the PC's opens */
    MakeRaw(held);
    FILE* ready = fopen(readyFile, "w");
    if (held < 0 || ready == NULL) return perror("pty"), 1;
    fprintf(ready, "%s\n", path);
    fclose(ready);
    Link link = {master, master, 0};
    for (;;)
        (void)ServeOne(&link, store);
}

static int Listen(const char* folder, int pipe) {
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    snprintf(address.sun_path, sizeof address.sun_path, "%s/%d", folder, pipe);
    unlink(address.sun_path);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, (struct sockaddr*)&address, sizeof address) != 0 || listen(fd, 8) != 0) {
        perror(address.sun_path);
        exit(1);
    }
    return fd;
}

/* The PC connects to "2" (it reads there) and then to "3" (it writes there) for every link. */
static int ServeUsb(const char* folder, uint8_t* store) {
    (void)mkdir(folder, 0755);
    int toPc = Listen(folder, 2), fromPc = Listen(folder, 3);
    for (;;) {
        Link link = {accept4(fromPc, NULL, NULL, SOCK_CLOEXEC),
                     accept4(toPc, NULL, NULL, SOCK_CLOEXEC), 1};
        if (link.in >= 0 && link.out >= 0) (void)ServeOne(&link, store);
        close(link.in);
        close(link.out);
    }
    return 0;
}

/* ---- the PC's side ----------------------------------------------------------------------------
 */

static int ConnectPipe(const char* folder, int pipe) {
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    snprintf(address.sun_path, sizeof address.sun_path, "%s/%d", folder, pipe);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

static int OpenLink(const char* kind, const char* path, Link* link) {
    if (strcmp(kind, "usb") == 0) {
        link->packet = 1;
        link->in = ConnectPipe(path, 2);
        link->out = ConnectPipe(path, 3);
    } else {
        link->packet = 0;
        link->in = link->out = open(path, O_RDWR | O_NOCTTY);
        if (link->in >= 0) {
            MakeRaw(link->in);
            tcflush(link->in, TCIOFLUSH);
        }
    }
    if (link->in < 0 || link->out < 0) return 0;
    struct timespec pause = {0, kSettleMs * 1000000L};
    nanosleep(&pause, NULL);
    return 1;
}

static double Seconds(clockid_t clock) {
    struct timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int Download(const Link* link, FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return 0;
    uint8_t head[5] = {'D'}, block[kBlock], ack = 0;
    PutLe32(head + 1, (uint32_t)st.st_size);
    if (!SendAll(link, head, 5) || !ReceiveAll(link, &ack, 1) || ack != kAck) return 0;
    size_t n;
    while ((n = fread(block, 1, kBlock, file)) > 0) {
        if (!SendAll(link, block, n) || !ReceiveAll(link, &ack, 1) || ack != kAck) return 0;
    }
    return ReceiveAll(link, &ack, 1) && ack == kAck;
}

static int Upload(const Link* link, FILE* file, uint32_t size) {
    uint8_t head[5] = {'U'}, block[kBlock], ack = 0;
    const uint8_t go = kAck;
    PutLe32(head + 1, size);
    if (!SendAll(link, head, 5) || !ReceiveAll(link, &ack, 1) || ack != kAck) return 0;
    for (uint32_t at = 0; at < size; at += kBlock) {
        uint32_t n = size - at < kBlock ? size - at : kBlock;
        if (!SendAll(link, &go, 1) || !ReceiveAll(link, block, n)) return 0;
        (void)fwrite(block, 1, n, file);
    }
    return SendAll(link, &go, 1) && ReceiveAll(link, &ack, 1) && ack == kAck;
}

static int Transfer(int argc, char** argv) {
    const int upload = strcmp(argv[1], "upload") == 0;
    if (argc < (upload ? 6 : 5)) return 2;
    FILE* file = fopen(argv[4], upload ? "wb" : "rb");
    if (file == NULL) return perror(argv[4]), 1;
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    Link link;
    int ok = OpenLink(argv[2], argv[3], &link);
    if (ok)
        ok = upload ? Upload(&link, file, (uint32_t)strtoul(argv[5], NULL, 10))
                    : Download(&link, file);
    close(link.in);
    if (link.out != link.in) close(link.out);
    ok = fclose(file) == 0 && ok;
    printf("%.6f %.6f\n", Seconds(CLOCK_MONOTONIC) - wall0,
           Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "serve") == 0) {
        uint8_t* store = calloc(kMaxBytes, 1);
        for (size_t i = 0; store != NULL && i < kMaxBytes; ++i)
            store[i] = (uint8_t)(i * 7 + (i >> 10));
        if (store == NULL) return 1;
        return strcmp(argv[2], "usb") == 0 ? ServeUsb(argv[3], store) : ServePty(argv[3], store);
    }
    if (argc >= 5 && (strcmp(argv[1], "download") == 0 || strcmp(argv[1], "upload") == 0))
        return Transfer(argc, argv);
    fprintf(stderr,
            "usage: raw_loop serve pty READY_FILE | serve usb FOLDER |\n"
            "       download pty|usb PATH FILE | upload pty|usb PATH FILE BYTES\n");
    return 2;
}
