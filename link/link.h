// An open connection to a terminal, closed when it goes.
#pragma once

#include <utility>

#include "platform/platform.h"

namespace termlink {

// A serial link is one port that carries both ways; a USB link is the terminal's read pipe and
// write pipe. Move-only; a default or moved-from Link is closed.
class Link {
public:
    Link() = default;
    Link(Link&& other) noexcept
        : kind_(std::exchange(other.kind_, Kind::None)),
          incoming_(std::move(other.incoming_)),
          outgoing_(std::move(other.outgoing_)) {}
    Link& operator=(Link&& other) noexcept {
        kind_ = std::exchange(other.kind_, Kind::None);
        incoming_ = std::move(other.incoming_);
        outgoing_ = std::move(other.outgoing_);
        return *this;
    }

    static Link Serial(platform::Device port) { return Link(Kind::Serial, std::move(port), {}); }
    static Link Usb(platform::Device readPipe, platform::Device writePipe) {
        return Link(Kind::Usb, std::move(readPipe), std::move(writePipe));
    }

    bool IsOpen() const { return kind_ != Kind::None; }

    // Where a receive reads from and a send writes to: the one port on serial, the two pipes
    // on USB.
    platform::Device& Incoming() { return incoming_; }
    platform::Device& Outgoing() { return kind_ == Kind::Usb ? outgoing_ : incoming_; }

private:
    enum class Kind { None, Serial, Usb };

    Link(Kind kind, platform::Device incoming, platform::Device outgoing)
        : kind_(kind), incoming_(std::move(incoming)), outgoing_(std::move(outgoing)) {}

    Kind kind_ = Kind::None;
    platform::Device incoming_;  // the serial port, or the USB read pipe
    platform::Device outgoing_;  // the USB write pipe; closed on serial
};

}  // namespace termlink
