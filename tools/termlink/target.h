// Which terminal a command talks to: the port and, on USB, the device selector.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <termlink.h>

#include "outcome.h"

namespace termlink::cli {

// -p and -d as typed; empty when not given. Checked by the command line already.
struct LinkOptions {
    std::string port;
    std::string device;
};

struct Target {
    std::int32_t port = TL_USB_PORT;
    std::int32_t deviceSelector = 0;
};

// The attached USB terminals, as `termlink devices` lists them.
std::vector<TerminalListEntry> AttachedTerminals();

// -d: what `termlink devices` shows of a terminal: its selector, its index, its device path or
// the last part of that path (the device folder's name). 0 is the first terminal. A path that
// is not listed is hashed (tlHashDeviceName), as the library does for the paths it lists.
// nullopt when nothing matches.
std::optional<std::int32_t> DeviceSelectorOf(const std::string& device,
                                             const std::vector<TerminalListEntry>& attached);

// The port is -p when given, else USB when -d names a terminal (a -d that matches no attached
// terminal fails with the list of those attached), else the first port where a
// terminal answers (tlCheckPort). action names the command in a failure.
Outcome ResolveTarget(const LinkOptions& options, const std::string& action, Target& target);

}  // namespace termlink::cli
