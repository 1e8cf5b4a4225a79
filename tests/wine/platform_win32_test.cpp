// The Win32 platform layer under wine: real COM ports (pty pairs of the test prefix), overlapped
// transfers with their time-outs, ports that are missing or held, and an empty USB listing.
#include <doctest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace platform = termlink::platform;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The test prefix pairs COM2 with COM12: what one end writes, the other reads.
constexpr std::int32_t kNearPort = 2;
constexpr std::int32_t kFarPort = 12;

// An open, configured port and its transfer event, closed on every way out.
class Port {
public:
    explicit Port(std::int32_t number)
        : handle_(platform::OpenSerialPort(number)), event_(platform::CreateIoEvent()) {
        configured_ = handle_ != platform::kNoHandle &&
                      platform::SetSerialQueues(handle_, 16384, 16384) &&
                      platform::SetSerialLine(handle_, 115200, 0) &&
                      platform::SetSerialTimeouts(handle_);
    }
    ~Port() {
        platform::CloseDevice(handle_);
        platform::CloseIoEvent(event_);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    bool Ready() const { return configured_ && event_ != platform::kNoHandle; }

    platform::TransferStatus Write(const Bytes& data, std::uint32_t* moved) {
        return platform::Write(handle_, event_, data.data(), static_cast<std::uint32_t>(data.size()),
                               3000, moved);
    }
    platform::TransferStatus Read(Bytes* buffer, std::uint32_t timeoutMs, std::uint32_t* moved) {
        return platform::Read(handle_, event_, buffer->data(),
                              static_cast<std::uint32_t>(buffer->size()), timeoutMs, false, moved);
    }

private:
    platform::Handle handle_;
    platform::Handle event_;
    bool configured_ = false;
};

}  // namespace

TEST_CASE("a byte crosses a COM port pair both ways") {
    Port near(kNearPort);
    REQUIRE(near.Ready());

    // The far end runs on its own thread with its own event, as a terminal would.
    bool farReady = false;
    Bytes farReceived(1);
    platform::TransferStatus farReadStatus = platform::TransferStatus::Refused;
    std::uint32_t farReadCount = 0;
    std::thread far([&] {
        Port port(kFarPort);
        farReady = port.Ready();
        if (!farReady) return;
        farReadStatus = port.Read(&farReceived, 3000, &farReadCount);
        std::uint32_t written = 0;
        port.Write(Bytes{0xA5}, &written);
    });

    std::uint32_t moved = 0;
    CHECK(near.Write(Bytes{'C'}, &moved) == platform::TransferStatus::Completed);
    CHECK(moved == 1);
    Bytes reply(1);
    CHECK(near.Read(&reply, 3000, &moved) == platform::TransferStatus::Completed);
    far.join();

    REQUIRE(farReady);
    CHECK(farReadStatus == platform::TransferStatus::Completed);
    CHECK(farReadCount == 1);
    CHECK(farReceived == Bytes{'C'});
    CHECK(moved == 1);
    CHECK(reply == Bytes{0xA5});
}

TEST_CASE("a read that gets only part of its bytes times out with what arrived") {
    Port near(kNearPort);
    Port far(kFarPort);
    REQUIRE(near.Ready());
    REQUIRE(far.Ready());

    SUBCASE("nothing arrives") {
        Bytes buffer(4, 0);
        std::uint32_t moved = 99;
        const std::uint64_t start = platform::MonotonicMs();
        CHECK(near.Read(&buffer, 200, &moved) == platform::TransferStatus::TimedOut);
        const std::uint64_t waited = platform::MonotonicMs() - start;
        CHECK(moved == 0);
        CHECK(buffer == Bytes(4, 0));
        CHECK(waited >= 150);
        CHECK(waited < 2500);
    }
    SUBCASE("two of four bytes arrive") {
        std::uint32_t written = 0;
        REQUIRE(far.Write(Bytes{0x31, 0x32}, &written) == platform::TransferStatus::Completed);
        Bytes buffer(4, 0);
        std::uint32_t moved = 0;
        CHECK(near.Read(&buffer, 300, &moved) == platform::TransferStatus::TimedOut);
        CHECK(moved == 2);
        CHECK(buffer == Bytes{0x31, 0x32, 0, 0});
    }
    SUBCASE("the port works normally after a cancelled read") {
        Bytes buffer(1, 0);
        std::uint32_t moved = 0;
        CHECK(near.Read(&buffer, 50, &moved) == platform::TransferStatus::TimedOut);
        std::uint32_t written = 0;
        REQUIRE(far.Write(Bytes{0x7E}, &written) == platform::TransferStatus::Completed);
        CHECK(near.Read(&buffer, 3000, &moved) == platform::TransferStatus::Completed);
        CHECK(moved == 1);
        CHECK(buffer == Bytes{0x7E});
    }
}

TEST_CASE("ports that cannot be opened give no handle, at once") {
    struct Case {
        std::int32_t port;
        const char* why;
    };
    const Case cases[] = {
        {9, "no device behind COM9"},
        {1, "COM1 is held (a folder in the test prefix)"},
        {0, "there is no COM0"},
        {9999, "the longest name that fits, no device"},
        {10000, "COM10000 does not fit the 8-byte name"},
        {-100, "COM-100 does not fit the 8-byte name"},
        {-2147483647 - 1, "the lowest port number"},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.why));
        const std::uint64_t start = platform::MonotonicMs();
        const platform::Handle handle = platform::OpenSerialPort(c.port);
        CHECK(handle == platform::kNoHandle);
        platform::CloseDevice(handle);
        CHECK(platform::MonotonicMs() - start < 1000);
    }
}

TEST_CASE("no USB terminal is listed in the test prefix") {
    std::string path = "unchanged";
    CHECK_FALSE(platform::FindUsbInterface(0, &path));
    CHECK_FALSE(platform::FindUsbInterface(0, nullptr));
    CHECK_FALSE(platform::FindUsbInterface(-1, &path));
    CHECK(path == "unchanged");
    CHECK(platform::OpenUsbPipe("\\\\?\\usb#vid_0000&pid_0000#absent", 2) == platform::kNoHandle);
}

TEST_CASE("each thread keeps its own slot value") {
    REQUIRE(platform::AllocateThreadSlot());
    int mine = 1;
    int theirs = 2;
    REQUIRE(platform::SetThreadValue(&mine));

    void* seenFresh = &mine;
    void* seenAfterSet = nullptr;
    std::thread other([&] {
        seenFresh = platform::GetThreadValue();
        platform::SetThreadValue(&theirs);
        seenAfterSet = platform::GetThreadValue();
    });
    other.join();

    CHECK(seenFresh == nullptr);
    CHECK(seenAfterSet == &theirs);
    CHECK(platform::GetThreadValue() == &mine);
    platform::FreeThreadSlot();
    CHECK(platform::GetThreadValue() == nullptr);
    CHECK_FALSE(platform::SetThreadValue(&mine));
}
