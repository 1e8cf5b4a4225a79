// A Windows build end to end under wine: the simulated terminal is served natively on the far
// end of the prefix's COM4 pair, the Windows client (termsim_wine_client.exe of the build
// folder that TERMLINK_WINE_BUILD_DIR names: the 32-bit or the 64-bit build) runs every
// export against it under wine, and this side then checks what the terminal holds.
// Exits 77 (skipped) when that build has no client or its programs cannot run here.
#include <doctest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "peer_channel.h"
#include "simulated_terminal.h"
#include "termsim_session_check.h"
#include "wine_prefix.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr int kSimulatorPort = 4;

}  // namespace

TEST_CASE("the Windows build under wine runs every export against the simulator on COM4") {
    const char* folderSetting = std::getenv("TERMLINK_WINE_BUILD_DIR");
    REQUIRE_MESSAGE(folderSetting != nullptr,
                    "TERMLINK_WINE_BUILD_DIR names no Windows build folder");
    const std::string buildFolder = folderSetting;
    const std::string client = buildFolder + "/bin/termsim_wine_client.exe";
    if (!std::filesystem::exists(client))
        SkipWholeProgram("no client in " + buildFolder + " (build that preset first)");

    WinePrefix prefix(buildFolder);
    if (prefix.Status() == kWineSkipped)
        SkipWholeProgram("the programs of " + buildFolder + " cannot run on this machine");
    REQUIRE_MESSAGE(prefix.Up(),
                    (std::string("the wine prefix of ") + buildFolder + " did not come up"));
    std::string error;
    auto channel = OpenTtyChannel(prefix.PeerEnd(kSimulatorPort), &error);
    REQUIRE_MESSAGE(channel != nullptr, error);

    auto terminal = termsim::SimulatedTerminal::Start(std::move(channel), true, "COM4", 0,
                                                      termsim::TerminalOptions{}, &error);
    REQUIRE_MESSAGE(terminal != nullptr, error);

    CHECK(prefix.Run(client) == 0);

    CheckTerminalAfterSession(terminal->Model(), terminal->Model());
    terminal->Stop();
}
