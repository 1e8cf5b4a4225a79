// Serial ports: opening "COMn" exclusively and setting its queues, line and time-outs.
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/native_handle.h"

namespace termlink::platform {

using win32::FromNative;
using win32::ToNative;

namespace {

// The port name "COM%d" has an 8-byte buffer (7 characters and the NUL). Ports whose name would
// not fit (below -99 or above 9999) are refused rather than truncated into another port's name.
constexpr std::size_t kPortNameBytes = 8;

// Windows opens COM10 and above only through the device namespace ("\\.\COM10"); the prefix
// works for COM1 to COM9 as well, so every port goes through it.
constexpr char kDeviceNamespace[] = "\\\\.\\";

}  // namespace

Handle OpenSerialPort(std::int32_t port) {
    char name[kPortNameBytes];
    const int length = std::snprintf(name, sizeof name, "COM%d", static_cast<int>(port));
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof name) {
        return kNoHandle;
    }
    char path[sizeof kDeviceNamespace + kPortNameBytes];
    std::snprintf(path, sizeof path, "%s%s", kDeviceNamespace, name);

    const HANDLE handle =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
    // A fresh open starts with an empty input queue: a late answer to an earlier link must not
    // be taken for this link's handshake (a port emulated over a pty keeps such bytes).
    if (handle != INVALID_HANDLE_VALUE) (void)PurgeComm(handle, PURGE_RXCLEAR);
    return FromNative(handle);
}

bool SetSerialQueues(Handle port, std::uint32_t inputBytes, std::uint32_t outputBytes) {
    return SetupComm(ToNative(port), inputBytes, outputBytes) != FALSE;
}

bool SetSerialLine(Handle port, std::uint32_t baud, std::uint8_t parity) {
    DCB line{};
    line.DCBlength = sizeof line;
    // Flow control, DTR/RTS and the special characters stay as the driver has them, so the
    // result of reading them is not examined: SetCommState judges what is written back.
    GetCommState(ToNative(port), &line);
    line.BaudRate = baud;
    line.ByteSize = 8;
    line.Parity = parity;
    line.StopBits = ONESTOPBIT;
    line.fBinary = 1;
    line.fParity = 0;
    return SetCommState(ToNative(port), &line) != FALSE;
}

bool SetSerialTimeouts(Handle port) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 1;
    timeouts.ReadTotalTimeoutConstant = 5000;
    timeouts.WriteTotalTimeoutMultiplier = 2;
    timeouts.WriteTotalTimeoutConstant = 5000;
    return SetCommTimeouts(ToNative(port), &timeouts) != FALSE;
}

}  // namespace termlink::platform
