// ports, devices: which port has a terminal, and which USB terminals are attached.
#include <cstdio>
#include <cstring>
#include <vector>

#include "arguments.h"
#include "commands.h"

namespace termlink::cli {
namespace {

// The library writes at most this many entries.
constexpr std::size_t kMaxTerminals = 256;

Outcome RunPorts() {
    std::int32_t port = tlCheckPort();
    if (port < 0) {
        Outcome outcome = Failure("ports", port, "no terminal answers on USB or COM1 to COM4");
        outcome.hint = "Connect and switch on the terminal; a serial terminal must be in its link mode.";
        return outcome;
    }
    std::printf("port %d (%s)\n", static_cast<int>(port), PortName(port).c_str());
    return Success();
}

Outcome RunDevices() {
    std::vector<TerminalListEntry> entries(kMaxTerminals);
    std::int32_t count = 0;
    ResultCode code = tlGetMachListMul(entries.data(), &count);
    if (code != TL_OK) {
        return Failure("devices", code);
    }
    if (count <= 0) {
        std::printf("No USB terminal attached.\n");
        return Success();
    }
    std::size_t shown = std::min(static_cast<std::size_t>(count), kMaxTerminals);
    std::printf("%-5s %-12s %s\n", "INDEX", "SELECTOR", "PATH");
    for (std::size_t i = 0; i < shown; ++i) {
        const TerminalListEntry& entry = entries[i];
        std::string path(entry.path, strnlen(entry.path, sizeof entry.path));
        std::printf("%-5u %-12d %s\n", static_cast<unsigned>(i), static_cast<int>(entry.selector), path.c_str());
    }
    return Success();
}

}  // namespace

void AddDiscoveryCommands(CLI::App& app, Session& session) {
    CLI::App* ports = app.add_subcommand(
        "ports", "Show the port where a terminal answers: USB (port 255) is tried first, then COM1 to COM4.");
    ports->group(kGroupDiscovery);
    ports->callback([&session] { session.outcome = RunPorts(); });

    CLI::App* devices = app.add_subcommand(
        "devices",
        "List the attached USB terminals with their selectors and device paths. Pass a selector (or a "
        "path) to -d to pick one terminal when several are attached; without -d the first one is used.");
    devices->group(kGroupDiscovery);
    devices->callback([&session] { session.outcome = RunDevices(); });
}

}  // namespace termlink::cli
