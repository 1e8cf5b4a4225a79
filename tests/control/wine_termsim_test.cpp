// A Windows build end to end under wine: the simulated terminal is served natively on the far
// end of the prefix's COM4 pair, the Windows client (termsim_wine_client.exe of the build
// folder that TERMLINK_WINE_BUILD_DIR names: the 32-bit or the 64-bit build) runs every
// export against it under wine, and this side then checks what the terminal holds.
// Exits 77 (skipped) when that build has no client or its programs cannot run here.
#include <doctest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <chrono>
#include <thread>

#include "peer_channel.h"
#include "posix_fd.h"
#include "simulated_terminal.h"
#include "termsim_session.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr int kSimulatorPort = 4;

// The far end of a pty pair that the wine prefix serves, opened by path.
class TtyChannel final : public PeerChannel {
public:
    explicit TtyChannel(std::string path) : path_(std::move(path)) {
        fd_.Reset(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
        termios settings{};
        if (fd_.Valid() && ::tcgetattr(fd_.Get(), &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(fd_.Get(), TCSANOW, &settings);
            ::tcflush(fd_.Get(), TCIOFLUSH);
        }
    }
    bool Valid() const { return fd_.Valid(); }

    int Read(std::uint8_t* buffer, std::size_t n, int timeoutMs) override {
        if (!fd_.Valid()) return -1;
        pollfd entry{fd_.Get(), POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return 0;
        const ssize_t got = ::read(fd_.Get(), buffer, n);
        if (got < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
        return static_cast<int>(got);
    }

    bool Write(const std::uint8_t* data, std::size_t n) override {
        std::size_t done = 0;
        while (fd_.Valid() && done < n) {
            const ssize_t put = ::write(fd_.Get(), data + done, n - done);
            if (put > 0) {
                done += static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
            pollfd entry{fd_.Get(), POLLOUT, 0};
            if (::poll(&entry, 1, 5000) <= 0) return false;
        }
        return done == n;
    }

    void Cut() override { fd_.Reset(); }
    std::string DevicePath() const override { return path_; }

private:
    std::string path_;
    UniqueFd fd_;
};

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
        status_ = RunShell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("prefix-up.sh")) + " >/dev/null");
        up_ = status_ == 0;
    }
    ~WinePrefix() {
        RunShell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("prefix-down.sh")) + " >/dev/null 2>&1");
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
        return RunShell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("wine-run.sh")) + " " +
                        Quoted(program));
    }
    static std::string Script(const std::string& name) { return std::string(TERMLINK_SOURCE_DIR) + "/tests/wine/" + name; }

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
    REQUIRE_MESSAGE(folderSetting != nullptr, "TERMLINK_WINE_BUILD_DIR names no Windows build folder");
    const std::string buildFolder = folderSetting;
    const std::string client = buildFolder + "/bin/termsim_wine_client.exe";
    if (!std::filesystem::exists(client)) SkipWhole("no client in " + buildFolder + " (build that preset first)");

    WinePrefix prefix(buildFolder);
    if (prefix.Status() == kSkipped) SkipWhole("the programs of " + buildFolder + " cannot run on this machine");
    REQUIRE_MESSAGE(prefix.Up(), (std::string("the wine prefix of ") + buildFolder + " did not come up"));
    auto channel = std::make_unique<TtyChannel>(prefix.PeerEnd(kSimulatorPort));
    REQUIRE_MESSAGE(channel->Valid(), (std::string("cannot open ") + prefix.PeerEnd(kSimulatorPort)));

    std::string error;
    auto terminal =
        termsim::SimulatedTerminal::Start(std::move(channel), true, "COM4", 0, termsim::TerminalOptions{}, &error);
    REQUIRE_MESSAGE(terminal != nullptr, error);

    CHECK(prefix.Run(client) == 0);

    termsim::TerminalModel& model = terminal->Model();
    using Plan = SessionPlan;
    CHECK(model.Now() == termsim::DateTime{25, 2, 28, 23, 59, 30});
    // The start program byte is taken after the client has written it.
    for (int i = 0; i < 200 && model.ProgramStarts() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CHECK(model.ProgramStarts() == 1);
    CHECK(model.Item(termsim::ItemSet::Machine, 1) == Raw("abcdefgh"));
    CHECK(model.Item(termsim::ItemSet::System, 2) == Raw("TERMOS 9.9"));
    CHECK(model.ReadMemory(Plan::kMemoryArea, Plan::kMemoryLandsAt, Plan::kMemoryLength) == Plan::Memory());
    Bytes stored;
    for (std::uint16_t number = Plan::kFirstRecord; number <= Plan::kLastRecord; ++number) {
        const Bytes record = model.ReadRecord(number, Plan::kRecordSize);
        stored.insert(stored.end(), record.begin(), record.end());
    }
    CHECK(stored == Plan::Records());
    terminal->Stop();
}
