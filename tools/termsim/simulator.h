// In-process terminal simulators for tests and for the termsim program:
//
//   auto sim = termsim::Simulator::Serial(2);           // pty; TERMLINK_COM2 names it
//   auto usb = termsim::Simulator::Usb(3);              // three USB terminals
//   sim->Terminal().Model().PutFile("a.txt", bytes);    // seed, inspect, set choices, faults
//   ... call the library ...
//   sim.reset();                                        // stop: pty closed, folders removed
//
// Distinct simulators: safe. A terminal's model, choices and fault plan may be used from any
// thread while it serves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peer_system.h"
#include "simulated_terminal.h"
#include "usb_root.h"

namespace termlink::termsim {

class Simulator {
public:
    // `count` serial terminals on ptys for the ports first, first + 1, ...; each port's
    // TERMLINK_COM<n> is set to its pty for this process while the simulator lives.
    static std::unique_ptr<Simulator> Serial(int firstPort, const TerminalOptions& options = {},
                                             int count = 1);
    // `count` USB terminals: device folders term-00, term-01, ... (listing order) under `root`,
    // or under $TERMLINK_USB_DIR when root is empty (a temporary folder named in the variable
    // when that is unset too).
    static std::unique_ptr<Simulator> Usb(int count = 1, const TerminalOptions& options = {},
                                          const std::string& root = std::string());

    ~Simulator();

    bool Ready() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    std::size_t Count() const { return terminals_.size(); }
    SimulatedTerminal& Terminal(std::size_t index = 0) { return *terminals_.at(index); }
    // The USB root folder (USB), or empty.
    const std::string& UsbRoot() const { return usbRoot_; }

    // Stops every terminal (also done by the destructor).
    void Stop();

private:
    Simulator() = default;
    std::vector<std::unique_ptr<SimulatedTerminal>> terminals_;
    std::vector<std::unique_ptr<termlink::testing::ScopedEnvironment>> variables_;
    std::string usbRoot_;
    std::unique_ptr<termlink::testing::UsbRoot>
        temporaryRoot_;  // made by this simulator when none was named
    std::string error_;
};

// The device folder name of USB terminal `index` of `count`: sorted names keep index order.
std::string UsbFolderName(int index, int count);

}  // namespace termlink::termsim
