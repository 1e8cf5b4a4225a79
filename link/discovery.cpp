// Exports that find terminals: the device-name hash, the port probe and the USB list.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/export_guard.h"
#include "link/link_context.h"

namespace termlink {

std::int32_t HashDeviceName(const char* name) {
    if (name == nullptr) return 1;
    std::uint32_t sum = 0;  // wraps like the signed 32-bit sum it stands for
    for (std::size_t i = 0; name[i] != '\0'; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const auto value = static_cast<std::int32_t>(static_cast<signed char>(c)) - 48;
        sum += static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(value);
    }
    const auto result = static_cast<std::int32_t>(sum);
    return result == 0 ? 1 : result;
}

namespace {

// The first port with a terminal: USB first (it needs no handshake), then COM1 to COM4.
std::int32_t FindTerminalPort() {
    LinkContext* context = CurrentLinkContext();
    if (context == nullptr) return NoDevice;
    for (std::int32_t port : {kUsbPort, 1, 2, 3, 4}) {
        if (OpenLink(*context, port, 0) == Ok) {
            CloseLink(*context);
            return port;
        }
    }
    return NoDevice;
}

// Writes *count as each terminal is listed, so that a listing cut short still counts what
// it wrote.
ResultCode ListUsbTerminals(TerminalListEntry* entries, std::int32_t* count) {
    std::int32_t found = 0;
    if (count != nullptr) *count = 0;
    std::string path;
    for (int index = 0; index < kMaxUsbTerminals; ++index) {
        if (FindUsbTerminal(&path, index) != Ok) break;
        if (entries != nullptr) {
            TerminalListEntry& entry = entries[found];
            std::memset(&entry, 0, sizeof entry);
            entry.port = kUsbPort;
            entry.selector = HashDeviceName(path.c_str());
            std::memcpy(entry.path, path.data(), std::min(path.size(), sizeof entry.path - 1));
        }
        ++found;
        if (count != nullptr) *count = found;
    }
    return Ok;
}

}  // namespace

}  // namespace termlink

using termlink::CallWithoutThrowing;

extern "C" TL_EXPORT std::int32_t TL_API tlHashDeviceName(const char* name) {
    // Nothing in the hash allocates; the guard keeps the rule of every export.
    return CallWithoutThrowing(std::int32_t{1}, [&] { return termlink::HashDeviceName(name); });
}

// A failed allocation (the device paths are strings) reads as no terminal found: -107 is the
// one failure callers of the probe know.
extern "C" TL_EXPORT std::int32_t TL_API tlCheckPort(void) {
    return CallWithoutThrowing(std::int32_t{termlink::NoDevice},
                               [] { return termlink::FindTerminalPort(); });
}

// A failed allocation stops the listing: *count holds the terminals listed before it, and the
// result stays 0, the only one callers of the list know.
extern "C" TL_EXPORT ResultCode TL_API tlGetMachListMul(TerminalListEntry* entries,
                                                        std::int32_t* count) {
    return CallWithoutThrowing(ResultCode{termlink::Ok},
                               [&] { return termlink::ListUsbTerminals(entries, count); });
}
