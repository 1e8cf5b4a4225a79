// Keeps a test away from serial ports and USB terminals it does not serve.
#pragma once

#include "peer_system.h"

namespace termlink::testing {

#if defined(_WIN32)
// Under wine the test set-up decides what each COM port is: COM1 points at a folder (what
// Windows reports for a port someone else holds), COM2..COM8 at pty pairs whose far ends answer
// only while a peer runs, COM9 at nothing.
struct NoStrayPorts {
    NoStrayPorts() {}  // user-provided: a guard object, not an unused variable
};
#else
// Ports a test does not serve name nothing, so no real serial device is ever touched; a peer
// that serves a port points its variable at its own end for as long as it runs.
struct NoStrayPorts {
    ScopedEnvironment com1{"TERMLINK_COM1", "/nonexistent/com1"};
    ScopedEnvironment com2{"TERMLINK_COM2", "/nonexistent/com2"};
    ScopedEnvironment com3{"TERMLINK_COM3", "/nonexistent/com3"};
    ScopedEnvironment com4{"TERMLINK_COM4", "/nonexistent/com4"};
    ScopedEnvironment com9{"TERMLINK_COM9", "/nonexistent/com9"};
    ScopedEnvironment usb{"TERMLINK_USB_DIR", "/nonexistent/usb"};
};
#endif

}  // namespace termlink::testing
