// A link as slow as a real serial line: every byte in either direction takes the time it
// takes on the wire at the given rate (8N1: ten bits a byte, so 115200 baud carries 11,520
// bytes a second). Progress, time left and transfer efficiency then look as they do with a
// handheld on a cable.
#pragma once

#include <chrono>
#include <memory>

#include "peer_channel.h"

namespace termlink::termsim {

// channel itself when baud is 0.
std::unique_ptr<termlink::testing::PeerChannel> PaceChannel(
    std::unique_ptr<termlink::testing::PeerChannel> channel, unsigned baud);

}  // namespace termlink::termsim
