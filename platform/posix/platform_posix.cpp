// POSIX stand-ins for the platform services: ptys and serial devices for COM ports, device
// folders of SOCK_SEQPACKET sockets for USB terminals, poll() for bounded transfers.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace termlink::platform {
namespace {

// Descriptors are stored as fd + 1 so that a zero Handle always means "none".
Handle FromFd(int fd) { return fd < 0 ? kNoHandle : static_cast<Handle>(fd) + 1; }
int ToFd(Handle handle) { return static_cast<int>(handle - 1); }

// A dummy event: POSIX transfers block in poll() and need no event object.
constexpr Handle kPollEvent = 1;

thread_local void* threadValue = nullptr;

speed_t BaudConstant(std::uint32_t baud) {
    switch (baud) {
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 230400: return B230400;
        default: return B115200;
    }
}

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

bool IsSocket(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

// ---- Module and threads -------------------------------------------------------------------

void RaiseProcessPriority() {
    // Best effort: an unprivileged process may not raise its priority.
    errno = 0;
    int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && current > -5) (void)setpriority(PRIO_PROCESS, 0, -5);
}

bool AllocateThreadSlot() { return true; }
void FreeThreadSlot() {}
void* GetThreadValue() { return threadValue; }
bool SetThreadValue(void* value) {
    threadValue = value;
    return true;
}

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(syscall(SYS_gettid)); }

void SleepMs(std::uint32_t ms) {
    timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

std::uint64_t MonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000000u;
}

// ---- Events and handles -------------------------------------------------------------------

Handle CreateIoEvent() { return kPollEvent; }
void CloseIoEvent(Handle) {}

void CloseDevice(Handle handle) {
    if (handle == kNoHandle) return;
    int fd = ToFd(handle);
    if (!IsSocket(fd)) (void)ioctl(fd, TIOCNXCL);  // let the next owner open the port
    close(fd);
}

// ---- Serial ports -------------------------------------------------------------------------

Handle OpenSerialPort(std::int32_t port) {
    char variable[32];
    std::snprintf(variable, sizeof variable, "TERMLINK_COM%d", static_cast<int>(port));
    std::string path;
    if (const char* configured = std::getenv(variable); configured != nullptr && *configured) {
        path = configured;
    } else {
        if (port < 1) return kNoHandle;
        path = "/dev/ttyS" + std::to_string(port - 1);
    }
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kNoHandle;
    if (!isatty(fd)) {
        close(fd);
        return kNoHandle;
    }
    // Exclusive like a Windows COM port: TIOCEXCL stops other users, the advisory lock also
    // stops root and other descriptors of this process.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return kNoHandle;
    }
    // A fresh open starts with an empty input queue, as a Windows COM driver does: a late answer
    // to an earlier link must not be taken for this link's handshake. Output still on its way
    // (the last command of the previous link) is left alone.
    (void)tcflush(fd, TCIFLUSH);
    return FromFd(fd);
}

bool SetSerialQueues(Handle port, std::uint32_t, std::uint32_t) { return port != kNoHandle; }

bool SetSerialLine(Handle port, std::uint32_t baud, std::uint8_t parity) {
    int fd = ToFd(port);
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);  // binary: no line editing, no character translation
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 2) t.c_cflag |= PARENB;
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK);  // parity checking off
    t.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when nothing is there, so poll() does the waiting
    t.c_cc[VTIME] = 0;
    speed_t speed = BaudConstant(baud);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

bool SetSerialTimeouts(Handle port) { return port != kNoHandle; }  // every wait is bounded by poll()

// ---- USB terminals ------------------------------------------------------------------------

bool FindUsbInterface(int index, std::string* devicePath) {
    const char* root = std::getenv("TERMLINK_USB_DIR");
    if (root == nullptr || *root == '\0' || index < 0) return false;
    DIR* dir = opendir(root);
    if (dir == nullptr) return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::string path = std::string(root) + "/" + entry->d_name;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    if (static_cast<std::size_t>(index) >= names.size()) return false;
    if (devicePath != nullptr) *devicePath = std::string(root) + "/" + names[static_cast<std::size_t>(index)];
    return true;
}

Handle OpenUsbPipe(const std::string& devicePath, int pipeNumber) {
    std::string path = devicePath + "/" + std::to_string(pipeNumber);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return kNoHandle;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNoHandle;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return kNoHandle;
    }
    return FromFd(fd);
}

void RecoverUsbPipe(Handle, Handle) {}  // a socket pipe has no stalled state to clear

// ---- Transfers ----------------------------------------------------------------------------

TransferStatus Write(Handle handle, Handle, const std::uint8_t* data, std::uint32_t n,
                     std::uint32_t timeoutMs, std::uint32_t* moved) {
    *moved = 0;
    if (handle == kNoHandle) return TransferStatus::Refused;
    int fd = ToFd(handle);
    bool packet = IsSocket(fd);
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

TransferStatus Read(Handle handle, Handle, std::uint8_t* buf, std::uint32_t n,
                    std::uint32_t timeoutMs, bool packet, std::uint32_t* moved) {
    *moved = 0;
    if (handle == kNoHandle) return TransferStatus::Refused;
    int fd = ToFd(handle);
    std::uint64_t deadline = MonotonicMs() + timeoutMs;
    if (n == 0) return TransferStatus::Completed;
    if (packet) {
        // One message of the terminal, possibly shorter than asked.
        for (;;) {
            ssize_t r = recv(fd, buf, n, MSG_DONTWAIT);
            if (r > 0) {
                *moved = static_cast<std::uint32_t>(r);
                return TransferStatus::Completed;
            }
            if (r == 0) return TransferStatus::Refused;  // the terminal went away
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return TransferStatus::Refused;
            short ready = WaitReady(fd, POLLIN, deadline);
            if (ready == 0) return TransferStatus::TimedOut;
            if ((ready & POLLIN) == 0) return TransferStatus::Refused;
        }
    }
    // A serial read waits for all n bytes.
    std::uint32_t done = 0;
    while (done < n) {
        ssize_t r = read(fd, buf + done, n - done);
        if (r > 0) {
            done += static_cast<std::uint32_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            short ready = WaitReady(fd, POLLIN, deadline);
            if (ready == 0) break;
            if ((ready & POLLIN) != 0) continue;
        }
        // End of file or an error: the line hung up and nothing more can arrive, which is what
        // a time-out reports.
        break;
    }
    *moved = done;
    return done == n ? TransferStatus::Completed : TransferStatus::TimedOut;
}

}  // namespace termlink::platform
