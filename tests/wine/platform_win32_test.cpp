// The Win32 platform layer under wine: real COM ports (pty pairs of the test prefix), overlapped
// transfers with their time-outs, ports that are missing or held, and an empty USB listing.
#include <doctest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <atomic>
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

// An open, configured port, closed on every way out.
class Port {
public:
    explicit Port(std::int32_t number)
        : status_(platform::OpenSerialPort(number, 115200, 0, &device_)) {}

    // Needs both the reported status and an open device, so an open that claims success without a
    // handle does not count.
    bool Ready() const { return status_ == platform::SerialOpenStatus::Opened && device_.IsOpen(); }

    platform::TransferStatus Write(const Bytes& data, std::uint32_t* moved) {
        return device_.Write(data.data(), static_cast<std::uint32_t>(data.size()), 3000, moved);
    }
    // The buffer's size is the number of bytes asked for; the caller sizes it before the call and
    // finds the count that arrived in moved.
    platform::TransferStatus Read(Bytes* buffer, std::uint32_t timeoutMs, std::uint32_t* moved) {
        return device_.Read(buffer->data(), static_cast<std::uint32_t>(buffer->size()), timeoutMs,
                            moved);
    }

private:
    // Must stay declared before status_: members are initialised in this order, and opening the
    // port for status_ writes into device_, which has to be constructed by then.
    platform::Device device_;
    platform::SerialOpenStatus status_;
};

}  // namespace

TEST_CASE("a byte crosses a COM port pair both ways") {
    Port nearEnd(kNearPort);
    REQUIRE(nearEnd.Ready());

    // The far end runs on its own thread with its own event, as a terminal would.
    bool farReady = false;
    // Atomic because this thread polls it while the other sets it. The other shared variables are
    // plain and are read here only after join().
    std::atomic<bool> farOpened{false};
    Bytes farReceived(1);
    // Starts as a failure, so a read that never ran cannot pass the check below.
    platform::TransferStatus farReadStatus = platform::TransferStatus::Refused;
    std::uint32_t farReadCount = 0;
    std::thread terminal([&] {
        Port port(kFarPort);
        farReady = port.Ready();
        // Set even when the port did not open, so that the wait below ends early and the test
        // fails at REQUIRE(farReady).
        farOpened = true;
        if (!farReady) return;
        farReadStatus = port.Read(&farReceived, 3000, &farReadCount);
        std::uint32_t written = 0;
        port.Write(Bytes{0xA5}, &written);
    });
    // Opening a port empties its input queue, so the far end must be open before the byte goes.
    for (int waited = 0; !farOpened && waited < 5000; waited += 5)
        platform::SleepMs(5);

    std::uint32_t moved = 0;
    // CHECK and not REQUIRE until the thread is joined: REQUIRE throws, and destroying a thread
    // that is still joinable ends the whole program.
    CHECK(nearEnd.Write(Bytes{'C'}, &moved) == platform::TransferStatus::Completed);
    CHECK(moved == 1);
    Bytes reply(1);
    CHECK(nearEnd.Read(&reply, 3000, &moved) == platform::TransferStatus::Completed);
    terminal.join();

    REQUIRE(farReady);
    CHECK(farReadStatus == platform::TransferStatus::Completed);
    CHECK(farReadCount == 1);
    CHECK(farReceived == Bytes{'C'});
    // moved now holds the count of the read, which replaced that of the write.
    CHECK(moved == 1);
    CHECK(reply == Bytes{0xA5});
}

