// Which terminal a command talks to: the port and, on USB, the device selector.
#pragma once

#include <cstdint>
#include <string>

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

// -d: a selector number as `termlink devices` shows it, or a device path (hashed with
// tlHashDeviceName, as the library does for the paths it lists).
std::int32_t DeviceSelectorOf(const std::string& device);

// The port is -p when given, else USB when -d names a terminal, else the first port where a
// terminal answers (tlCheckPort). action names the command in a failure.
Outcome ResolveTarget(const LinkOptions& options, const std::string& action, Target& target);

}  // namespace termlink::cli
