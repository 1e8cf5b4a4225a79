// USB stand-in: a device folder holding two listening SOCK_SEQPACKET sockets. The PC connects
// to "2" and reads the terminal's messages from it, and connects to "3" to write its own.
// Every link opens both anew, so connections are accepted for as long as the channel lives.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

#include "peer_channel.h"
#include "posix_fd.h"

namespace termlink::testing {
namespace {

constexpr int kWaitForReaderMs = 3000;  // a link opens "2" before it writes its request
constexpr std::size_t kMaxMessage = 1 << 17;
constexpr int kReceiveSliceMs = 50;  // the longest one receive waits before the listeners are seen

UniqueFd Listen(const std::string& path, std::string* error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        *error = "device folder path too long for a socket: " + path;
        return UniqueFd();
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());  // a socket left by an earlier run
    UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.Valid() ||
        ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.Get(), 64) != 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        return UniqueFd();
    }
    return socket;
}

class UsbChannel final : public PeerChannel {
public:
    UsbChannel(std::string folder, UniqueFd readerListener, UniqueFd writerListener)
        : folder_(std::move(folder)),
          readerListener_(std::move(readerListener)),
          writerListener_(std::move(writerListener)) {}

    ~UsbChannel() override {
        Cut();
        ::unlink((folder_ + "/2").c_str());
        ::unlink((folder_ + "/3").c_str());
        ::rmdir(folder_.c_str());
    }

    int Read(std::uint8_t* buffer, std::size_t n, int timeoutMs) override {
        if (cut_) return -1;
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        while (pendingAt_ == pendingEnd_) {
            // Rounded up: a wait of exactly one slice, the simulator's usual, still takes the
            // one-receive path below.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // While one link is open, its next message is awaited in one receive; a slice that
            // runs out, or a link that closes, falls through to the poll below, which also
            // looks at the listeners.
            if (left >= kReceiveSliceMs && fromPc_.size() == 1 && ReceiveFromOnlyLink()) break;
            // One poll over the listeners and the connections, then only what it found ready:
            // a new link is accepted, a waiting message received.
            if (!WaitForActivity(static_cast<int>(std::max<long long>(left, 0)))) {
                if (left <= 0) return 0;
                continue;
            }
            if ((waits_[0].revents | waits_[1].revents) != 0) AcceptAll();
            if (ReceiveOneMessage()) break;
            if (Clock::now() >= deadline) return 0;
        }
        const std::size_t count = std::min(n, pendingEnd_ - pendingAt_);
        std::copy_n(message_.data() + pendingAt_, count, buffer);
        pendingAt_ += count;
        return static_cast<int>(count);
    }

    bool Write(const std::uint8_t* data, std::size_t n) override {
        if (cut_) return false;
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitForReaderMs);
        for (;;) {
            // Every link connects "2" before it writes to "3", and the reads that brought its
            // request accepted both; a new "2" is looked for only when there is none to send to.
            if (toPc_.Valid()) {
                if (::send(toPc_.Get(), data, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n)) {
                    return true;
                }
                toPc_.Reset();  // that link has gone; a newer one may be waiting
            }
            AcceptAll();
            if (toPc_.Valid()) continue;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) return false;
            pollfd entry{writerListener_.Get(), POLLIN, 0};
            ::poll(&entry, 1, static_cast<int>(left));
        }
    }

    void Cut() override {
        cut_ = true;
        fromPc_.clear();
        toPc_.Reset();
        readerListener_.Reset();
        writerListener_.Reset();
        ClearPending();
    }

    bool DropLink() override {
        AcceptAll();
        fromPc_.clear();
        toPc_.Reset();
        ClearPending();
        return true;
    }

    std::string DevicePath() const override { return folder_; }
    std::uint64_t LinkGeneration() const override { return generation_; }