// Run by the wine_native_peer_test entry only, with a native echo peer linked as the port
// that TERMLINK_NATIVE_PEER_PORT names (with-native-peer.sh).
TEST_CASE("a native peer linked as a COM port answers" * doctest::skip()) {
    const char* port = std::getenv("TERMLINK_NATIVE_PEER_PORT");
    REQUIRE(port != nullptr);
    Port linked(std::atoi(port));
    REQUIRE(linked.Ready());
    std::uint32_t moved = 0;
    REQUIRE(linked.Write(Bytes{'C', 0x00, 0xFE}, &moved) == platform::TransferStatus::Completed);
    // The filler 0x55 differs from all three expected bytes, so a byte that was never written
    // cannot pass as echoed.
    Bytes echo(3, 0x55);
    CHECK(linked.Read(&echo, 3000, &moved) == platform::TransferStatus::Completed);
    CHECK(moved == 3);
    CHECK(echo == Bytes{'C', 0x00, 0xFE});
}

TEST_CASE("a read that gets only part of its bytes times out with what arrived") {
    // The test case runs anew for each SUBCASE, so both ports are opened afresh and, as opening
    // empties the input queue, no bytes are left over from the case before.
    Port nearEnd(kNearPort);
    Port farEnd(kFarPort);
    REQUIRE(nearEnd.Ready());
    REQUIRE(farEnd.Ready());

    SUBCASE("nothing arrives") {
        Bytes buffer(4, 0);
        // Starts at 99 so that the 0 below must come from Read itself.
        std::uint32_t moved = 99;
        const std::uint64_t start = platform::MonotonicMs();
        CHECK(nearEnd.Read(&buffer, 200, &moved) == platform::TransferStatus::TimedOut);
        const std::uint64_t waited = platform::MonotonicMs() - start;
        CHECK(moved == 0);
        CHECK(buffer == Bytes(4, 0));
        // The lower bound leaves 50 ms below the 200 ms asked for, for coarse timers; the upper
        // one is wide enough for a busy machine but still catches a read that ignores its
        // time-out.
        CHECK(waited >= 150);
        CHECK(waited < 2500);
    }
    SUBCASE("two of four bytes arrive") {
        std::uint32_t written = 0;
        REQUIRE(farEnd.Write(Bytes{0x31, 0x32}, &written) == platform::TransferStatus::Completed);
        Bytes buffer(4, 0);
        std::uint32_t moved = 0;
        // The two bytes are there before the read starts, yet it waits for all four. What arrived
        // stands at the front of the buffer and the rest stays as it was.
        CHECK(nearEnd.Read(&buffer, 300, &moved) == platform::TransferStatus::TimedOut);
        CHECK(moved == 2);
        CHECK(buffer == Bytes{0x31, 0x32, 0, 0});
    }
    SUBCASE("the port works normally after a cancelled read") {
        Bytes buffer(1, 0);
        std::uint32_t moved = 0;
        // The timed-out read must be fully withdrawn. If it were still pending, it would take the
        // 0x7E sent next, and the second read would find nothing.
        CHECK(nearEnd.Read(&buffer, 50, &moved) == platform::TransferStatus::TimedOut);
        std::uint32_t written = 0;
        REQUIRE(farEnd.Write(Bytes{0x7E}, &written) == platform::TransferStatus::Completed);
        CHECK(nearEnd.Read(&buffer, 3000, &moved) == platform::TransferStatus::Completed);
        CHECK(moved == 1);
        CHECK(buffer == Bytes{0x7E});
    }
}

TEST_CASE("a transfer on no handle is refused at once and moves nothing") {
    // A USB pipe whose handle is missing: each refusal is followed by the pipe's recovery
    // request, which on a pipe that is not there comes back without waiting either.
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    REQUIRE(event != nullptr);
    platform::Device missing(platform::Device::Kind::UsbPipe, platform::kNoHandle,
                             reinterpret_cast<platform::Handle>(event));
    Bytes buffer(3, 0x55);
    // A value other than 0, set again before the read, shows that each refused transfer writes the
    // count itself.
    std::uint32_t moved = 7;
    const std::uint64_t start = platform::MonotonicMs();
    CHECK(missing.Write(buffer.data(), 3, 3000, &moved) == platform::TransferStatus::Refused);
    CHECK(moved == 0);
    moved = 7;
    CHECK(missing.Read(buffer.data(), 3, 3000, &moved) == platform::TransferStatus::Refused);
    CHECK(moved == 0);
    // Both calls together stay under a second although each allows 3000 ms, so neither waited for
    // its time-out.
    CHECK(platform::MonotonicMs() - start < 1000);
}

