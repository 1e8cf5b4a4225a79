// The native half of the fault, soak and fleet runs of a Windows build under wine: a simulated
// terminal behind each serial port of the prefix that a native terminal can sit behind, the
// Windows clients that TERMLINK_WINE_CLIENTS names run under wine at once with pipes, and
// their requests to the terminals (seed files, set a fault, ...) answered here. The clients
// are programs in the bin folder of the build folder that TERMLINK_WINE_BUILD_DIR names,
// written "PROGRAM[:N] ...": each drives the next N ports (without N, those left).
// Passes when every client passes and this process holds no more descriptors afterwards.
// Exits 77 (skipped) when that build lacks a client or its programs cannot run here.
#include <doctest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "open_descriptors.h"
#include "peer_channel.h"
#include "terminal_control_server.h"
#include "wine_client_process.h"
#include "wine_prefix.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

// The ports (tests/wine/wine-env.sh): the far ends of the prefix's COM pairs, and the ports for
// a native peer, linked here to ptys of this process.
constexpr int kPairedPorts[] = {2, 3, 4, 5, 6, 7, 8};
constexpr int kNativePeerPorts[] = {20, 21, 22, 23};

struct ClientPlan {
    std::string program;
    std::size_t ports = 0;  // 0: those left
};

std::vector<ClientPlan> ParseClients(const std::string& setting) {
    std::vector<ClientPlan> plans;
    std::istringstream words(setting);
    for (std::string word; words >> word;) {
        const std::size_t colon = word.find(':');
        ClientPlan plan{word.substr(0, colon), 0};
        if (colon != std::string::npos)
            plan.ports = static_cast<std::size_t>(std::atoi(word.c_str() + colon + 1));
        plans.push_back(plan);
    }
    return plans;
}

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

TEST_CASE("Windows clients under wine against simulated terminals behind the prefix's ports") {
    const std::string buildFolder = Setting("TERMLINK_WINE_BUILD_DIR");
    const std::vector<ClientPlan> plans = ParseClients(Setting("TERMLINK_WINE_CLIENTS"));
    REQUIRE_MESSAGE(!buildFolder.empty(), "TERMLINK_WINE_BUILD_DIR names no Windows build folder");
    REQUIRE_MESSAGE(!plans.empty(), "TERMLINK_WINE_CLIENTS names no client program");
    for (const ClientPlan& plan : plans) {
        if (!std::filesystem::exists(buildFolder + "/bin/" + plan.program))
            SkipWholeProgram("no " + plan.program + " in " + buildFolder +
                             " (build that preset first)");
    }

    const std::size_t descriptorsBefore = OpenDescriptorCount();
    std::vector<int> exits(plans.size(), -1);
    std::vector<int> requests(plans.size(), 0);
    std::vector<std::vector<std::int32_t>> portsOf(plans.size());
    {
        WinePrefix prefix(buildFolder);
        if (prefix.Status() == kWineSkipped)
            SkipWholeProgram("the programs of " + buildFolder + " cannot run on this machine");
        REQUIRE_MESSAGE(prefix.Up(), "the wine prefix of " << buildFolder << " did not come up");

        std::vector<std::unique_ptr<termsim::SimulatedTerminal>> terminals;
        std::vector<std::unique_ptr<LinkedPort>> links;
        std::vector<std::int32_t> ports;
        std::string error;
        const auto serve = [&](int port, std::unique_ptr<PeerChannel> channel) {
            REQUIRE_MESSAGE(channel != nullptr, error);
            terminals.push_back(termsim::SimulatedTerminal::Start(
                std::move(channel), true, "COM" + std::to_string(port),
                static_cast<int>(terminals.size()), termsim::TerminalOptions{}, &error));
            REQUIRE_MESSAGE(terminals.back() != nullptr, error);
            ports.push_back(port);
        };
        for (const int port : kPairedPorts)
            serve(port, OpenTtyChannel(prefix.PeerEnd(port), &error));
        for (const int port : kNativePeerPorts) {
            auto channel = OpenSerialChannel(port, &error);
            REQUIRE_MESSAGE(channel != nullptr, error);
            links.push_back(std::make_unique<LinkedPort>(prefix, port, channel->DevicePath()));
            REQUIRE_MESSAGE(links.back()->Linked(), "COM" << port << " was not linked");
            serve(port, std::move(channel));
        }

        // The ports dealt out in turn; each client has its own requests answered.
        std::vector<TerminalControlServer> servers(plans.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < plans.size(); ++i) {
            const std::size_t count = plans[i].ports != 0 ? plans[i].ports : ports.size() - next;
            REQUIRE_MESSAGE(count != 0, "no port left for " << plans[i].program);
            REQUIRE_MESSAGE(next + count <= ports.size(),
                            "not enough ports for " << plans[i].program);
            for (; count > portsOf[i].size(); ++next) {
                servers[i].Add(ports[next], *terminals[next]);
                portsOf[i].push_back(ports[next]);
            }
        }

        std::vector<std::unique_ptr<WineClientProcess>> processes;
        for (const ClientPlan& plan : plans) {
            processes.push_back(WineClientProcess::Start(
                WinePrefix::Script("wine-exec.sh"), buildFolder + "/bin/" + plan.program, &error));
            REQUIRE_MESSAGE(processes.back() != nullptr, error);
        }
        std::mutex output;
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < plans.size(); ++i) {
            threads.emplace_back([&, i] {
                exits[i] = processes[i]->Serve([&](const std::string& line) {
                    std::optional<std::string> answer;
                    if (line.compare(0, wire::kRequestMark.size(), wire::kRequestMark) == 0) {
                        ++requests[i];
                        answer = servers[i].Answer(line.substr(wire::kRequestMark.size()));
                    } else {
                        std::lock_guard<std::mutex> lock(output);
                        std::printf("%s: %s\n", plans[i].program.c_str(), line.c_str());
                        std::fflush(stdout);
                    }
                    return answer;
                });
            });
        }
        for (auto& thread : threads)
            thread.join();
        processes.clear();
        for (auto& terminal : terminals)
            terminal->Stop();
    }
    const std::size_t descriptorsAfter = OpenDescriptorCount();
    for (std::size_t i = 0; i < plans.size(); ++i) {
        std::string ports;
        for (const std::int32_t port : portsOf[i])
            ports += " COM" + std::to_string(port);
        MESSAGE(plans[i].program << " on" << ports << " exited with " << exits[i] << " after "
                                 << requests[i] << " requests");
        CHECK(exits[i] == 0);
    }
    MESSAGE("descriptors of this process before: " << descriptorsBefore
                                                   << ", after: " << descriptorsAfter);
    CHECK(descriptorsAfter == descriptorsBefore);
}
