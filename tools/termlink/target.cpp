#include "target.h"

#include "arguments.h"

namespace termlink::cli {

std::int32_t DeviceSelectorOf(const std::string& device) {
    if (std::optional<std::int32_t> number = ParseSelectorNumber(device)) {
        return *number;
    }
    return tlHashDeviceName(device.c_str());
}

Outcome ResolveTarget(const LinkOptions& options, const std::string& action, Target& target) {
    target = Target{};
    if (!options.device.empty()) {
        target.deviceSelector = DeviceSelectorOf(options.device);
    }
    if (!options.port.empty()) {
        target.port = ParsePort(options.port).value_or(0);
        if (!options.device.empty() && target.port != TL_USB_PORT) {
            return Failure(action, "-d picks one of several USB terminals; it does not apply to " +
                                       PortName(target.port));
        }
        return Success();
    }
    if (!options.device.empty()) {
        return Success();
    }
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
