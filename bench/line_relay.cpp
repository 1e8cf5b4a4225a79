// A serial line between two tty ends for the transfer benchmark, optionally paced to a baud
// rate as an 8N1 line carries it (10 bits a byte): a byte leaves the relay no sooner than the
// line could have carried it after the bytes before it in the same direction.
//
//   line_relay [--baud B] READY_FILE END_A END_B
//
// An END is "new" (a new pty: the relay holds its master, and its path is written to
// READY_FILE, one a line, once the relay serves) or the path of a tty to open (the far end of
// a simulator or of the raw loop). Bytes are passed on in pieces of at most 16, as a UART's
// receive FIFO hands them over. Runs until it is killed.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kPiece = 16;

void MakeRaw(int fd) {
    termios line{};
    if (tcgetattr(fd, &line) != 0) return;
    cfmakeraw(&line);
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    (void)tcsetattr(fd, TCSANOW, &line);
}

struct End {
    int fd = -1;
    int held = -1;     // a new pty's slave, held so that the line stays up between opens
    std::string path;  // where the other party finds a new pty
};

// where: a device to open, or "new" for a pty made here.
bool OpenEnd(const std::string& where, End* end) {
    if (where != "new") {
        end->fd = open(where.c_str(), O_RDWR | O_NOCTTY);
        if (end->fd >= 0) MakeRaw(end->fd);
        return end->fd >= 0;
    }
    end->fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (end->fd < 0 || grantpt(end->fd) != 0 || unlockpt(end->fd) != 0) return false;
    end->path = ptsname(end->fd);
    end->held = open(end->path.c_str(), O_RDWR | O_NOCTTY);
    if (end->held >= 0) MakeRaw(end->held);
    return end->held >= 0;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t put = write(fd, data, n);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            pollfd entry{fd, POLLOUT, 0};
            (void)poll(&entry, 1, 100);
            continue;
        }
        if (put <= 0) return false;
        data += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

// Whether bytes wait to be read from fd now.
bool Waiting(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

// One direction of the line. byteTime zero: unpaced. Paced, the relay takes at most a FIFO's
// worth of bytes at a time and only once the line is free, so the backlog stays with the sender
// as it would in its serial driver.
void Carry(int from, int to, Clock::duration byteTime) {
    const bool paced = byteTime != Clock::duration::zero();
    std::vector<unsigned char> buffer(paced ? kPiece : 4096);
    Clock::time_point lineFree = Clock::now();
    for (;;) {
        // Bytes that already wait when a piece has gone out follow it on the line without a
        // gap: they leave one line time after it, not one line time after the relay woke up.
        // Otherwise every late wake-up of the relay would lengthen the line's time, and a busy
        // machine would slow the line itself.
        const bool continues = paced && Waiting(from);
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
            // A pty whose other side is closed for now: wait for it to come back.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (paced) {
            const Clock::time_point arrived = Clock::now();
            if (!continues && lineFree < arrived) lineFree = arrived;
            lineFree += byteTime * static_cast<long>(got);
            std::this_thread::sleep_until(lineFree);
        }
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    long baud = 0;
    int arg = 1;
    if (argc > 2 && std::strcmp(argv[1], "--baud") == 0) {
        baud = std::strtol(argv[2], nullptr, 10);
        arg = 3;
    }
    if (argc - arg != 3 || baud < 0) {
        std::fprintf(
            stderr,
            "usage: line_relay [--baud B] READY_FILE END_A END_B (END: new or a tty path)\n");
        return 2;
    }
    End a, b;
    if (!OpenEnd(argv[arg + 1], &a) || !OpenEnd(argv[arg + 2], &b)) {
        std::perror("line_relay");
        return 1;
    }
    const Clock::duration byteTime = baud == 0
                                         ? Clock::duration::zero()
                                         : std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::nanoseconds(10'000'000'000LL / baud));
    {
        const std::string readyFile = argv[arg];
        std::ofstream ready(readyFile + ".part");
        for (const End* end : {&a, &b}) {
            if (!end->path.empty()) ready << end->path << "\n";
        }
        ready.close();
        std::rename((readyFile + ".part").c_str(), readyFile.c_str());  // whole or not at all
    }
    std::thread there([&] { Carry(a.fd, b.fd, byteTime); });
    Carry(b.fd, a.fd, byteTime);
    there.join();
    return 0;
}
