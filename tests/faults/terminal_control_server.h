// The native side of TerminalControl under wine: answers the requests of a Windows client
// (terminal_control_wire.h) on the simulated terminals this process serves, by port.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "simulated_terminal_control.h"
#include "terminal_control_wire.h"

namespace termlink::testing {

// Keeps the terminals of one client by port number and turns each request line into exactly one
// answer line. Answer splits the line into words, finds the terminal by the first, then picks the
// call by the verb together with its argument count, so a known verb with a wrong count falls
// through to the last error. The map has no lock: the host adds the ports before the client's
// thread starts, and afterwards only that thread calls Answer.
class TerminalControlServer {
public:
    // Adding a port a second time replaces its earlier control.
    void Add(std::int32_t port, termsim::SimulatedTerminal& terminal) {
        terminals_[port] = std::make_unique<SimulatedTerminalControl>(terminal);
    }

    // The answer line to one request line (the mark taken off).
    std::string Answer(const std::string& request) {
        const std::vector<std::string> words = wire::Words(request);
        if (words.size() == 1 && words[0] == "ports") {
            std::string answer = "ok";
            // The map is ordered, so ports come out ascending whatever the order of Add, e.g. "ok
            // 2 3 4"; with none added the answer is a bare "ok".
            for (const auto& entry : terminals_)
                answer += " " + std::to_string(entry.first);
            return answer;
        }
        if (words.size() < 2) return "error no request: " + request;
        const auto found = terminals_.find(std::atoi(words[0].c_str()));
        if (found == terminals_.end()) return "error no terminal on port " + words[0];
        TerminalControl& terminal = *found->second;
        const std::string& verb = words[1];
        // "7 put a.txt 00ff" has four words, so two arguments.
        const std::size_t arguments = words.size() - 2;
        Bytes bytes;
        if ((verb == "put" || verb == "bin" || verb == "holds") && arguments == 2) {
            // Decoded before the terminal is touched, so bad hex changes nothing there.
            if (!wire::FromHex(words[3], &bytes)) return "error bytes not in hex";
            if (verb == "put") return Flag(terminal.PutFile(words[2], bytes));
            if (verb == "bin")
                return "ok " + std::to_string(terminal.PutBinnedFile(words[2], bytes));
            return Flag(terminal.HoldsFile(words[2], bytes));
        }
        if (verb == "record" && arguments == 2) {
            const auto number = static_cast<std::uint16_t>(std::atoi(words[2].c_str()));
            const auto size = static_cast<std::uint16_t>(std::atoi(words[3].c_str()));
            // An empty record travels as "-", so the answer still has its second word.
            return "ok " + wire::ToHex(terminal.ReadRecord(number, size));
        }
        if (verb == "block" && arguments == 1) {
            terminal.SetBlockSize(static_cast<std::uint16_t>(std::atoi(words[2].c_str())));
            return "ok";
        }
        if (verb == "fault" && arguments == 1) {
            std::string error;
            return terminal.SetFault(words[2], &error) ? "ok" : "error " + error;
        }
        if (verb == "clear-faults" && arguments == 0) {
            terminal.ClearFaults();
            return "ok";
        }
        if (verb == "clear-log" && arguments == 0) {
            terminal.ClearLog();
            return "ok";
        }
        // The length check makes the letter the whole argument; a longer word gets the error
        // below.
        if (verb == "began" && arguments == 1 && words[2].size() == 1)
            return Flag(terminal.CommandBegan(words[2][0]));
        return "error no such request: " + request.substr(0, 80);
    }

private:
    static std::string Flag(bool value) { return value ? "ok 1" : "ok 0"; }

    std::map<std::int32_t, std::unique_ptr<SimulatedTerminalControl>> terminals_;
};

}  // namespace termlink::testing
