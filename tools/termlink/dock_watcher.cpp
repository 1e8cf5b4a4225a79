#include "dock_watcher.h"

#include <algorithm>

#include "arguments.h"

namespace termlink::cli {
namespace {

// The library lists at most this many USB terminals.
constexpr std::size_t kMaxTerminals = 256;

}  // namespace

std::string UsbKey(std::int32_t selector) { return "usb:" + std::to_string(selector); }

std::vector<DockLink> DockedTerminals(const std::vector<std::int32_t>& serialPorts,
                                      const std::set<std::string>& busy) {
    std::vector<DockLink> links;
    std::vector<TerminalListEntry> entries(kMaxTerminals);
    std::int32_t count = 0;
    if (tlGetMachListMul(entries.data(), &count) == TL_OK) {
        std::size_t listed = std::min<std::size_t>(std::max(count, 0), kMaxTerminals);
        for (std::size_t i = 0; i < listed; ++i) {
            links.push_back(
                DockLink{TL_USB_PORT, entries[i].selector, UsbKey(entries[i].selector)});
        }
    }
    for (std::int32_t port : serialPorts) {
        DockLink link{port, 0, PortName(port)};
        if (busy.count(link.key) == 0) {
            // Any answer will do; system item 6 is what a job reads first anyway.
            char item[257] = {};
            if (tlGetMachSysInfoMul(port, 6, item, 0) != TL_OK) {
                continue;
            }
        }
        links.push_back(link);
    }
    return links;
}

}  // namespace termlink::cli
