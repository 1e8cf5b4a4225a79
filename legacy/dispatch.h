// The dispatch rule of the legacy exports: look for a terminal of the current kind; serve the
// call on the port found, or else hand it to the older library's entry of the same name with
// the export's own arguments and return that entry's result unchanged.
#pragma once

#include <cstdint>
#include <optional>

#include "base/export_guard.h"
#include "legacy/families.h"
#include "legacy/older_libraries.h"
#include "termlink.h"

namespace termlink::legacy {

// The port of the first terminal that answers (255 USB, then COM1 to COM4), or a value <= 0.
// A link that openport left open on the calling thread is closed first: its port would
// otherwise look busy to the probe, and the probe's own links would replace its handles.
std::int32_t ProbeTerminal();

// Calls the older library's entry entryName, typed as Entry (the export's own function
// pointer type: same calling convention, same arguments), with the arguments as they came.
// unavailable when the library or the entry cannot be found (a load that fails to allocate
// included).
template <typename Entry, typename Result, typename... Arguments>
Result ForwardOr(Result unavailable, OlderLibrary library, const char* entryName,
                 Arguments... arguments) noexcept {
    void* const address = CallWithoutThrowing(static_cast<void*>(nullptr),
                                              [&] { return FindOlderEntry(library, entryName); });
    if (address == nullptr) return unavailable;
    const Entry entry = reinterpret_cast<Entry>(address);
    return entry(arguments...);
}

// Forwarding as most exports do it: kLegacyUnavailable when the library or entry is missing.
template <typename Entry, typename... Arguments>
std::int32_t Forward(const Family& family, const char* entryName, Arguments... arguments) noexcept {
    return ForwardOr<Entry>(kLegacyUnavailable, family.library, entryName, arguments...);
}

// Probes; serve(port) when a terminal answers, forward() otherwise. A served path that throws
// (only an allocation can) gives failure.
template <typename Result, typename Serve, typename ForwardCall>
Result ServeOrForward(Result failure, Serve&& serve, ForwardCall&& forward) noexcept {
    const std::optional<Result> served =
        CallWithoutThrowing(std::optional<Result>(failure), [&]() -> std::optional<Result> {
            const std::int32_t port = ProbeTerminal();
            if (port > 0) return serve(port);
            return std::nullopt;
        });
    return served ? *served : forward();
}

// The rule for an export of family: serve(port) when a terminal answers (family.failed if it
// throws), else Forward to the family's library under entryName with the export's arguments.
template <typename Entry, typename Serve, typename... Arguments>
std::int32_t Dispatch(const Family& family, const char* entryName, Serve&& serve,
                      Arguments... arguments) noexcept {
    return ServeOrForward(family.failed, serve,
                          [&] { return Forward<Entry>(family, entryName, arguments...); });
}

// The served path of an export that has nothing to do but report value.
inline auto Answer(std::int32_t value) {
    return [value](std::int32_t /*port*/) { return value; };
}

}  // namespace termlink::legacy
