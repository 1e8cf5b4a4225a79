#include "paced_channel.h"

#include <thread>

namespace termlink::termsim {
namespace {

using Clock = std::chrono::steady_clock;

class PacedChannel : public termlink::testing::PeerChannel {
public:
    PacedChannel(std::unique_ptr<PeerChannel> inner, unsigned baud)
        : inner_(std::move(inner)), byteTime_(std::chrono::duration<double>(10.0 / baud)) {}

    // The bytes are taken when they have crossed the line: the reader waits their wire time.
    int Read(std::uint8_t* buffer, std::size_t n, int timeoutMs) override {
        int count = inner_->Read(buffer, n, timeoutMs);
        if (count > 0) {
            WaitWireTime(toTerminal_, static_cast<std::size_t>(count));
        }
        return count;
    }

    // A message reaches the PC once its last byte has crossed the line. It goes whole (one
    // USB message stays one), after its wire time.
    bool Write(const std::uint8_t* data, std::size_t n) override {
        WaitWireTime(toPc_, n);
        return inner_->Write(data, n);
    }

    void Cut() override { inner_->Cut(); }
    bool DropLink() override { return inner_->DropLink(); }
    std::string DevicePath() const override { return inner_->DevicePath(); }
    std::uint64_t LinkGeneration() const override { return inner_->LinkGeneration(); }

private:
    // Each direction is its own wire: bytes queue behind those still on it.
    void WaitWireTime(Clock::time_point& lineFreeAt, std::size_t bytes) {
        Clock::time_point start = std::max(Clock::now(), lineFreeAt);
        lineFreeAt = start + std::chrono::duration_cast<Clock::duration>(
                                 byteTime_ * static_cast<double>(bytes));
        std::this_thread::sleep_until(lineFreeAt);
    }

    std::unique_ptr<PeerChannel> inner_;
    std::chrono::duration<double> byteTime_;
    Clock::time_point toTerminal_{};
    Clock::time_point toPc_{};
};

}  // namespace

std::unique_ptr<termlink::testing::PeerChannel> PaceChannel(
    std::unique_ptr<termlink::testing::PeerChannel> channel, unsigned baud) {
    if (baud == 0 || !channel) {
        return channel;
    }
    return std::make_unique<PacedChannel>(std::move(channel), baud);
}

}  // namespace termlink::termsim
