// The operating-system services the link layer needs, behind one narrow interface.
// platform/win32/ implements it with Win32 calls, platform/posix/ with POSIX calls.
// Nothing above this layer includes a system header for I/O.
#pragma once

#include <cstdint>
#include <string>

namespace termlink::platform {

// An open OS object: a HANDLE on Windows, a descriptor on POSIX. 0 is "none".
using Handle = std::intptr_t;
constexpr Handle kNoHandle = 0;

// ---- Module and threads -------------------------------------------------------------------

// Raises the whole host process to high priority (done once, when the library loads).
void RaiseProcessPriority();

// Per-thread slot holding the thread's link context. Allocate once per process;
// Get returns nullptr on a thread that has stored nothing yet.
bool AllocateThreadSlot();
void FreeThreadSlot();
void* GetThreadValue();
bool SetThreadValue(void* value);

// Identifier of the calling thread (for the progress message name).
std::uint32_t CurrentThreadId();

void SleepMs(std::uint32_t ms);

// Instance handle of the module that holds the library's resources (the progress dialog).
// The entry point records it at process attach; before that (or in a program that links the
// layers statically) it is the module containing this code.
void SetModuleHandle(Handle module);
Handle ModuleHandle();

// ---- Events and handles -------------------------------------------------------------------

// Manual-reset, non-signalled event owned by a link context. kNoHandle on failure.
Handle CreateIoEvent();
void CloseIoEvent(Handle event);

// Closes a port or pipe handle. Harmless on kNoHandle.
void CloseDevice(Handle handle);

// ---- Serial ports -------------------------------------------------------------------------

// Opens serial port n ("COMn"; POSIX: $TERMLINK_COMn or /dev/ttyS(n-1)) for overlapped
// reading and writing, exclusively. kNoHandle when it does not exist or is held.
Handle OpenSerialPort(std::int32_t port);

// Driver queue sizes (16384 each). false when refused.
bool SetSerialQueues(Handle port, std::uint32_t inputBytes, std::uint32_t outputBytes);
// Line settings: baud, 8 data bits, the parity, 1 stop bit, binary, no parity checking;
// everything else stays as the driver reported it. false when refused.
bool SetSerialLine(Handle port, std::uint32_t baud, std::uint8_t parity);
// Driver time-outs: read interval 0, read total 1 ms/byte + 5000, write total 2 ms/byte + 5000.
bool SetSerialTimeouts(Handle port);

// ---- USB terminals ------------------------------------------------------------------------

// Device path of present terminal interface number index (0-based). false when there is none
// (or the listing fails). Windows: the interface class of the terminal's USB driver;
// POSIX: the sorted sub-folders of $TERMLINK_USB_DIR.
bool FindUsbInterface(int index, std::string* devicePath);

// Opens a pipe of a terminal (device path + "\2" read, + "\3" write; POSIX "/2", "/3"),
// shared, overlapped. kNoHandle on failure.
Handle OpenUsbPipe(const std::string& devicePath, int pipeNumber);

// Sends the pipe recovery request (no data) to a USB pipe; the outcome is the driver's.
void RecoverUsbPipe(Handle pipe, Handle event);

// ---- Transfers ----------------------------------------------------------------------------

enum class TransferStatus {
    Completed,  // finished within the wait (possibly short, possibly with an error)
    TimedOut,   // the wait ran out; the transfer was cancelled and has finished
    Refused,    // the transfer could not be started
};

// One overlapped transfer of n bytes, waiting at most timeoutMs; returns only after the
// platform has finished with buf. *moved receives the bytes moved (also when timed out).
// A serial read waits for all n bytes; a USB read (packet = true) finishes with the first
// message of the terminal, which may be shorter than n.
TransferStatus Write(Handle handle, Handle event, const std::uint8_t* data, std::uint32_t n,
                     std::uint32_t timeoutMs, std::uint32_t* moved);
TransferStatus Read(Handle handle, Handle event, std::uint8_t* buf, std::uint32_t n,
                    std::uint32_t timeoutMs, bool packet, std::uint32_t* moved);

// Milliseconds from an arbitrary fixed point, for time-out bookkeeping.
std::uint64_t MonotonicMs();

// ---- Files, folders and the local date ----------------------------------------------------

// The byte that separates folders in a path: '\\' on Windows, '/' on POSIX.
char PathSeparator();
// true when something (a file or a folder) exists under path: its attributes can be queried.
bool PathExists(const char* path);
// Creates the one folder path names (its parent must exist); false when that fails.
bool MakeFolder(const char* path);

// Today's date on the local clock.
struct CalendarDate {
    int year;   // e.g. 2010
    int month;  // 1 to 12
    int day;    // 1 to 31
};
CalendarDate LocalDate();

}  // namespace termlink::platform
