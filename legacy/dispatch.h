// The dispatch rule shared by the legacy exports: look for a terminal of the current kind;
// serve the call on the port found, or else hand it to the older library's entry of the same
// name with the export's own arguments and return that entry's result unchanged.
#pragma once

#include <cstdint>

#include "legacy/older_libraries.h"
#include "termlink.h"

namespace termlink::legacy {

// Result of a forwarding export whose older library or entry is missing.
constexpr std::int32_t kLegacyUnavailable = LegacyUnavailable;

// The port of the first terminal that answers (255 USB, then COM1 to COM4), or a value <= 0.
// A link that openport left open on the calling thread is closed first: its port would
// otherwise look busy to the probe, and the probe's own links would replace its handles.
std::int32_t ProbeTerminal();

// Calls the older library's entry entryName, typed as Entry (the export's own function
// pointer type: same calling convention, same arguments), with the arguments as they came.
// unavailable when the library or the entry cannot be found.
template <typename Entry, typename Result, typename... Arguments>
Result Forward(OlderLibrary library, const char* entryName, Result unavailable,
               Arguments... arguments) noexcept {
    void* const address = FindOlderEntry(library, entryName);
    if (address == nullptr) return unavailable;
    const Entry entry = reinterpret_cast<Entry>(address);
    return entry(arguments...);
}

// Probes; serve(port) when a terminal answers, forward() otherwise. An exception on the
// served path (only an allocation can throw) gives failure.
template <typename Result, typename Serve, typename ForwardCall>
Result ServeOrForward(Result failure, Serve&& serve, ForwardCall&& forward) noexcept {
    try {
        const std::int32_t port = ProbeTerminal();
        if (port > 0) return serve(port);
    } catch (...) {
        return failure;
    }
    return forward();
}

}  // namespace termlink::legacy
