// What the fault, soak and fleet runs do to a terminal beside the PC's commands: seed its files
// and records, look at what it stores, set one fault up, and tell whether a command began.
// In a native test the simulated terminal answers itself (simulated_terminal_control.h); a
// Windows client under wine asks the native process that serves the terminal
// (terminal_control_proxy_win32.h).
#pragma once

#include <cstdint>
#include <string>

#include "peer_bytes.h"

namespace termlink::testing {

class TerminalControl {
public:
    virtual ~TerminalControl() = default;

    // Stores a file (replacing one of that name); false when the terminal refuses it.
    virtual bool PutFile(const std::string& name, const Bytes& content) = 0;
    // Stores a file and moves it to the bin; its number there, or 0 when refused.
    virtual std::int32_t PutBinnedFile(const std::string& name, const Bytes& content) = 0;
    // Whether the terminal holds a file of that name with exactly these bytes.
    virtual bool HoldsFile(const std::string& name, const Bytes& content) = 0;
    virtual Bytes ReadRecord(std::uint16_t number, std::uint16_t recordSize) = 0;
    // The block size of its transfers, from the next command on.
    virtual void SetBlockSize(std::uint16_t bytes) = 0;

    // Replaces the fault plan by one clause (see the simulator's fault table); false and
    // *error when the clause is not one.
    virtual bool SetFault(const std::string& clause, std::string* error) = 0;
    virtual void ClearFaults() = 0;
    // Forgets the exchanges so far; CommandBegan then looks at those that follow only.
    virtual void ClearLog() = 0;
    // The terminal began a command with this letter (it came after a handshake).
    virtual bool CommandBegan(char letter) = 0;
};

}  // namespace termlink::testing
