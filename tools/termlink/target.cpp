/*
 * Turns the user's -p and -d texts into the port and selector that a command hands to the library.
 * ResolveTarget drives the work: it fetches the attached terminals once, lets DeviceSelectorOf
 * match -d against that list, and prints the same list as the hint when nothing matches, so the
 * indexes shown are the ones that were tried. Without -d and -p it asks the library to look for a
 * terminal.
 */
#include "target.h"

#include <cstring>
#include <vector>

#include "arguments.h"
#include "local_files.h"
#include "terminal_names.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

// The library lists at most this many terminals.
constexpr std::size_t kMaxTerminals = 256;

std::string EntryPath(const TerminalListEntry& entry) {
    // strnlen stops at the array's size, so a path that fills the whole array without a
    // terminating zero is still read within bounds.
    return std::string(entry.path, strnlen(entry.path, sizeof entry.path));
}

// "  0  1234  /dev/..." lines of the attached terminals, for a failure's hint.
std::string AttachedList(const std::vector<TerminalListEntry>& entries) {
    if (entries.empty()) {
        return "No USB terminal is attached.";
    }
    std::string list = "Attached USB terminals (INDEX SELECTOR PATH):";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        list += "\n    " + std::to_string(i) + "  " + std::to_string(entries[i].selector) + "  " +
                GbkForDisplay(EscapeForDisplay(EntryPath(entries[i])), stderr);
    }
    return list;
}

}  // namespace

std::vector<TerminalListEntry> AttachedTerminals() {
    std::vector<TerminalListEntry> entries(kMaxTerminals);
    std::int32_t count = 0;
    // A failed call and a negative count both end as an empty list, so callers cannot tell a
    // failure from no terminal being attached.
    if (tlGetMachListMul(entries.data(), &count) != TL_OK || count < 0) {
        count = 0;
    }
    entries.resize(std::min(static_cast<std::size_t>(count), kMaxTerminals));
    return entries;
}

std::optional<std::int32_t> DeviceSelectorOf(const std::string& device,
                                             const std::vector<TerminalListEntry>& attached) {
    if (std::optional<std::int32_t> number = ParseSelectorNumber(device)) {
        // 0 is the first terminal, as for the library.
        if (*number == 0) {
            return 0;
        }
        // Selectors are tried before indexes. With selectors 1234, 5 and 1, "1" picks the third
        // terminal; with 7 and 1234 it picks index 1, selector 1234.
        for (const TerminalListEntry& entry : attached) {
            if (entry.selector == *number) {
                return *number;
            }
        }
        if (*number > 0 && static_cast<std::size_t>(*number) < attached.size()) {
            return attached[static_cast<std::size_t>(*number)].selector;
        }
        // A text that parses as a number is never tried as a path.
        return std::nullopt;
    }
    for (const TerminalListEntry& entry : attached) {
        std::string path = EntryPath(entry);
        if (path == device || LastComponent(path) == device) {
            return entry.selector;
        }
    }
    // A path the list does not show (yet): the library hashes it as it hashes the paths it lists.
    if (device.find_first_of("/\\") != std::string::npos) {
        return tlHashDeviceName(device.c_str());
    }
    return std::nullopt;
}

Outcome ResolveTarget(const LinkOptions& options, const std::string& action, Target& target) {
    target = Target{};
    if (!options.device.empty()) {
        std::vector<TerminalListEntry> attached = AttachedTerminals();
        std::optional<std::int32_t> selector = DeviceSelectorOf(options.device, attached);
        // An unmatched -d is reported before -p is looked at.
        if (!selector) {
            Outcome outcome =
                Failure(action, TL_NO_DEVICE, "no USB terminal matches -d " + options.device);
            outcome.hint = AttachedList(attached);
            return outcome;
        }
        target.deviceSelector = *selector;
    }
    if (!options.port.empty()) {
        target.port = ParsePort(options.port).value_or(0);
        if (!options.device.empty() && target.port != TL_USB_PORT) {
            return UsageFailure(action,
                                "-d picks one of several USB terminals; it does not apply to " +
                                    PortName(target.port));
        }
        return Success();
    }
    // Target's default port is already TL_USB_PORT, so -d alone needs no port search.
    if (!options.device.empty()) {
        return Success();
    }
    // A negative result is the library's error code and goes into the failure as it is.
    std::int32_t found = tlCheckPort();
    if (found < 0) {
        Outcome outcome = Failure(action, found, "no terminal answers on USB or COM1 to COM4");
        outcome.hint = "Connect and switch on the terminal, or name its port with -p.";
        return outcome;
    }
    target.port = found;
    return Success();
}

}  // namespace termlink::cli
