// USB stand-in: a device folder holding two listening SOCK_SEQPACKET sockets. The PC connects
// to "2" and reads the terminal's messages from it, and connects to "3" to write its own.
// Every link opens both anew, so connections are accepted for as long as the channel lives.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
        while (pending_.empty()) {
            AcceptAll();
            if (ReceiveOneMessage()) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - Clock::now()).count();
            if (left <= 0) return 0;
            WaitForActivity(static_cast<int>(left));
        }
        const std::size_t count = std::min(n, pending_.size());
        std::copy_n(pending_.begin(), count, buffer);
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
        return static_cast<int>(count);
    }

    bool Write(const std::uint8_t* data, std::size_t n) override {
        if (cut_) return false;
        const auto deadline = Clock::now() + std::chrono::milliseconds(kWaitForReaderMs);
        for (;;) {
            AcceptAll();
            if (toPc_.Valid()) {
                if (::send(toPc_.Get(), data, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n)) {
                    return true;
                }
                toPc_.Reset();  // that link has gone; a newer one may be waiting
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - Clock::now()).count();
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
        pending_.clear();
    }

    bool DropLink() override {
        AcceptAll();
        fromPc_.clear();
        toPc_.Reset();
        pending_.clear();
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
            UniqueFd next(::accept4(writerListener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!next.Valid()) break;
            toPc_ = std::move(next);
        }
        for (;;) {
            UniqueFd next(::accept4(readerListener_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!next.Valid()) break;
            fromPc_.push_back(std::move(next));
            ++generation_;
        }
    }

    // Moves the next message of the oldest connection with one into pending_. Connections
    // that the PC closed are dropped once drained.
    bool ReceiveOneMessage() {
        std::vector<std::uint8_t> message(kMaxMessage);
        for (auto it = fromPc_.begin(); it != fromPc_.end();) {
            pollfd entry{it->Get(), POLLIN, 0};
            ::poll(&entry, 1, 0);
            if (entry.revents & POLLIN) {
                const ssize_t got = ::recv(it->Get(), message.data(), message.size(), MSG_DONTWAIT);
                if (got > 0) {
                    pending_.insert(pending_.end(), message.begin(), message.begin() + got);
                    return true;
                }
                if (got < 0 && errno == EAGAIN) {
                    ++it;
                    continue;
                }
                if (got == 0 && !(entry.revents & POLLHUP)) {
                    ++it;  // an empty message: nothing to hand on
                    continue;
                }
            }
            if (entry.revents & (POLLHUP | POLLERR)) {
                it = fromPc_.erase(it);
                continue;
            }
            ++it;
        }
        return false;
    }

    void WaitForActivity(int timeoutMs) {
        std::vector<pollfd> entries;
        entries.push_back({readerListener_.Get(), POLLIN, 0});
        entries.push_back({writerListener_.Get(), POLLIN, 0});
        for (const auto& connection : fromPc_) entries.push_back({connection.Get(), POLLIN, 0});
        ::poll(entries.data(), entries.size(), std::min(timeoutMs, 50));
    }

    std::string folder_;
    UniqueFd readerListener_;  // "3": the PC writes here
    UniqueFd writerListener_;  // "2": the PC reads from here
    std::deque<UniqueFd> fromPc_;
    UniqueFd toPc_;
    std::deque<std::uint8_t> pending_;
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
    return std::make_unique<UsbChannel>(folder, std::move(readerListener), std::move(writerListener));
}

}  // namespace termlink::testing
