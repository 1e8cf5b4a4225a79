// Pulling a simulated USB terminal out and putting it back while it serves: the PC's listing
// and links see it go and come back, and the terminal keeps its files.
#include <doctest.h>

#include <sys/stat.h>

#include <vector>

#include "no_stray_ports.h"
#include "plug_commands.h"
#include "simulator.h"
#include "termlink.h"

namespace termsim = termlink::termsim;

using termlink::testing::NoStrayPorts;

namespace {

// Counts the USB terminals the library lists now. The result code is ignored on purpose: `count`
// starts at 0, so a call that fails without setting it reads as no terminals.
int ListedTerminals() {
    std::vector<TerminalListEntry> entries(256);
    std::int32_t count = 0;
    tlGetMachListMul(entries.data(), &count);
    return count;
}

// `stat` follows symbolic links, so a link whose target is gone counts as missing too.
bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

TEST_CASE("unplug and plug by index or name; the terminal keeps its files") {
    NoStrayPorts ports;
    auto usb = termsim::Simulator::Usb(2);
    REQUIRE_MESSAGE(usb->Ready(), usb->Error());
    termsim::SimulatedTerminal& second = usb->Terminal(1);
    REQUIRE(second.Model().PutFile("reads.dat", {1, 2, 3}));
    // Worked out while the terminal is plugged in and used again after it returns, so the device
    // path must be the same both times.
    const std::int32_t selector = tlHashDeviceName(second.DevicePath().c_str());

    CHECK(termsim::RunPlugCommand(*usb, "unplug 1") == "termsim: term-01 unplugged");
    CHECK_FALSE(second.Plugged());
    CHECK_FALSE(Exists(second.DevicePath()));
    CHECK(ListedTerminals() == 1);
    FileInfoRecord record{};
    // The other terminal is still there, but a selector that matches nothing must not fall back to
    // it.
    CHECK(tlGetFileInfoMul(TL_USB_PORT, "reads.dat", &record, selector) == TL_NO_DEVICE);
    CHECK(termsim::RunPlugCommand(*usb, "unplug term-01") ==
          "termsim: term-01 unplugged");  // already out

    CHECK(termsim::RunPlugCommand(*usb, "list") ==
          "termsim: term-00 plugged\ntermsim: term-01 unplugged");
    CHECK(termsim::RunPlugCommand(*usb, "plug term-01") == "termsim: term-01 plugged");
    CHECK(ListedTerminals() == 2);
    // Finding the file by the old selector proves that the same terminal came back with its
    // contents, not a fresh one.
    REQUIRE(tlGetFileInfoMul(TL_USB_PORT, "reads.dat", &record, selector) == TL_OK);
    CHECK(record.size == 3);
}

TEST_CASE("plug commands that cannot be run are answered, not run") {
    NoStrayPorts ports;
    auto usb = termsim::Simulator::Usb(1);
    REQUIRE_MESSAGE(usb->Ready(), usb->Error());
    struct Case {
        const char* line;
        const char* answer;
    };
    // An empty line gets an empty answer. A command with a word too many is refused as a whole, so
    // "unplug 0 now" must not unplug terminal 0.
    const Case cases[] = {
        {"", ""},
        {"eject 0", "termsim: unknown command 'eject 0' (plug WHO, unplug WHO or list)"},
        {"unplug", "termsim: unknown command 'unplug' (plug WHO, unplug WHO or list)"},
        {"unplug 0 now", "termsim: unknown command 'unplug 0 now' (plug WHO, unplug WHO or list)"},
        {"unplug 7", "termsim: no terminal '7'"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.line);
        CHECK(termsim::RunPlugCommand(*usb, c.line) == c.answer);
    }
    // Checked after all rows, since two of them name terminal 0 and must have left it alone.
    CHECK(usb->Terminal().Plugged());

    auto serial = termsim::Simulator::Serial(3);
    REQUIRE_MESSAGE(serial->Ready(), serial->Error());
    CHECK(termsim::RunPlugCommand(*serial, "unplug 0") ==
          "termsim: unplug COM3: COM3 is a serial terminal; only USB terminals are plugged and "
          "unplugged");
}
