// ports, devices: which ports have a terminal, and which USB terminals are attached.
#include <cstdio>
#include <cstring>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "terminal_names.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

// The serial ports a command without -p tries, after USB (as tlCheckPort does).
constexpr std::int32_t kProbedSerialPorts[] = {1, 2, 3, 4};

// Whether a terminal answers on a serial port: it opens a link and reads the clock, the
// shortest exchange that changes nothing on the terminal.
bool SerialTerminalAnswers(std::int32_t port) {
    std::uint8_t dateTime[6] = {};
    return tlGetDateTimeMul(port, dateTime, 0) == TL_OK;
}

Outcome RunPorts() {
    // The port a command without -p uses: the first that answers, USB first.
    std::int32_t chosen = tlCheckPort();
    if (chosen < 0) {
        Outcome outcome = Failure("ports", chosen, "no terminal answers on USB or COM1 to COM4");
        outcome.hint =
            "Connect and switch on the terminal; a serial terminal must be in its link mode.";
        return outcome;
    }
    std::vector<std::int32_t> answering;
    std::size_t usbTerminals = AttachedTerminals().size();
    if (usbTerminals > 0) {
        answering.push_back(TL_USB_PORT);
    }
    for (std::int32_t port : kProbedSerialPorts) {
        // The chosen port answered a moment ago: no second handshake.
        if (port == chosen || SerialTerminalAnswers(port)) {
            answering.push_back(port);
        }
    }
    for (std::int32_t port : answering) {
        std::string line = "port " + std::to_string(port) + " (" + PortName(port) + ")";
        if (port == TL_USB_PORT) {
            line += ": " + std::to_string(usbTerminals) +
                    (usbTerminals == 1 ? " terminal" : " terminals");
        }
        if (port == chosen) {
            line += "  <- used when no -p is given";
        }
        Print(stdout, "%s\n", line.c_str());
    }
    return Success();
}

Outcome RunDevices() {
    std::vector<TerminalListEntry> entries = AttachedTerminals();
    if (entries.empty()) {
        Print(stdout, "No USB terminal attached.\n");
        return Success();
    }
    Print(stdout, "%-5s %-12s %s\n", "INDEX", "SELECTOR", "PATH");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TerminalListEntry& entry = entries[i];
        std::string path(entry.path, strnlen(entry.path, sizeof entry.path));
        Print(stdout, "%-5u %-12d %s\n", static_cast<unsigned>(i), static_cast<int>(entry.selector),
              GbkForDisplay(EscapeForDisplay(path), stdout).c_str());
    }
    return Success();
}

}  // namespace

void AddDiscoveryCommands(CLI::App& app, Session& session) {
    CLI::App* ports =
        app.add_subcommand("ports",
                           "List the ports where a terminal answers, USB (port 255) and COM1 to "
                           "COM4, and mark the one a "
                           "command without -p uses: the first that answers, USB first.");
    ports->group(kGroupDiscovery);
    ports->callback([&session] { session.outcome = RunPorts(); });

    CLI::App* devices = app.add_subcommand("devices",
                                           "List the attached USB terminals with their index, "
                                           "selector and device path. Pass any of them (or "
                                           "the last part of the path) to -d to pick one terminal "
                                           "when several are attached; without -d the "
                                           "first one is used.");
    devices->group(kGroupDiscovery);
    devices->callback([&session] { session.outcome = RunDevices(); });
}

}  // namespace termlink::cli
