/*
 * Turns text lines from a file descriptor into plug, unplug and list actions on the simulator's
 * terminals. A thread polls the descriptor, cuts the input into lines, runs each one to its end
 * and hands any answer to the print callback. Commands therefore run one after another, in input
 * order. The simulator and whatever the callback uses must outlive the reader, whose destructor
 * waits for the thread.
 */
#include "plug_commands.h"

#include <poll.h>
#include <unistd.h>

#include <sstream>

namespace termlink::termsim {
namespace {

constexpr int kPollMs = 100;  // how often the reader looks at its stop request

// The index must be written as std::to_string writes it: "1" finds the second terminal, "01" does
// not. The first match wins, and nullptr means there is none.
SimulatedTerminal* FindTerminal(Simulator& simulator, const std::string& who) {
    for (std::size_t i = 0; i < simulator.Count(); ++i) {
        SimulatedTerminal& terminal = simulator.Terminal(i);
        if (terminal.Name() == who || std::to_string(i) == who) return &terminal;
    }
    return nullptr;
}

}  // namespace

std::string RunPlugCommand(Simulator& simulator, const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    std::string who;
    std::string extra;
    // The third word is read only to catch surplus input: "plug 0 now" is refused as unknown
    // rather than run as "plug 0".
    words >> verb >> who >> extra;
    if (verb.empty()) return {};
    if (verb == "list" && who.empty()) {
        std::string text;
        for (std::size_t i = 0; i < simulator.Count(); ++i) {
            SimulatedTerminal& terminal = simulator.Terminal(i);
            if (!text.empty()) text += "\n";
            text +=
                "termsim: " + terminal.Name() + (terminal.Plugged() ? " plugged" : " unplugged");
        }
        return text;
    }
    if ((verb != "plug" && verb != "unplug") || who.empty() || !extra.empty()) {
        return "termsim: unknown command '" + line + "' (plug WHO, unplug WHO or list)";
    }
    SimulatedTerminal* terminal = FindTerminal(simulator, who);
    if (terminal == nullptr) return "termsim: no terminal '" + who + "'";
    std::string error;
    const bool done = verb == "plug" ? terminal->Plug(&error) : terminal->Unplug(&error);
    if (!done) return "termsim: " + verb + " " + terminal->Name() + ": " + error;
    return "termsim: " + terminal->Name() + (verb == "plug" ? " plugged" : " unplugged");
}

// The thread starts inside the initialiser list. This works because thread_ is the last member
// declared, so all that Run uses is built by then.
PlugCommandReader::PlugCommandReader(Simulator& simulator, int fd,
                                     std::function<void(const std::string&)> print)
    : simulator_(simulator), fd_(fd), print_(std::move(print)), thread_([this] { Run(); }) {}

PlugCommandReader::~PlugCommandReader() {
    stop_ = true;
    thread_.join();
}

void PlugCommandReader::Run() {
    std::string pending;
    while (!stop_) {
        pollfd entry{fd_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, kPollMs);
        // A timeout and a failed or interrupted poll both lead back to the stop check.
        if (ready <= 0) continue;
        char chunk[256];
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got <= 0) return;  // end of input (or none to read): nothing more will come
        pending.append(chunk, static_cast<std::size_t>(got));
        // One read may bring several lines or part of one. From "list\nplu" the list command runs
        // now, and "plu" waits in pending for the rest.
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string answer = RunPlugCommand(simulator_, line);
            if (!answer.empty()) print_(answer);
        }
        // A line longer than any command is dropped rather than kept growing.
        if (pending.size() > 4096) pending.clear();
    }
}

}  // namespace termlink::termsim
