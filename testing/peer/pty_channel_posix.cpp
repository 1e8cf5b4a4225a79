// Serial stand-in: the terminal's end of a tty line. Either the master side of a pty made here,
// whose slave is the PC's serial port, or a tty that someone else serves, opened by its path.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "peer_channel.h"
#include "posix_fd.h"

namespace termlink::testing {
namespace {

class TtyChannel final : public PeerChannel {
public:
    // end: what the terminal reads and writes; held: kept open alongside (a pty's slave);
    // devicePath: where the PC finds the line.
    TtyChannel(UniqueFd end, UniqueFd held, std::string devicePath)
        : end_(std::move(end)), held_(std::move(held)), devicePath_(std::move(devicePath)) {}

    int Read(std::uint8_t* buffer, std::size_t n, int timeoutMs) override {
        if (!end_.Valid()) return -1;
        pollfd entry{end_.Get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (ready <= 0) return 0;
        const ssize_t got = ::read(end_.Get(), buffer, n);
        if (got < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
        return static_cast<int>(got);
    }

    bool Write(const std::uint8_t* data, std::size_t n) override {
        std::size_t done = 0;
        while (end_.Valid() && done < n) {
            const ssize_t put = ::write(end_.Get(), data + done, n - done);
            if (put > 0) {
                done += static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
            // The PC has not read its side's input queue yet: wait for room.
            pollfd entry{end_.Get(), POLLOUT, 0};
            if (::poll(&entry, 1, 5000) <= 0) return false;
        }
        return done == n;
    }

    void Cut() override {
        end_.Reset();
        held_.Reset();
    }

    std::string DevicePath() const override { return devicePath_; }

private:
    UniqueFd end_;
    UniqueFd held_;  // a pty's slave, held so that the line settings persist between the PC's opens
    std::string devicePath_;
};

}  // namespace

std::unique_ptr<PeerChannel> OpenSerialChannel(int /*port*/, std::string* error) {
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK));
    if (!master.Valid() || ::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0) {
        *error = std::string("cannot create a pty: ") + std::strerror(errno);
        return nullptr;
    }
    char name[256] = {};
    if (::ptsname_r(master.Get(), name, sizeof name) != 0) {
        *error = std::string("ptsname: ") + std::strerror(errno);
        return nullptr;
    }
    UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK));
    termios settings{};
    if (!slave.Valid() || ::tcgetattr(slave.Get(), &settings) != 0) {
        *error = std::string("cannot open the pty slave ") + name + ": " + std::strerror(errno);
        return nullptr;
    }
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    settings.c_cflag |= CLOCAL | CREAD;
    ::tcsetattr(slave.Get(), TCSANOW, &settings);
    return std::make_unique<TtyChannel>(std::move(master), std::move(slave), name);
}

std::unique_ptr<PeerChannel> OpenTtyChannel(const std::string& path, std::string* error) {
    UniqueFd end(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
    termios settings{};
    if (!end.Valid() || ::tcgetattr(end.Get(), &settings) != 0) {
        *error = "cannot open the tty " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    ::cfmakeraw(&settings);
    ::tcsetattr(end.Get(), TCSANOW, &settings);
    // Bytes that an earlier user left in the line are not the PC's.
    ::tcflush(end.Get(), TCIOFLUSH);
    return std::make_unique<TtyChannel>(std::move(end), UniqueFd(), path);
}

}  // namespace termlink::testing
