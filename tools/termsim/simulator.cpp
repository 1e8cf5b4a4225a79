/*
 * Builds a set of serial or USB terminals and owns all they need: channels, environment variables
 * and perhaps a temporary root folder. Each factory opens a channel, slows it if a baud rate is
 * set, and starts a terminal on it. The first failure leaves its text in error_, which ends the
 * loop and makes Ready() false; the terminals already started live until the simulator is
 * destroyed.
 */
#include "simulator.h"

#include <cstdio>
#include <filesystem>

#include "paced_channel.h"

namespace termlink::termsim {

namespace {

// Several terminals keep their files apart: each gets a sub-folder of the store folder.
TerminalOptions OptionsFor(const TerminalOptions& options, const std::string& name, int count) {
    // With two terminals and the store folder "s", the first USB terminal uses "s/term-00"; a
    // single one uses "s" itself.
    TerminalOptions own = options;
    if (count > 1 && !own.storeFolder.empty()) own.storeFolder += "/" + name;
    return own;
}

}  // namespace

std::string UsbFolderName(int index, int count) {
    // Indexes start at 0, so 100 terminals end at term-99 and two digits still do. From 101 on,
    // three digits keep name order equal to index order.
    const int width = count > 100 ? 3 : 2;
    char name[16];
    std::snprintf(name, sizeof name, "term-%0*d", width, index);
    return name;
}

std::unique_ptr<Simulator> Simulator::Serial(int firstPort, const TerminalOptions& options,
                                             int count) {
    std::unique_ptr<Simulator> simulator(new Simulator());
    for (int i = 0; i < count && simulator->Ready(); ++i) {
        const int port = firstPort + i;
        // PaceChannel passes a null channel through, so the one check below covers a failed open.
        auto channel = PaceChannel(termlink::testing::OpenSerialChannel(port, &simulator->error_),
                                   options.baud);
        if (!channel) break;
        // Read before the channel is moved into the terminal, because the variable below still
        // needs it.
        const std::string path = channel->DevicePath();
        auto terminal = SimulatedTerminal::Start(
            std::move(channel), true, "COM" + std::to_string(port), i,
            OptionsFor(options, "com" + std::to_string(port), count), &simulator->error_);
        if (!terminal) break;
        simulator->variables_.push_back(std::make_unique<termlink::testing::ScopedEnvironment>(
            "TERMLINK_COM" + std::to_string(port), path));
        simulator->terminals_.push_back(std::move(terminal));
    }
    return simulator;
}

std::unique_ptr<Simulator> Simulator::Usb(int count, const TerminalOptions& options,
                                          const std::string& root) {
    std::unique_ptr<Simulator> simulator(new Simulator());
    std::string base = root;
    // The root is chosen in this order: the argument, the environment variable, then a temporary
    // folder that goes with the simulator.
    if (base.empty()) {
        base = termlink::testing::GetEnvironment("TERMLINK_USB_DIR").value_or(std::string());
    }
    if (base.empty()) {
        simulator->temporaryRoot_ = std::make_unique<termlink::testing::UsbRoot>("termsim-usb-");
        if (!simulator->temporaryRoot_->Ready()) {
            simulator->error_ = "cannot make a temporary folder for the USB terminals";
            return simulator;
        }
        base = simulator->temporaryRoot_->Path();
    } else {
        std::error_code ignored;
        std::filesystem::create_directories(base, ignored);
    }
    simulator->usbRoot_ = base;
    for (int i = 0; i < count && simulator->Ready(); ++i) {
        const std::string name = UsbFolderName(i, count);
        auto channel = PaceChannel(
            termlink::testing::OpenUsbChannel(base + "/" + name, &simulator->error_), options.baud);
        if (!channel) break;
        auto terminal =
            SimulatedTerminal::Start(std::move(channel), false, name, i,
                                     OptionsFor(options, name, count), &simulator->error_);
        if (!terminal) break;
        simulator->terminals_.push_back(std::move(terminal));
    }
    return simulator;
}

// Serving ends first, then the channels close. The temporary root goes only after the device
// folders inside it.
Simulator::~Simulator() {
    Stop();
    terminals_.clear();  // closes the ptys, removes the device folders
    temporaryRoot_.reset();
    variables_.clear();
}

void Simulator::Stop() {
    for (auto& terminal : terminals_)
        terminal->Stop();
}

}  // namespace termlink::termsim
