// The library finds simulated terminals: on USB, on a COM port, several at once.
#include <doctest.h>

#include <algorithm>
#include <cstring>

#include "no_stray_ports.h"
#include "simulator.h"
#include "termlink.h"

namespace termsim = termlink::termsim;

using termlink::testing::NoStrayPorts;

// doctest runs the test case afresh for each subcase, so each one sees just the simulators it
// starts itself.
TEST_CASE("tlCheckPort finds a USB terminal first, then a serial one on its COM port") {
    NoStrayPorts ports;
    SUBCASE("USB") {
        auto usb = termsim::Simulator::Usb(1);
        REQUIRE_MESSAGE(usb->Ready(), usb->Error());
        auto serial = termsim::Simulator::Serial(2);  // a serial terminal as well: USB still wins
        REQUIRE(serial->Ready());
        // 255 is the library's port number for USB; a serial terminal is reported by its COM
        // number.
        CHECK(tlCheckPort() == 255);
    }
    SUBCASE("COM3 only") {
        auto serial = termsim::Simulator::Serial(3);
        REQUIRE_MESSAGE(serial->Ready(), serial->Error());
        CHECK(tlCheckPort() == 3);
        // The handshake went through the simulator, and the port is free again afterwards.
        const auto lines = serial->Terminal().Log().Lines();
        // Exactly one handshake. The lines were copied before the clock read below, whose own
        // opening of the port would add another echo.
        CHECK(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find("C echo T->PC 43") != std::string::npos;
              }) == 1);
        std::uint8_t clock[6] = {};
        CHECK(tlGetDateTime(3, clock) == TL_OK);
        CHECK(std::memcmp(clock, "\x18\x06\x01\x08\x00\x00", 6) == 0);
    }
    SUBCASE("nothing") { CHECK(tlCheckPort() == TL_NO_DEVICE); }
}

TEST_CASE("a wrong handshake answer fails the open; the next open works again") {
    NoStrayPorts ports;
    auto serial = termsim::Simulator::Serial(2);
    REQUIRE(serial->Ready());
    std::string error;
    // Opening a serial port starts with the C handshake, so a fault on C also hits a plain clock
    // read. It lasts for one command, which is why the second read succeeds.
    serial->Terminal().Faults().Add(*termsim::ParseFault("C:echo=wrong", &error));
    std::uint8_t clock[6] = {};
    CHECK(tlGetDateTime(2, clock) == TL_PROTOCOL_ERROR);
    CHECK(tlGetDateTime(2, clock) == TL_OK);
}

TEST_CASE("tlGetMachListMul lists several USB terminals in folder order; selectors pick each") {
    NoStrayPorts ports;
    auto usb = termsim::Simulator::Usb(3);
    REQUIRE_MESSAGE(usb->Ready(), usb->Error());
    TerminalListEntry entries[4] = {};
    int32_t count = -1;
    REQUIRE(tlGetMachListMul(entries, &count) == TL_OK);
    REQUIRE(count == 3);
    for (int i = 0; i < 3; ++i) {
        CAPTURE(i);
        CHECK(entries[i].port == 255);
        CHECK(std::string(entries[i].path) == usb->Terminal(i).DevicePath());
        // The selector is the hash of the device path, so a caller who knows the path can work it
        // out without listing first.
        CHECK(entries[i].selector == tlHashDeviceName(entries[i].path));
        // Each terminal answers with its own machine number.
        char number[256] = {};
        REQUIRE(tlGetMachSysInfoMul(255, 6, number, entries[i].selector) == TL_OK);
        // The numbers count up from 12345678, so terminal 2 answers 12345680. A selector that
        // reached the wrong terminal would show here.
        CHECK(std::string(number) == std::to_string(12345678 + i));
    }
}
