// Serial stand-in: the master side of a pty; the slave is the PC's serial port.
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

class PtyChannel final : public PeerChannel {
public:
    PtyChannel(UniqueFd master, UniqueFd slave, std::string slavePath)
        : master_(std::move(master)), slave_(std::move(slave)), slavePath_(std::move(slavePath)) {}

    int Read(std::uint8_t* buffer, std::size_t n, int timeoutMs) override {
        if (!master_.Valid()) return -1;
        pollfd entry{master_.Get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (ready <= 0) return 0;
        const ssize_t got = ::read(master_.Get(), buffer, n);
        if (got < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
        return static_cast<int>(got);
    }

    bool Write(const std::uint8_t* data, std::size_t n) override {
        std::size_t done = 0;
        while (master_.Valid() && done < n) {
            const ssize_t put = ::write(master_.Get(), data + done, n - done);
            if (put > 0) {
                done += static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
            // The PC has not read the slave's input queue yet: wait for room.
            pollfd entry{master_.Get(), POLLOUT, 0};
            if (::poll(&entry, 1, 5000) <= 0) return false;
        }
        return done == n;
    }

    void Cut() override {
        master_.Reset();
        slave_.Reset();
    }

    std::string DevicePath() const override { return slavePath_; }

private:
    UniqueFd master_;
    UniqueFd slave_;  // held so that the line settings persist between the PC's opens
    std::string slavePath_;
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
    return std::make_unique<PtyChannel>(std::move(master), std::move(slave), name);
}

}  // namespace termlink::testing
