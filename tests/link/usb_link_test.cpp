// USB links against scripted device folders: selectors, pipes, packet reads, the list.
#include <doctest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "link/link_context.h"
#include "link/transport.h"
#include "link_test_support.h"
#include "no_stray_ports.h"
#include "peer_system.h"
#include "scripted_peer.h"
#include "usb_root.h"

using namespace termlink;
using namespace termlink::testing;

// Every test gets a fresh USB root, and no serial port names a real device (NoStrayPorts).

TEST_CASE("USB open by selector: first terminal, a hashed path, an unknown one") {
    NoStrayPorts ports;
    OwnContext own;
    // Port 255 stands for USB, and the third argument then chooses the terminal.
    CHECK(OpenLink(own.context, 255, 0) == NoDevice);  // nothing attached

    // The peers are created in reverse name order, so index 0 can only come from sorting and not
    // from the order of creation.
    ScriptedPeer second = ScriptedPeer::Usb("term-b");
    ScriptedPeer first = ScriptedPeer::Usb("term-a");  // sorts first: index 0
    REQUIRE_MESSAGE(first.Ready(), first.SetupError());
    REQUIRE_MESSAGE(second.Ready(), second.SetupError());

    struct Case {
        const char* name;
        std::int32_t selector;
        ResultCode expected;
        // The peer that must get the request, or null where the open is expected to fail.
        ScriptedPeer* reached;
    };
    const std::int32_t secondSelector = HashDeviceName(second.DevicePath().c_str());
    const Case cases[] = {
        {"selector 0 opens index 0", 0, Ok, &first},
        {"the hash of the second path opens it", secondSelector, Ok, &second},
        {"a selector nobody hashes to", secondSelector + 1, NoDevice, nullptr},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        // Both peers start with an empty script, and the expected one then gets a script that
        // answers 'E' with 9. The reply therefore proves which terminal was opened, which the
        // result code alone could not.
        first.Run(Script{});
        second.Run(Script{});
        if (c.reached != nullptr) c.reached->Run({Expect({'E'}), Send({9})});
        CHECK(OpenLink(own.context, 255, c.selector) == c.expected);
        if (c.expected == Ok) {
            // The context keeps the selector as it was passed in: after opening with 0 it holds 0,
            // not the hash of the terminal that was found.
            CHECK(own.context.deviceSelector == c.selector);
            CHECK(own.context.timeoutMs == 3000u);
            const std::uint8_t request = 'E';
            std::uint8_t reply = 0;
            SendBytes(own.context, &request, 1, nullptr);
            CHECK(ReceiveBytes(own.context, &reply, 1, nullptr) == Ok);
            CHECK(reply == 9);
        }
        CloseLink(own.context);
        CHECK(first.Finish().ok);
        CHECK(second.Finish().ok);
    }
}

// Here the message sets the end of the read: 2 bytes of 8 asked for give Ok. On a serial link the
// same shortfall is a Timeout, so callers on USB have to check the count.
TEST_CASE("a USB read ends with the terminal's message, shorter than asked") {
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Usb("term");
    REQUIRE(peer.Ready());
    OwnContext own;
    peer.Run({Send({7, 8})});
    REQUIRE(OpenLink(own.context, 255, 0) == Ok);
    std::uint8_t buffer[8];
    // The fill shows that the six bytes after the message are set to zero by the receive.
    std::memset(buffer, 0xAA, sizeof buffer);
    std::uint32_t count = 0;
    CHECK(ReceiveBytes(own.context, buffer, 8, &count) == Ok);
    CHECK(count == 2);
    CHECK(std::vector<std::uint8_t>(buffer, buffer + 8) == Bytes{7, 8, 0, 0, 0, 0, 0, 0});

    // Nothing more comes: Timeout after the link's wait.
    SetLinkTimeout(own.context, 200);
    CHECK(ReceiveBytes(own.context, buffer, 8, &count) == Timeout);
    CHECK(count == 0);
    CloseLink(own.context);
    CHECK(peer.Finish().ok);
}

