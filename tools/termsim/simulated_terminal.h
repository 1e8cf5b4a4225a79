// One simulated terminal: its model, its choices, its fault plan and the thread that serves
// the PC's commands on one link (a pty or a USB device folder).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "choices.h"
#include "exchange_log.h"
#include "fault_plan.h"
#include "peer_channel.h"
#include "terminal_model.h"

namespace termlink::termsim {

struct TerminalOptions {
    Choices choices;
    ClockSetting clock;
    std::vector<Fault> faults;
    std::string storeFolder;  // seeds the files and mirrors changes; empty: in memory only
    unsigned baud = 0;        // the line's speed (8N1); 0: as fast as the link goes
};

class SimulatedTerminal {
public:
    // Starts serving on the channel. index tells several terminals apart (machine number).
    // nullptr and *error when the store folder cannot be used.
    static std::unique_ptr<SimulatedTerminal> Start(
        std::unique_ptr<termlink::testing::PeerChannel> channel, bool serial, std::string name,
        int index, const TerminalOptions& options, std::string* error);
    ~SimulatedTerminal();  // stops serving; the channel goes (pty closed, folder removed)
    SimulatedTerminal(const SimulatedTerminal&) = delete;
    SimulatedTerminal& operator=(const SimulatedTerminal&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& DevicePath() const { return devicePath_; }

    TerminalModel& Model() { return model_; }
    FaultPlan& Faults() { return faults_; }
    ExchangeLog& Log() { return log_; }
    Choices GetChoices() const;
    void SetChoices(const Choices& choices);  // from the next command on

    void Stop();

    // USB only (plugging.cpp): pulls the terminal out as a cable pull does — serving stops and
    // the device folder goes, so the PC's open pipes fail and the listing no longer shows it —
    // and puts it back at the same device folder. Files, clock and items stay as they were.
    // false and *error for a serial terminal, or when the folder cannot be made again.
    bool Unplug(std::string* error);
    bool Plug(std::string* error);
    bool Plugged() const;

private:
    SimulatedTerminal(std::unique_ptr<termlink::testing::PeerChannel> channel, bool serial,
                      std::string name, int index, const TerminalOptions& options);
    void Serve();

    std::unique_ptr<termlink::testing::PeerChannel> channel_;  // none while unplugged
    std::string devicePath_;
    bool serial_;
    std::string name_;
    TerminalModel model_;
    FaultPlan faults_;
    ExchangeLog log_;
    mutable std::mutex choicesMutex_;
    Choices choices_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex plugMutex_;  // one plug or unplug at a time
};

}  // namespace termlink::termsim
