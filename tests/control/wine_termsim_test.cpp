// A Windows build end to end under wine: the simulated terminal is served natively on the far
// end of the prefix's COM4 pair, the Windows client (termsim_wine_client.exe of the build
// folder that TERMLINK_WINE_BUILD_DIR names: the 32-bit or the 64-bit build) runs every
// export against it under wine, and this side then checks what the terminal holds.
// Exits 77 (skipped) when that build has no client or its programs cannot run here.
#include <doctest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "peer_channel.h"
#include "simulated_terminal.h"
#include "termsim_session_check.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr int kSimulatorPort = 4;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

int RunShell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the wine scripts exit with when the build's programs cannot run on this machine.
constexpr int kSkipped = 77;

// Brings a Windows build's prefix up for the test and down again afterwards.
class WinePrefix {
public:
    explicit WinePrefix(const std::string& buildFolder) : buildFolder_(buildFolder) {
        status_ = RunShell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("prefix-up.sh")) +
                           " >/dev/null");
        up_ = status_ == 0;
    }
    ~WinePrefix() {
        RunShell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("prefix-down.sh")) +
                 " >/dev/null 2>&1");
    }
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    bool Up() const { return up_; }
    int Status() const { return status_; }
    std::string PeerEnd(int port) const {
        return buildFolder_ + "/wineprefix/ttys/peer" + std::to_string(port);
    }
    // Runs a Windows program of the build folder; its exit code.
    int Run(const std::string& program) const {
        return RunShell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("wine-run.sh")) +
                        " " + Quoted(program));
    }
    static std::string Script(const std::string& name) {
        return std::string(TERMLINK_SOURCE_DIR) + "/tests/wine/" + name;
    }

private:
    std::string buildFolder_;
    bool up_ = false;
    int status_ = -1;
};

void SkipWhole(const std::string& reason) {
    std::printf("skipped: %s\n", reason.c_str());
    std::fflush(stdout);
    std::_Exit(kSkipped);
}

}  // namespace

TEST_CASE("the Windows build under wine runs every export against the simulator on COM4") {
    const char* folderSetting = std::getenv("TERMLINK_WINE_BUILD_DIR");
    REQUIRE_MESSAGE(folderSetting != nullptr,
                    "TERMLINK_WINE_BUILD_DIR names no Windows build folder");
    const std::string buildFolder = folderSetting;
    const std::string client = buildFolder + "/bin/termsim_wine_client.exe";
    if (!std::filesystem::exists(client))
        SkipWhole("no client in " + buildFolder + " (build that preset first)");

    WinePrefix prefix(buildFolder);
    if (prefix.Status() == kSkipped)
        SkipWhole("the programs of " + buildFolder + " cannot run on this machine");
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
