// For a native test that runs a Windows build's programs under wine: the build's prefix
// brought up for the test and down again afterwards (prefix-up.sh, prefix-down.sh), the far
// ends of its COM pairs, and the programs of the build run in it. TERMLINK_SOURCE_DIR names
// the checkout (the scripts' folder).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace termlink::testing {

// What the wine scripts exit with when the build's programs cannot run on this machine.
constexpr int kWineSkipped = 77;

class WinePrefix {
public:
    explicit WinePrefix(const std::string& buildFolder) : buildFolder_(buildFolder) {
        status_ = Shell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("prefix-up.sh")) +
                        " >/dev/null");
        up_ = status_ == 0;
    }
    ~WinePrefix() {
        Shell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("prefix-down.sh")) +
              " >/dev/null 2>&1");
    }
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    bool Up() const { return up_; }
    int Status() const { return status_; }
    // The native end of COM<port>'s pair.
    std::string PeerEnd(int port) const {
        return buildFolder_ + "/wineprefix/ttys/peer" + std::to_string(port);
    }
    // Points COM<port>, one of the ports for a native peer (COM20..COM23), at a tty; with no
    // tty, unlinks it again. false when the script fails.
    bool LinkPort(int port, const std::string& tty = std::string()) const {
        return Shell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("link-port.sh")) + " " +
                     std::to_string(port) + (tty.empty() ? "" : " " + Quoted(tty))) == 0;
    }
    // Runs a Windows program of the build folder; its exit code.
    int Run(const std::string& program) const {
        return Shell("cd " + Quoted(buildFolder_) + " && " + Quoted(Script("wine-run.sh")) + " " +
                     Quoted(program));
    }
    static std::string Script(const std::string& name) {
        return std::string(TERMLINK_SOURCE_DIR) + "/tests/wine/" + name;
    }

private:
    static std::string Quoted(const std::string& text) { return "'" + text + "'"; }
    static int Shell(const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string buildFolder_;
    bool up_ = false;
    int status_ = -1;
};

// COM<port> pointed at a native tty while this lives (see WinePrefix::LinkPort).
class LinkedPort {
public:
    LinkedPort(const WinePrefix& prefix, int port, const std::string& tty)
        : prefix_(prefix), port_(port), linked_(prefix.LinkPort(port, tty)) {}
    ~LinkedPort() {
        if (linked_) prefix_.LinkPort(port_);
    }
    LinkedPort(const LinkedPort&) = delete;
    LinkedPort& operator=(const LinkedPort&) = delete;

    bool Linked() const { return linked_; }

private:
    const WinePrefix& prefix_;
    int port_;
    bool linked_;
};

// Ends the test program as skipped, saying why.
[[noreturn]] inline void SkipWholeProgram(const std::string& reason) {
    std::printf("skipped: %s\n", reason.c_str());
    std::fflush(stdout);
    std::_Exit(kWineSkipped);
}

}  // namespace termlink::testing