TEST_CASE("ports that cannot be opened give no handle, at once") {
    struct Case {
        std::int32_t port;
        const char* why;
    };
    // The 8-byte name includes the closing zero: "COM9999" takes 7 + 1 bytes and just fits, while
    // "COM10000" would need 9. The lowest number is written as a subtraction because 2147483648
    // does not fit an int literal.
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
        platform::Device port;
        CHECK(platform::OpenSerialPort(c.port, 115200, 0, &port) ==
              platform::SerialOpenStatus::NotAvailable);
        CHECK_FALSE(port.IsOpen());
        CHECK(platform::MonotonicMs() - start < 1000);
    }
}

namespace {

// Serves as the device's ClassGUID and as the interface class in the key names and the device
// path, so all of them agree.
constexpr char kInterfaceClass[] = "{88f49320-16ef-11d2-ad51-006097b514dd}";

// A USB terminal as the registry shows it to the device set-up functions under wine: the
// device instance, and an interface of the terminal's class that is linked (present). The
// keys go again when the object goes, so later tests see no terminal.
class RegisteredTerminal {
public:
    // The same device is spelled three ways: the instance id has backslashes, the interface key
    // has '#' in their place and starts with "##?#", and the device path is the lower-case form
    // after "\\?\". The last is what the listing is expected to return.
    explicit RegisteredTerminal(const std::string& instance) {
        const std::string upper = "USB#VID_1A2B&PID_3C4D#" + instance;
        std::string lower = upper;
        // The lambda takes an unsigned char because tolower is undefined for negative values other
        // than EOF.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        devicePath_ = std::string("\\\\?\\") + lower + "#" + kInterfaceClass;
        deviceKey_ = "System\\CurrentControlSet\\Enum\\USB\\VID_1A2B&PID_3C4D\\" + instance;
        interfaceKey_ = std::string("System\\CurrentControlSet\\Control\\DeviceClasses\\") +
                        kInterfaceClass + "\\##?#" + upper + "#" + kInterfaceClass;
        // Clears keys left by a run that ended before its destructor. The key names must be set
        // before this call.
        Remove();
        const std::string instanceId = "USB\\VID_1A2B&PID_3C4D\\" + instance;
        // Stops at the first value that cannot be written. The destructor still removes the keys
        // made up to then.
        registered_ = SetText(deviceKey_, "ClassGUID", kInterfaceClass) &&
                      SetText(deviceKey_, "DeviceDesc", "terminal") &&
                      SetText(interfaceKey_, "DeviceInstance", instanceId) &&
                      SetText(interfaceKey_ + "\\#", "SymbolicLink", devicePath_) &&
                      SetLinked(interfaceKey_ + "\\#\\Control");
    }
    ~RegisteredTerminal() { Remove(); }
    // A copy's destructor would delete the keys while the first object still counts on them.
    RegisteredTerminal(const RegisteredTerminal&) = delete;
    RegisteredTerminal& operator=(const RegisteredTerminal&) = delete;

