// The platform's devices and clock for the terminal-side fuzz target: a serial port or USB pipe
// here is a script of the terminal's bytes (test_terminal.h). Sleeps and time-outs advance a
// counted clock instead of waiting, so a command that waits out its link costs nothing.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "test_terminal.h"

namespace {

termlink::testing::TerminalScript script;
std::size_t nextByte = 0;
unsigned usbReads = 0;
std::uint64_t countedMs = 0;

constexpr termlink::platform::Handle kTerminalHandle = 1;

std::size_t BytesLeft() { return script.size - nextByte; }

}  // namespace

namespace termlink::testing {

void PlayTerminal(const TerminalScript& played) {
    script = played;
    nextByte = 0;
    usbReads = 0;
}

std::size_t TerminalBytesLeft() { return BytesLeft(); }

}  // namespace termlink::testing

namespace termlink::platform {

void SleepMs(std::uint32_t ms) { countedMs += ms; }

std::uint64_t MonotonicMs() { return countedMs; }

void Device::Close() noexcept {
    handle_ = kNoHandle;
    waitHandle_ = kNoHandle;
}

TransferStatus Device::Write(const std::uint8_t*, std::uint32_t n, std::uint32_t,
                             std::uint32_t* moved) {
    if (moved != nullptr) *moved = n;
    return TransferStatus::Completed;
}

// A serial read waits for all n bytes; a USB read ends with the terminal's message. Silence
// (nothing left to send) times out either way.
TransferStatus Device::Read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t timeoutMs,
                            std::uint32_t* moved) {
    std::size_t count = std::min<std::size_t>(n, BytesLeft());
    if (kind_ == Kind::UsbPipe && script.shortEvery != 0 && count > 1 &&
        ++usbReads % script.shortEvery == 0) {
        count /= 2;
    }
    if (count != 0) std::memcpy(buffer, script.bytes + nextByte, count);
    nextByte += count;
    if (moved != nullptr) *moved = static_cast<std::uint32_t>(count);
    const bool complete = count == n || (kind_ == Kind::UsbPipe && count != 0);
    if (complete) return TransferStatus::Completed;
    countedMs += timeoutMs;
    return TransferStatus::TimedOut;
}

SerialOpenStatus OpenSerialPort(std::int32_t, std::uint32_t, std::uint8_t, Device* port) {
    *port = Device(Device::Kind::SerialPort, kTerminalHandle, kNoHandle);
    return SerialOpenStatus::Opened;
}

bool FindUsbInterface(int index, std::string* devicePath) {
    if (index != 0) return false;
    if (devicePath != nullptr) *devicePath = "fuzz-terminal";
    return true;
}

Device OpenUsbPipe(const std::string&, int) {
    return Device(Device::Kind::UsbPipe, kTerminalHandle, kNoHandle);
}

}  // namespace termlink::platform
