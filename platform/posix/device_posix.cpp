// An open port or pipe: transfers bounded in time, and closing. A serial port is a terminal
// device in non-blocking mode whose writes and short waits wait in poll(), with a blocking
// second descriptor for the long waits of its reads; a USB pipe is a blocking
// SOCK_SEQPACKET socket whose messages are the terminal's packets, sent without waiting and
// received within the socket's receive time-out.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/platform.h"
#include "platform/posix/descriptor.h"

namespace termlink::platform {

using posix::ToFd;

namespace {

int RemainingMs(std::uint64_t deadline) {
    std::uint64_t now = MonotonicMs();
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

// Waits until fd is ready for events or the deadline passes. Returns the revents, 0 on time-out.
short WaitReady(int fd, short events, std::uint64_t deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, RemainingMs(deadline));
        if (r > 0) return p.revents;
        if (r == 0) return 0;
        if (errno != EINTR) return POLLERR;
    }
}

// The longest one receive waits in the kernel: the kernel keeps a wait this short to within a
// tick of its end, where a longer one may run out late by a good part of itself. A longer wait
// is taken in slices of this length, the last one whatever is left.
constexpr int kReceiveSliceMs = 50;

// One message of the terminal, possibly shorter than asked: one receive that waits in the
// kernel, bounded by the socket's receive time-out. The time-out is set only when the slice
// differs from the one set before (*setSliceMs), which is seldom: a message that comes in time
// costs one system call. A wait that has run out takes only a message that is there already.
TransferStatus ReadMessage(int fd, int* setSliceMs, std::uint8_t* buffer, std::uint32_t n,
                           std::uint64_t deadline, std::uint32_t* moved) {
    for (;;) {
        const int slice = std::min(RemainingMs(deadline), kReceiveSliceMs);
        if (slice > 0 && slice != *setSliceMs) {
            const timeval wait{0, slice * 1000};
            if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0)
                return TransferStatus::Refused;
            *setSliceMs = slice;
        }
        const ssize_t r = recv(fd, buffer, n, slice > 0 ? 0 : MSG_DONTWAIT);
        if (r > 0) {
            *moved = static_cast<std::uint32_t>(r);
            return TransferStatus::Completed;
        }
        if (r == 0) return TransferStatus::Refused;  // the terminal went away
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return TransferStatus::Refused;
        if (slice == 0) return TransferStatus::TimedOut;
        // A slice ran out before the wait: the next one.
    }
}

// A wait at least this long is taken in blocking reads of the line's reader, each of which
// returns with the first bytes there or with none after a tenth of a second (VTIME 1): one
// system call per arrival, where poll() and read() take two. The margin over the tenth covers
// the tick of the kernel's timer, so that a blocking read never runs past the wait's end; a
// shorter wait, and the rest of a longer one, waits in poll(), which keeps it to the
// millisecond.
constexpr int kBlockingReadFloorMs = 120;

// Whether the line behind fd hung up: nothing more can arrive on it.
bool HungUp(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) == 0 && (p.revents & (POLLHUP | POLLERR));
}

// All n bytes from a serial line. port is non-blocking; reader (-1 when there is none) is a
// blocking descriptor of the same line.
TransferStatus ReadAll(int port, int reader, std::uint8_t* buffer, std::uint32_t n,
                       std::uint64_t deadline, std::uint32_t* moved) {
    std::uint32_t done = 0;
    while (done < n) {
        ssize_t r;
        if (reader >= 0 && RemainingMs(deadline) >= kBlockingReadFloorMs) {
            r = read(reader, buffer + done, n - done);
            // A tenth of a second without a byte, or a line that hung up and reads as empty at
            // once: the first is waited on, the second is what a time-out reports.
            if (r == 0 && !HungUp(port)) continue;
        } else {
            // Nothing in time, or the line hung up (no more can arrive): both report a time-out.
            if ((WaitReady(port, POLLIN, deadline) & POLLIN) == 0) break;
            r = read(port, buffer + done, n - done);
        }
        if (r > 0) {
            done += static_cast<std::uint32_t>(r);
            continue;
        }
        if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // End of file or an error: the line hung up and nothing more can arrive, which is what
        // a time-out reports.
        break;
    }
    *moved = done;
    return done == n ? TransferStatus::Completed : TransferStatus::TimedOut;
}

}  // namespace

void Device::Close() noexcept {
    if (handle_ == kNoHandle) return;
    const int fd = ToFd(std::exchange(handle_, kNoHandle));
    if (kind_ == Kind::SerialPort) (void)ioctl(fd, TIOCNXCL);  // let the next owner open the port
    close(fd);
    if (waitHandle_ != kNoHandle) close(ToFd(std::exchange(waitHandle_, kNoHandle)));
}

TransferStatus Device::Write(const std::uint8_t* data, std::uint32_t n, std::uint32_t timeoutMs,
                             std::uint32_t* moved) {
    *moved = 0;
    if (handle_ == kNoHandle) return TransferStatus::Refused;
    const int fd = ToFd(handle_);
    const bool packet = kind_ == Kind::UsbPipe;
    std::uint64_t deadline = MonotonicMs() + timeoutMs;
    std::uint32_t done = 0;
    while (done < n) {  // nothing to send for n == 0: an empty message would read as a hang-up
        ssize_t r = packet ? send(fd, data + done, n - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                           : write(fd, data + done, n - done);
        if (r >= 0) {
            done += static_cast<std::uint32_t>(r);
            if (packet) break;  // one message
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            *moved = done;
            return done == 0 ? TransferStatus::Refused : TransferStatus::Completed;
        }
        short ready = WaitReady(fd, POLLOUT, deadline);
        if (ready == 0) {
            *moved = done;
            return TransferStatus::TimedOut;
        }
        if ((ready & POLLOUT) == 0) {
            *moved = done;
            return done == 0 ? TransferStatus::Refused : TransferStatus::Completed;
        }
    }
    *moved = done;
    return TransferStatus::Completed;
}

// A socket pipe has no stalled state to clear: a refused transfer needs no recovery here.
TransferStatus Device::Read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t timeoutMs,
                            std::uint32_t* moved) {
    *moved = 0;
    if (handle_ == kNoHandle) return TransferStatus::Refused;
    if (n == 0) return TransferStatus::Completed;
    const std::uint64_t deadline = MonotonicMs() + timeoutMs;
    if (kind_ == Kind::UsbPipe)
        return ReadMessage(ToFd(handle_), &receiveSliceMs_, buffer, n, deadline, moved);
    return ReadAll(ToFd(handle_), ToFd(waitHandle_), buffer, n, deadline, moved);  // none: -1
}

}  // namespace termlink::platform
