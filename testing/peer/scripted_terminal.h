// The conventions of the tests that talk to a scripted terminal: the port it sits on, the port
// that names nothing, the terminal's acknowledgement byte, and everything the PC sent.
#pragma once

#include <cstdint>

#include "scripted_peer.h"

namespace termlink::testing {

// The serial port the scripted terminal sits on, and one that names nothing.
constexpr int kTerminalPort = 2;
constexpr int kAbsentPort = 9;
// The byte by which the terminal (and the PC) says "taken, go on".
constexpr std::uint8_t kAck = 0xFE;

// A serial terminal's reply to the link's opening handshake, then the command's script.
inline Script OnSerial(const Script& command) { return Script{Handshake(), command}; }

// Everything the PC sent: during the script and after it.
inline Bytes AllSent(const PeerReport& report) { return Join({report.received, report.unread}); }

}  // namespace termlink::testing
