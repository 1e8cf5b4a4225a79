// What a simulated terminal chooses for itself and announces to the PC. Every value is
// settable (command line, test API); the defaults are those of the demo terminal.
#pragma once

#include <cstdint>

namespace termlink::termsim {

struct Choices {
    std::uint8_t nameFieldLength = 32;         // N of the file commands: 31 characters and a zero
    std::uint16_t blockSize = 1024;            // file and memory blocks
    std::uint8_t entrySize = 64;               // E of the file lists
    std::uint16_t recordSize = 64;             // numbered data records
    std::uint32_t memoryGrantLimit = 0x40000;  // most bytes granted to one memory upload
    std::uint32_t answerDelayMs = 0;           // pause before every answer
    // How long the terminal waits for the PC's next piece before it gives the command up
    // (the PC answers at once; a longer gap means it has given up).
    std::uint32_t idleTimeoutMs = 2000;
};

}  // namespace termlink::termsim