    bool Registered() const { return registered_; }
    const std::string& DevicePath() const { return devicePath_; }

private:
    // Creates the key with any missing parents, or opens it if it exists, so the callers need not
    // build the path step by step.
    static bool SetValue(const std::string& key, const char* name, DWORD type, const void* data,
                         DWORD size) {
        HKEY opened = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &opened, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        const LONG result =
            RegSetValueExA(opened, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(opened);
        return result == ERROR_SUCCESS;
    }
    static bool SetText(const std::string& key, const char* name, const std::string& text) {
        // The size of a REG_SZ value counts the closing zero, hence the + 1.
        return SetValue(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    static bool SetLinked(const std::string& key) {
        const DWORD linked = 1;
        return SetValue(key, "Linked", REG_DWORD, &linked, sizeof linked);
    }
    // A key that does not exist only makes the call return an error, which is ignored, so this can
    // run before anything was registered.
    void Remove() {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, interfaceKey_.c_str());
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, deviceKey_.c_str());
    }

    std::string devicePath_;
    std::string deviceKey_;
    std::string interfaceKey_;
    bool registered_ = false;
};

}  // namespace

TEST_CASE("present terminal interfaces are listed by index with their device paths") {
    RegisteredTerminal first("TERMLINKTEST1");
    RegisteredTerminal second("TERMLINKTEST2");
    REQUIRE(first.Registered());
    REQUIRE(second.Registered());

    std::vector<std::string> listed;
    std::string path;
    // Indexes run from 0 until the first false. The limit of 4 lets extra entries show up in the
    // comparison, yet ends the loop if the listing never does.
    for (int index = 0; index < 4 && platform::FindUsbInterface(index, &path); ++index) {
        listed.push_back(path);
    }
    // The test does not depend on the order of the listing; sorted, the paths stand as first and
    // second because they differ only in the digit 1 or 2.
    std::sort(listed.begin(), listed.end());
    CHECK(listed == std::vector<std::string>{first.DevicePath(), second.DevicePath()});
    // A null path asks only whether the index exists. With two terminals, 1 is the last valid
    // index.
    CHECK(platform::FindUsbInterface(1, nullptr));
    CHECK_FALSE(platform::FindUsbInterface(2, nullptr));
}

TEST_CASE("no USB terminal is listed in the test prefix") {
    // A failed search must leave the caller's string alone; the check after the three calls relies
    // on this text.
    std::string path = "unchanged";
    CHECK_FALSE(platform::FindUsbInterface(0, &path));
    CHECK_FALSE(platform::FindUsbInterface(0, nullptr));
    CHECK_FALSE(platform::FindUsbInterface(-1, &path));
    CHECK(path == "unchanged");
    CHECK_FALSE(platform::OpenUsbPipe("\\\\?\\usb#vid_0000&pid_0000#absent", 2).IsOpen());
}

namespace {

// Atomic because the release callback runs on the other thread and the test reads the value on
// this one.
std::atomic<void*> releasedValue{nullptr};
void RecordRelease(void* value) { releasedValue = value; }

}  // namespace

TEST_CASE("each thread keeps its own slot value; the thread-detach step releases it") {
    REQUIRE(platform::AllocateThreadSlot(&RecordRelease));
    int mine = 1;
    int theirs = 2;
    REQUIRE(platform::SetThreadValue(&mine));

    // Each variable starts with a value that its check rejects, so an assignment that never
    // happens cannot pass.
    void* seenFresh = &mine;
    void* seenAfterSet = nullptr;
    void* seenAfterRelease = &theirs;
    std::thread other([&] {
        seenFresh = platform::GetThreadValue();
        platform::SetThreadValue(&theirs);
        seenAfterSet = platform::GetThreadValue();
        platform::ReleaseThreadValue();  // as the library's thread-detach step does
        seenAfterRelease = platform::GetThreadValue();
    });
    other.join();

    CHECK(seenFresh == nullptr);
    CHECK(seenAfterSet == &theirs);
    CHECK(seenAfterRelease == nullptr);
    CHECK(releasedValue == &theirs);
    // The other thread's set and release must not have touched this thread's value.
    CHECK(platform::GetThreadValue() == &mine);
    platform::FreeThreadSlot();
    // With the slot freed, reading gives null and setting is refused, although this thread's value
    // was never released.
    CHECK(platform::GetThreadValue() == nullptr);
    CHECK_FALSE(platform::SetThreadValue(&mine));
}
