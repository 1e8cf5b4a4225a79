// Exports whose work throws (a failed allocation): each returns the fallback that termlink.h
// lists for its family, and no exception leaves the library.
#include <doctest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "no_stray_ports.h"
#include "peer_system.h"
#include "scripted_peer.h"
#include "termlink.h"
#include "test_files.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// While set, every allocation through operator new on this thread fails.
thread_local bool allocationsFail = false;

class FailingAllocations {
public:
    FailingAllocations() { allocationsFail = true; }
    ~FailingAllocations() { allocationsFail = false; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace

void* operator new(std::size_t size) {
    if (allocationsFail) throw std::bad_alloc();
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}
// The nothrow form as well (the library makes its link contexts with it), so that everything the
// replaced delete frees came from malloc, also where a sanitizer's allocator serves the forms
// that are not replaced. It fails as the plain form does.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (allocationsFail) return nullptr;
    return std::malloc(size != 0 ? size : 1);
}
// The array forms too: where a sanitizer's allocator serves them they would not reach the
// forms above (the upload's block buffer is an array).
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// The replacements hand malloc's memory back to free; the compiler, seeing free() of what an
// operator new returned, cannot know the two were replaced together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

TEST_CASE("tlCheckPort gives NoDevice when its search throws") {
    NoStrayPorts ports;  // no serial port names a device; a USB root of the test's own
    ScriptedPeer terminal = ScriptedPeer::Usb("term");
    REQUIRE_MESSAGE(terminal.Ready(), terminal.SetupError());
    REQUIRE(tlCheckPort() == TL_USB_PORT);
    std::int32_t port = 0;
    {
        FailingAllocations failing;
        port = tlCheckPort();
    }
    CHECK(port == NoDevice);
}

TEST_CASE("tlGetMachListMul gives Ok and the terminals listed so far when its listing throws") {
    NoStrayPorts ports;  // no serial port names a device; a USB root of the test's own
    ScriptedPeer a = ScriptedPeer::Usb("term-a");
    ScriptedPeer b = ScriptedPeer::Usb("term-b");
    REQUIRE(a.Ready());
    REQUIRE(b.Ready());
    TerminalListEntry entries[2];
    std::memset(entries, 0x5A, sizeof entries);
    std::int32_t count = -1;
    ResultCode result = ProtocolError;
    {
        FailingAllocations failing;
        result = tlGetMachListMul(entries, &count);
    }
    CHECK(result == Ok);
    CHECK(count == 0);  // the first path could not be held
    CHECK(static_cast<unsigned char>(entries[0].path[0]) == 0x5A);
}

TEST_CASE("a terminal command gives ProtocolError when it throws, before it makes anything") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const std::string pcPath = folder.Path("made/upload.bin");
    ResultCode result = Ok;
    {
        FailingAllocations failing;
        // The upload's block buffer is its first allocation, made before folders or files.
        result = tlUploadFile(9, "data.bin", pcPath.c_str());
    }
    CHECK(result == ProtocolError);
    CHECK(NothingAt(folder.Path("made")));
}
