// The operating-system services the link layer needs, behind one narrow interface, each with
// its contract. platform/win32/ implements it with Win32 calls and platform/posix/ with POSIX
// calls, in the same units: thread, serial, usb, device and files for this header, one unit
// for each header beside it (local clock, library loader, progress window, progress callback).
// Nothing above this layer includes a system header for I/O.
#pragma once

#include <cstdint>
#include <string>

namespace termlink::platform {

// An OS object as the implementations store it: a HANDLE on Windows, a descriptor on POSIX.
// 0 is "none". Above this layer only Device and the library loader hand them around.
using Handle = std::intptr_t;
constexpr Handle kNoHandle = 0;

// ---- Process and threads ------------------------------------------------------------------
// Threads: the slot is allocated at load and freed at unload; between them any thread may
// call these, and each reaches only its own value.

// Raises the whole host process to high priority (done once, when the library loads).
void RaiseProcessPriority();

// Releases a value that a thread left in the slot (the thread's link context).
using ThreadExitHook = void (*)(void* value);

// The slot that holds each thread's link context. Allocate once per process with the hook
// that releases a value; false when no slot can be had. Freeing it makes Get return nullptr
// and Set refuse; a thread's value still held then is released as that thread ends (POSIX)
// or stays with the freed slot (Windows).
bool AllocateThreadSlot(ThreadExitHook releaseValue);
void FreeThreadSlot();
// The calling thread's value; nullptr on a thread that has stored nothing yet.
void* GetThreadValue();
bool SetThreadValue(void* value);
// Empties the calling thread's slot and hands what it held (if anything) to the hook. Called
// by the library's thread-detach and unload steps; on POSIX it also runs by itself when a
// thread ends, since no thread-detach notification arrives there.
void ReleaseThreadValue();

// Identifier of the calling thread (for the progress message name).
std::uint32_t CurrentThreadId();

void SleepMs(std::uint32_t ms);

// Milliseconds from an arbitrary fixed point, for time-out bookkeeping.
std::uint64_t MonotonicMs();

// ---- Devices and transfers ----------------------------------------------------------------
// Threads: a device belongs to the link of one thread; transfers on one device never overlap.

enum class TransferStatus {
    Completed,  // finished within the wait (possibly short, possibly with an error)
    TimedOut,   // the wait ran out; the transfer was cancelled and has finished
    Refused,    // the transfer could not be started
};

// An open serial port or USB pipe, closed when the object goes. Move-only; a moved-from or
// default Device is closed.
class Device {
public:
    enum class Kind { SerialPort, UsbPipe };

    Device() = default;
    // For the open calls below: takes over handle and waitHandle, what the transfers wait on
    // besides the handle: on Windows the manual-reset event that its overlapped transfers
    // signal; on a POSIX serial port a second, blocking descriptor of the same line, whose
    // reads wait in the kernel; kNoHandle where there is none.
    Device(Kind kind, Handle handle, Handle waitHandle) noexcept;
    ~Device();
    Device(Device&& other) noexcept;
    Device& operator=(Device&& other) noexcept;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool IsOpen() const { return handle_ != kNoHandle; }

    // One transfer of n bytes, waiting at most timeoutMs; returns only once the platform has
    // finished with the buffer. *moved receives the bytes moved (also when timed out). A serial
    // read waits for all n bytes; a USB pipe read finishes with the terminal's first message,
    // which may be shorter than n. A USB pipe that refuses a transfer is sent the driver's
    // recovery request (its outcome is the driver's).
    TransferStatus Write(const std::uint8_t* data, std::uint32_t n, std::uint32_t timeoutMs,
                         std::uint32_t* moved);
    TransferStatus Read(std::uint8_t* buffer, std::uint32_t n, std::uint32_t timeoutMs,
                        std::uint32_t* moved);

private:
    void Close() noexcept;

    Kind kind_ = Kind::SerialPort;
    Handle handle_ = kNoHandle;
    Handle waitHandle_ = kNoHandle;  // see the constructor
    int receiveSliceMs_ = 0;  // POSIX pipes: the receive time-out set on the handle (0: none)
};

// ---- Serial ports -------------------------------------------------------------------------
// Threads: any thread; a port opened by one is refused to every other until it is closed.

enum class SerialOpenStatus {
    Opened,
    NotAvailable,  // no such port, or it is held
    SetupRefused,  // the port opened but refused its settings (it is closed again)
};

// Opens serial port n ("COMn"; POSIX: $TERMLINK_COMn or /dev/ttyS(n-1)) exclusively, with an
// empty input queue, and sets its line: baud, 8 data bits, the parity (0 none, 1 odd, 2 even),
// 1 stop bit, binary, no parity checking; flow control and the rest stay as the driver had
// them. Windows also sets the driver's queues (16384 bytes each) and its time-outs, which are
// longer than any wait of a transfer. *port is the open port on Opened, closed otherwise.
[[nodiscard]] SerialOpenStatus OpenSerialPort(std::int32_t number, std::uint32_t baud,
                                              std::uint8_t parity, Device* port);

// ---- USB terminals ------------------------------------------------------------------------
// Threads: any thread; pipes are opened shared, so two links may reach one terminal.

// Device path of present terminal interface number index (0-based). false when there is none
// (or the listing fails). Windows: the interface class of the terminal's USB driver;
// POSIX: the sorted sub-folders of $TERMLINK_USB_DIR.
bool FindUsbInterface(int index, std::string* devicePath);

// Opens a pipe of a terminal (device path + "\2" read, + "\3" write; POSIX "/2", "/3"),
// shared. A closed Device when it cannot be opened.
Device OpenUsbPipe(const std::string& devicePath, int pipeNumber);

// ---- Files and folders --------------------------------------------------------------------
// Threads: any thread.

// The byte that separates folders in a path: '\\' on Windows, '/' on POSIX.
char PathSeparator();
// true when something (a file or a folder) exists under path: its attributes can be queried.
bool PathExists(const char* path);
// Creates the one folder path names (its parent must exist); false when that fails.
bool MakeFolder(const char* path);

}  // namespace termlink::platform
