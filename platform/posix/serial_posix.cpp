// Serial ports: the device named by $TERMLINK_COMn (else /dev/ttyS(n-1)), opened exclusively
// and set to a raw line. The port is opened twice: a non-blocking descriptor for writes and
// short waits, bounded by poll(), and a blocking one for reads that wait a tenth of a second
// at most in the kernel (VMIN 0, VTIME 1). No driver queue sizes are set.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/posix/descriptor.h"

namespace termlink::platform {

using posix::UniqueDescriptor;

namespace {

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

// The device that stands for COMn, or "" when there is none.
std::string PortPath(std::int32_t number) {
    char variable[32];
    std::snprintf(variable, sizeof variable, "TERMLINK_COM%d", static_cast<int>(number));
    if (const char* configured = std::getenv(variable); configured != nullptr && *configured) {
        return configured;
    }
    if (number < 1) return std::string();
    return "/dev/ttyS" + std::to_string(number - 1);
}

// The two descriptors of one port: both are closed when the open fails part way. {} is none.
struct PortDescriptors {
    UniqueDescriptor port{-1};    // non-blocking: writes, and reads of short waits after poll()
    UniqueDescriptor reader{-1};  // blocking: reads of long waits; none when it could not be had
};

// A second descriptor of the device that port holds, opened non-blocking (a blocking open may
// wait for the modem's carrier) and made blocking once the line ignores the carrier. None
// unless it is the same device.
UniqueDescriptor OpenReader(const std::string& path, int port) {
    UniqueDescriptor reader(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat held;
    struct stat opened;
    if (!reader || fstat(port, &held) != 0 || fstat(reader.Get(), &opened) != 0 ||
        !S_ISCHR(opened.st_mode) || opened.st_rdev != held.st_rdev) {
        return UniqueDescriptor(-1);
    }
    return reader;
}

// A terminal device that nobody else holds, or none.
PortDescriptors OpenPortExclusively(std::int32_t number) {
    const std::string path = PortPath(number);
    if (path.empty()) return {};
    UniqueDescriptor port(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!port || !isatty(port.Get())) return {};
    // Exclusive like a Windows COM port: TIOCEXCL stops other users, the advisory lock also
    // stops root and other descriptors of this process. A port that cannot be taken is closed
    // as it is, without TIOCNXCL: the exclusive mark there belongs to its holder. The reader
    // is opened between the two, once the lock is ours and before the mark shuts others out.
    if (flock(port.Get(), LOCK_EX | LOCK_NB) != 0) {
        return {};
    }
    UniqueDescriptor reader = OpenReader(path, port.Get());
    if (ioctl(port.Get(), TIOCEXCL) != 0) return {};
    return {std::move(port), std::move(reader)};
}

bool MakeBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool SetLine(int fd, std::uint32_t baud, std::uint8_t parity) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);  // binary: no line editing, no character translation
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 2) t.c_cflag |= PARENB;
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK);  // parity checking off
    // A blocking read returns as soon as a byte is there, or with nothing after a tenth of a
    // second; on the non-blocking descriptor it returns EAGAIN when nothing is there.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 1;
    speed_t speed = BaudConstant(baud);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

SerialOpenStatus OpenSerialPort(std::int32_t number, std::uint32_t baud, std::uint8_t parity,
                                Device* port) {
    *port = Device();
    PortDescriptors opened = OpenPortExclusively(number);
    if (!opened.port) return SerialOpenStatus::NotAvailable;
    // A fresh open starts with an empty input queue, as a Windows COM driver does: a late answer
    // to an earlier link must not be taken for this link's handshake. Output still on its way
    // (the last command of the previous link) is left alone.
    (void)tcflush(opened.port.Get(), TCIFLUSH);
    const int fd = opened.port.Get();
    const int readerFd = opened.reader.Get();
    // From here the port is ours: closing it also lifts the exclusive mark.
    Device held(Device::Kind::SerialPort, opened.port.Release(), opened.reader.Release());
    if (!SetLine(fd, baud, parity)) return SerialOpenStatus::SetupRefused;
    // The line now ignores the carrier, so the reader can block. Without a reader every read
    // waits in poll(), which is as sound and costs one more system call per arrival.
    if (readerFd >= 0 && !MakeBlocking(readerFd)) return SerialOpenStatus::SetupRefused;
    *port = std::move(held);
    return SerialOpenStatus::Opened;
}

}  // namespace termlink::platform
