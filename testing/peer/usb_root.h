// The folder under which the library looks for USB terminals ($TERMLINK_USB_DIR), made for the
// time of a test: an empty temporary folder, so that only the USB terminals that the test
// itself makes (scripted peers, simulated terminals) are found.
#pragma once

#include <string>

#include "peer_system.h"

namespace termlink::testing {

// Names a new empty temporary folder in TERMLINK_USB_DIR while the object lives. When it goes
// the folder is removed and the variable's earlier value comes back; a folder that still holds
// a terminal's device folder (one that outlives this object) stays, and stays named, so that
// terminal keeps being found.
class UsbRoot {
public:
    explicit UsbRoot(const std::string& prefix = "termlink-usb-");
    ~UsbRoot();
    UsbRoot(const UsbRoot&) = delete;
    UsbRoot& operator=(const UsbRoot&) = delete;

    bool Ready() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    ScopedEnvironment variable_;
};

}  // namespace termlink::testing
