// Common set-up of the end-to-end tests: the COM ports that no simulator serves point at
// nothing (so no test touches a real serial port), and USB discovery sees only the simulator's
// own folders.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peer_system.h"
#include "simulator.h"

namespace termsim_test {

class QuietPorts {
public:
    QuietPorts() {
        for (int port = 1; port <= 8; ++port) {
            ports_.push_back(std::make_unique<termlink::testing::ScopedEnvironment>(
                "TERMLINK_COM" + std::to_string(port), "/nonexistent/termsim-test-com" + std::to_string(port)));
        }
    }

private:
    std::vector<std::unique_ptr<termlink::testing::ScopedEnvironment>> ports_;
};

// An empty USB root for tests that must see no USB terminal.
class NoUsbTerminals {
public:
    NoUsbTerminals()
        : folder_(termlink::testing::MakeTemporaryFolder("termsim-nousb-")), variable_("TERMLINK_USB_DIR", folder_) {}
    ~NoUsbTerminals() { termlink::testing::RemoveEmptyFolder(folder_); }

private:
    std::string folder_;
    termlink::testing::ScopedEnvironment variable_;
};

inline termsim::Bytes Text(const std::string& text) { return termsim::Bytes(text.begin(), text.end()); }

}  // namespace termsim_test
