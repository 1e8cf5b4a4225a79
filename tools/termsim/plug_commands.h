// Plugging and unplugging USB terminals from the simulator's standard input, one command a line:
//
//   unplug WHO     pull terminal WHO out (its device folder goes, open links fail)
//   plug WHO       put it back
//   list           print every terminal with "plugged" or "unplugged"
//
// WHO is a terminal's index (0, 1, ...) or its name (term-03). Each command is answered with
// one line on the output ("termsim: term-03 unplugged", or "termsim: ... error"), printed after
// the change is complete, so a script that waits for the line knows the folder is gone or back.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "simulator.h"

namespace termlink::termsim {

// The answer to one command line; empty for a blank line.
std::string RunPlugCommand(Simulator& simulator, const std::string& line);

// Reads command lines from a file descriptor on its own thread until end of input or until
// it goes. Answers go to `print`, which may be called from that thread.
class PlugCommandReader {
public:
    PlugCommandReader(Simulator& simulator, int fd, std::function<void(const std::string&)> print);
    ~PlugCommandReader();
    PlugCommandReader(const PlugCommandReader&) = delete;
    PlugCommandReader& operator=(const PlugCommandReader&) = delete;

private:
    void Run();

    Simulator& simulator_;
    int fd_;
    std::function<void(const std::string&)> print_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace termlink::termsim
