// -d: a USB terminal named by what `termlink devices` shows of it.
#include <doctest.h>

#include <cstring>
#include <string>
#include <vector>

#include "target.h"

using termlink::cli::DeviceSelectorOf;

namespace {

TerminalListEntry Entry(const char* path, std::int32_t selector) {
    TerminalListEntry entry{};
    entry.port = TL_USB_PORT;
    entry.selector = selector;
    std::strncpy(entry.path, path, sizeof entry.path - 1);
    return entry;
}

}  // namespace

TEST_CASE("-d takes a terminal's selector, index, path or folder name") {
    const std::vector<TerminalListEntry> attached = {Entry("/run/usb/term-a", 4242),
                                                     Entry("/run/usb/term-b", 7)};
    struct Case {
        const char* device;
        std::optional<std::int32_t> selector;
    };
    const Case cases[] = {
        {"0", 0},                  // the first terminal, as for the library
        {"1", 7},                  // the second by index
        {"4242", 4242},            // a selector
        {"7", 7},                  // a selector wins over an index
        {"/run/usb/term-b", 7},    // the path
        {"term-a", 4242},          // the device folder's name
        {"2", std::nullopt},       // no such index or selector
        {"term-c", std::nullopt},  // no such folder
        {"/run/usb/term-c", tlHashDeviceName("/run/usb/term-c")},  // a path not listed (yet)
    };
    for (const Case& c : cases) {
        INFO("-d ", c.device);
        CHECK(DeviceSelectorOf(c.device, attached) == c.selector);
    }
    CHECK(DeviceSelectorOf("1", {}) == std::nullopt);
}