private:
    using Clock = std::chrono::steady_clock;

    // Takes every waiting connection: the newest one on "2" is where answers go, and every one
    // on "3" is read in the order the links were opened.
    void AcceptAll() {
        for (;;) {
            UniqueFd next(
                ::accept4(writerListener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!next.Valid()) break;
            toPc_ = std::move(next);
        }
        for (;;) {
            // Blocking within a slice, for ReceiveFromOnlyLink; every other receive passes
            // MSG_DONTWAIT. A connection whose time-out cannot be set is not taken.
            UniqueFd next(::accept4(readerListener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!next.Valid()) break;
            const timeval slice{0, kReceiveSliceMs * 1000};
            if (::setsockopt(next.Get(), SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) != 0)
                continue;
            fromPc_.push_back(std::move(next));
            ++generation_;
        }
    }

    // Waits up to one slice for the next message of the only connection, in one receive bounded
    // by the connection's receive time-out (set when it was accepted).
    bool ReceiveFromOnlyLink() {
        const ssize_t got = ::recv(fromPc_.front().Get(), message_.data(), message_.size(), 0);
        if (got > 0) {
            pendingAt_ = 0;
            pendingEnd_ = static_cast<std::size_t>(got);
            return true;
        }
        return false;  // a slice with nothing, or the link closed: the poll tells which
    }

    // Receives the next message of the oldest connection with one into message_, looking only at
    // the connections that the last poll found ready. Connections that the PC closed are
    // dropped once drained.
    bool ReceiveOneMessage() {
        std::size_t index = 2;  // waits_: the two listeners, then fromPc_ in order
        for (auto it = fromPc_.begin(); it != fromPc_.end(); ++index) {
            const short revents =
                index < waits_.size() && waits_[index].fd == it->Get() ? waits_[index].revents : 0;
            if (revents & POLLIN) {
                const ssize_t got =
                    ::recv(it->Get(), message_.data(), message_.size(), MSG_DONTWAIT);
                if (got > 0) {
                    pendingAt_ = 0;
                    pendingEnd_ = static_cast<std::size_t>(got);
                    return true;
                }
                if ((got < 0 && errno == EAGAIN) || (got == 0 && !(revents & POLLHUP))) {
                    ++it;  // nothing after all, or an empty message: nothing to hand on
                    continue;
                }
            }
            if (revents & (POLLHUP | POLLERR)) {
                it = fromPc_.erase(it);
                continue;
            }
            ++it;
        }
        return false;
    }

    // Waits for a listener or a connection to become ready; false when none did in time.
    bool WaitForActivity(int timeoutMs) {
        waits_.clear();
        waits_.push_back({readerListener_.Get(), POLLIN, 0});
        waits_.push_back({writerListener_.Get(), POLLIN, 0});
        for (const auto& connection : fromPc_)
            waits_.push_back({connection.Get(), POLLIN, 0});
        return ::poll(waits_.data(), waits_.size(), std::min(timeoutMs, 50)) > 0;
    }

    void ClearPending() { pendingAt_ = pendingEnd_ = 0; }

    std::string folder_;
    UniqueFd readerListener_;  // "3": the PC writes here
    UniqueFd writerListener_;  // "2": the PC reads from here
    std::deque<UniqueFd> fromPc_;
    UniqueFd toPc_;
    // The last message received (one buffer for all of them); bytes pendingAt_ to pendingEnd_
    // are still to be handed on.
    std::vector<std::uint8_t> message_ = std::vector<std::uint8_t>(kMaxMessage);
    std::size_t pendingAt_ = 0;
    std::size_t pendingEnd_ = 0;
    std::vector<pollfd> waits_;  // reused for every poll
    std::uint64_t generation_ = 0;
    bool cut_ = false;
};

}  // namespace

std::unique_ptr<PeerChannel> OpenUsbChannel(const std::string& folder, std::string* error) {
    const bool made = ::mkdir(folder.c_str(), 0755) == 0;
    if (!made && errno != EEXIST) {
        *error = "cannot create the device folder " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    UniqueFd writerListener = Listen(folder + "/2", error);
    UniqueFd readerListener = writerListener.Valid() ? Listen(folder + "/3", error) : UniqueFd();
    if (!readerListener.Valid()) {
        ::unlink((folder + "/2").c_str());
        if (made) ::rmdir(folder.c_str());
        return nullptr;
    }
    return std::make_unique<UsbChannel>(folder, std::move(readerListener),
                                        std::move(writerListener));
}

}  // namespace termlink::testing
