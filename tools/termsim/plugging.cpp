// Pulling a USB terminal out and putting it back while the simulator runs.
#include "simulated_terminal.h"

namespace termlink::termsim {

bool SimulatedTerminal::Plugged() const {
    std::lock_guard<std::mutex> lock(plugMutex_);
    return channel_ != nullptr;
}

bool SimulatedTerminal::Unplug(std::string* error) {
    std::lock_guard<std::mutex> lock(plugMutex_);
    if (serial_) {
        *error = name_ + " is a serial terminal; only USB terminals are plugged and unplugged";
        return false;
    }
    if (!channel_) return true;
    // The serving thread leaves within one wait slice, even in the middle of a command; only
    // then does the channel go, taking the pipes and the folder with it.
    Stop();
    channel_.reset();
    return true;
}

bool SimulatedTerminal::Plug(std::string* error) {
    std::lock_guard<std::mutex> lock(plugMutex_);
    if (serial_) {
        *error = name_ + " is a serial terminal; only USB terminals are plugged and unplugged";
        return false;
    }
    if (channel_) return true;
    channel_ = termlink::testing::OpenUsbChannel(devicePath_, error);
    if (!channel_) return false;
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

}  // namespace termlink::termsim