TEST_CASE("a USB terminal whose pipes do not open gives PortInUse") {
    NoStrayPorts ports;
    UsbRoot root;
    const std::string folder = root.Path() + "/broken";
    // The folder is enough for the terminal to be found, but it holds no pipes. That is why the
    // result is PortInUse and not NoDevice.
    REQUIRE(mkdir(folder.c_str(), 0700) == 0);
    OwnContext own;
    CHECK(OpenLink(own.context, 255, 0) == PortInUse);
    CHECK_FALSE(own.context.LinkOpen());
    CHECK(RemoveEmptyFolder(folder));
}

TEST_CASE("tlGetMachListMul lists every attached terminal with its selector") {
    NoStrayPorts ports;
    std::vector<TerminalListEntry> entries(4);
    // The fill makes it visible which entries the call has written.
    std::memset(entries.data(), 0x5A, entries.size() * sizeof(TerminalListEntry));
    // -1 is no possible count, so the 0 for an empty list must have been written by the call.
    std::int32_t count = -1;
    CHECK(tlGetMachListMul(entries.data(), &count) == Ok);
    CHECK(count == 0);

    ScriptedPeer a = ScriptedPeer::Usb("term-a");
    ScriptedPeer b = ScriptedPeer::Usb("term-b");
    REQUIRE(a.Ready());
    REQUIRE(b.Ready());
    CHECK(tlGetMachListMul(entries.data(), &count) == Ok);
    // The loop below reads two entries, so a wrong count has to stop the test here.
    REQUIRE(count == 2);
    // Entries are expected in name order, term-a before term-b.
    const ScriptedPeer* peers[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        CAPTURE(i);
        const TerminalListEntry& entry = entries[static_cast<std::size_t>(i)];
        CHECK(entry.port == 255);
        CHECK(std::string(entry.path) == peers[i]->DevicePath());
        // The listed selector is the hash of the listed path, so a program can pass it on to open
        // that very terminal.
        CHECK(entry.selector == tlHashDeviceName(entry.path));
        // The rest of the path field is zero.
        for (std::size_t k = std::strlen(entry.path); k < sizeof entry.path; ++k)
            CHECK(entry.path[k] == 0);
    }
    // The entry after the last one is untouched.
    CHECK(static_cast<unsigned char>(entries[2].path[0]) == 0x5A);
}

TEST_CASE("tlCheckPort prefers an attached USB terminal over COM1") {
    NoStrayPorts ports;
    ScriptedPeer com1 = ScriptedPeer::Serial(1);
    REQUIRE(com1.Ready());
    // The peer on COM1 is able to answer but expects silence, so its report fails if the search
    // touches the port while a USB terminal is there.
    com1.Run(Silence(300));  // never asked while USB answers
    {
        // The inner scope ends the USB peer, so the second search finds only COM1.
        ScriptedPeer usb = ScriptedPeer::Usb("term");
        REQUIRE(usb.Ready());
        CHECK(tlCheckPort() == 255);
    }
    CHECK(com1.Finish().ok);
    com1.Run(Handshake());
    CHECK(tlCheckPort() == 1);  // the USB terminal is gone
    CHECK(com1.Finish().ok);
}

TEST_CASE("after a USB link with selector s, later serial links still report s") {
    NoStrayPorts ports;
    ScriptedPeer usb = ScriptedPeer::Usb("term");
    ScriptedPeer com2 = ScriptedPeer::Serial(2);
    REQUIRE(usb.Ready());
    REQUIRE(com2.Ready());
    OwnContext own;
    const std::int32_t selector = tlHashDeviceName(usb.DevicePath().c_str());
    // The non-zero selector is stored in the context here, and closing the link does not clear it.
    REQUIRE(OpenLink(own.context, 255, selector) == Ok);
    CloseLink(own.context);
    com2.Run(Handshake());
    // The 0 passed here must not overwrite the stored selector, which outlives the link it was set
    // for.
    REQUIRE(OpenLink(own.context, 2, 0) == Ok);
    CHECK(own.context.deviceSelector == selector);
    CloseLink(own.context);
    CHECK(com2.Finish().ok);
}
