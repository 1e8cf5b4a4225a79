// The terminal's side of the links that the terminal-side fuzz target opens: a test stand-in
// for the platform's serial ports, USB pipes, thread slot and clock (test_terminal_platform.cpp,
// linked in place of the POSIX units). Every byte a command receives comes from the script
// given here; every byte it sends is accepted and dropped. Time is counted, never waited for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace termlink::testing {

struct TerminalScript {
    const std::uint8_t* bytes = nullptr;  // what the terminal sends, in order
    std::size_t size = 0;
    // USB only: every shortEvery-th read (0: none) ends its message after half the bytes
    // asked for, as a terminal's short reply does; the rest waits for the next read.
    unsigned shortEvery = 0;
};

// The script that every link opened from now on reads from (one script shared by all links,
// continued from where the last read stopped).
void PlayTerminal(const TerminalScript& script);

// Bytes of the script not yet read.
std::size_t TerminalBytesLeft();

}  // namespace termlink::testing
