// Keeps a test away from serial ports and USB terminals it does not serve.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peer_system.h"
#include "usb_root.h"

namespace termlink::testing {

#if defined(_WIN32)
// Under wine the test set-up decides what each COM port is: COM1 points at a folder (what
// Windows reports for a port someone else holds), COM2..COM8 at pty pairs whose far ends answer
// only while a peer runs, COM9 at nothing. No USB terminal is listed there.
struct NoStrayPorts {
    NoStrayPorts() {}  // user-provided: a guard object, not an unused variable
};
#else
// COM1..COM9 name nothing, so no real serial device is ever touched; a peer that serves a port
// points its variable at its own end for as long as it runs. USB discovery sees an empty folder
// of the test's own, where the USB terminals that the test makes go.
class NoStrayPorts {
public:
    NoStrayPorts() {
        for (int port = 1; port <= 9; ++port) {
            const std::string name = "TERMLINK_COM" + std::to_string(port);
            ports_.push_back(std::make_unique<ScopedEnvironment>(
                name, "/nonexistent/com" + std::to_string(port)));
        }
    }

private:
    std::vector<std::unique_ptr<ScopedEnvironment>> ports_;
    UsbRoot usb_{"termlink-nousb-"};
};
#endif

}  // namespace termlink::testing
