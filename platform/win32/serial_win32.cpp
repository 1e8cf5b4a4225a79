// Serial ports: opening "COMn" exclusively and setting its queues, line and time-outs.
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/native_handle.h"

namespace termlink::platform {

using win32::UniqueHandle;

namespace {

// The port name "COM%d" has an 8-byte buffer (7 characters and the NUL). Ports whose name would
// not fit (below -99 or above 9999) are refused rather than truncated into another port's name.
constexpr std::size_t kPortNameBytes = 8;

// Windows opens COM10 and above only through the device namespace ("\\.\COM10"); the prefix
// works for COM1 to COM9 as well, so every port goes through it.
constexpr char kDeviceNamespace[] = "\\\\.\\";

constexpr DWORD kQueueBytes = 16384;

UniqueHandle OpenPortExclusively(std::int32_t number) {
    char name[kPortNameBytes];
    const int length = std::snprintf(name, sizeof name, "COM%d", static_cast<int>(number));
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof name) {
        return UniqueHandle(nullptr);
    }
    char path[sizeof kDeviceNamespace + kPortNameBytes];
    std::snprintf(path, sizeof path, "%s%s", kDeviceNamespace, name);

    UniqueHandle port(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr));
    // A fresh open starts with an empty input queue: a late answer to an earlier link must not
    // be taken for this link's handshake (a port emulated over a pty keeps such bytes).
    if (port) (void)PurgeComm(port.Get(), PURGE_RXCLEAR);
    return port;
}

bool SetLine(HANDLE port, std::uint32_t baud, std::uint8_t parity) {
    DCB line{};
    line.DCBlength = sizeof line;
    // Flow control, DTR/RTS and the special characters stay as the driver has them, so the
    // result of reading them is not examined: SetCommState judges what is written back.
    GetCommState(port, &line);
    line.BaudRate = baud;
    line.ByteSize = 8;
    line.Parity = parity;
    line.StopBits = ONESTOPBIT;
    line.fBinary = 1;
    line.fParity = 0;
    return SetCommState(port, &line) != FALSE;
}

// Longer than any wait of a transfer, so the link's own wait decides when a reply is late.
bool SetTimeouts(HANDLE port) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 1;
    timeouts.ReadTotalTimeoutConstant = 5000;
    timeouts.WriteTotalTimeoutMultiplier = 2;
    timeouts.WriteTotalTimeoutConstant = 5000;
    return SetCommTimeouts(port, &timeouts) != FALSE;
}

}  // namespace

SerialOpenStatus OpenSerialPort(std::int32_t number, std::uint32_t baud, std::uint8_t parity,
                                Device* port) {
    *port = Device();
    UniqueHandle opened = OpenPortExclusively(number);
    if (!opened) return SerialOpenStatus::NotAvailable;
    UniqueHandle transferEvent = win32::CreateTransferEvent();
    if (!transferEvent || !SetupComm(opened.Get(), kQueueBytes, kQueueBytes) ||
        !SetLine(opened.Get(), baud, parity) || !SetTimeouts(opened.Get())) {
        return SerialOpenStatus::SetupRefused;
    }
    *port = Device(Device::Kind::SerialPort, opened.Release(), transferEvent.Release());
    return SerialOpenStatus::Opened;
}

}  // namespace termlink::platform
