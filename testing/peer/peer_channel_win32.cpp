// Serial stand-in on Windows (under wine): COM<n + 10> is the far end of the port pair whose
// near end the library opens as COM<n>. Overlapped transfers with a wait, as the library does.
#include <windows.h>

#include "peer_channel.h"

namespace termlink::testing {
namespace {

constexpr int kPortPairOffset = 10;

struct HandleCloser {
    void operator()(void* handle) const {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

class ComChannel final : public PeerChannel {
public:
    ComChannel(UniqueHandle port, UniqueHandle event, std::string name)
        : port_(std::move(port)), event_(std::move(event)), name_(std::move(name)) {}

    int Read(std::uint8_t* buffer, std::size_t n, int timeoutMs) override {
        if (!port_) return -1;
        DWORD got = 0;
        if (!Transfer(false, buffer, n, timeoutMs, &got)) return -1;
        return static_cast<int>(got);
    }

    bool Write(const std::uint8_t* data, std::size_t n) override {
        if (!port_) return false;
        DWORD put = 0;
        return Transfer(true, const_cast<std::uint8_t*>(data), n, 5000, &put) && put == n;
    }

    void Cut() override { port_.reset(); }

    std::string DevicePath() const override { return name_; }

private:
    // One overlapped transfer; a read waits for all n bytes or the time-out, whichever comes
    // first, and reports what arrived. false only when the transfer cannot be started.
    bool Transfer(bool write, std::uint8_t* buffer, std::size_t n, int timeoutMs, DWORD* moved) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = event_.get();
        ResetEvent(event_.get());
        const DWORD count = static_cast<DWORD>(n);
        const BOOL done = write ? WriteFile(port_.get(), buffer, count, moved, &overlapped)
                                : ReadFile(port_.get(), buffer, count, moved, &overlapped);
        if (done) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_TIMEOUT) return true;  // wine completes an expired read this way
        if (error != ERROR_IO_PENDING) return false;
        if (WaitForSingleObject(event_.get(), timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs)) !=
            WAIT_OBJECT_0) {
            CancelIo(port_.get());
        }
        // A cancelled or expired transfer still reports the bytes that moved.
        *moved = 0;
        GetOverlappedResult(port_.get(), &overlapped, moved, TRUE);
        return true;
    }

    UniqueHandle port_;
    UniqueHandle event_;
    std::string name_;
};

}  // namespace

std::unique_ptr<PeerChannel> OpenSerialChannel(int port, std::string* error) {
    const std::string name = "\\\\.\\COM" + std::to_string(port + kPortPairOffset);
    UniqueHandle handle(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) {
        handle.release();
        *error = "cannot open " + name + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    SetupComm(handle.get(), 16384, 16384);
    DCB line{};
    line.DCBlength = sizeof line;
    GetCommState(handle.get(), &line);
    line.BaudRate = CBR_115200;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    SetCommState(handle.get(), &line);
    // No driver time-outs: every wait is the overlapped wait above.
    COMMTIMEOUTS timeouts{};
    SetCommTimeouts(handle.get(), &timeouts);
    PurgeComm(handle.get(), PURGE_RXCLEAR | PURGE_TXCLEAR);
    UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!event) {
        *error = "cannot create an event";
        return nullptr;
    }
    return std::make_unique<ComChannel>(std::move(handle), std::move(event), name);
}

std::unique_ptr<PeerChannel> OpenUsbChannel(const std::string& folder, std::string* error) {
    *error = "no USB terminal stand-in on Windows (" + folder + ")";
    return nullptr;
}

}  // namespace termlink::testing
