// The far end of one link, as the scripted peer and the terminal simulator see it.
// POSIX: pty_channel_posix.cpp (serial lines) and usb_channel_posix.cpp (USB device folders);
// Windows: peer_channel_win32.cpp (the far end of a COM port pair).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace termlink::testing {

class PeerChannel {
public:
    virtual ~PeerChannel() = default;

    // Reads at most n bytes that the PC sent, waiting at most timeoutMs for the first ones.
    // Returns the count read (0 when nothing arrived in time), or -1 when the channel is cut.
    virtual int Read(std::uint8_t* buffer, std::size_t n, int timeoutMs) = 0;

    // Sends bytes to the PC. On a USB folder one call is one message. false when the PC side
    // is not there to take them (the bytes are then lost, as on a real line).
    virtual bool Write(const std::uint8_t* data, std::size_t n) = 0;

    // Cuts the link: the PC sees the terminal disappear. Reads return -1 afterwards.
    virtual void Cut() = 0;

    // Drops the PC's current link but stays ready for the next one (USB: closes the accepted
    // pipe connections). false where a channel cannot tell links apart (serial).
    virtual bool DropLink() { return false; }

    // Where the PC finds this terminal: the pty slave, the COM port name or the device folder.
    virtual std::string DevicePath() const = 0;

    // Counts the links the PC has opened so far, where the channel can tell (USB: each new
    // connection to pipe "3"); always 0 on serial, where a link shows only as its handshake.
    virtual std::uint64_t LinkGeneration() const { return 0; }
};

// The far end of serial port `port`. POSIX: a new pty whose slave is the port (the caller
// points TERMLINK_COM<port> at DevicePath()). Windows: opens COM<port + 10>, the far end of
// the port pair that the test set-up made. nullptr and *error on failure.
std::unique_ptr<PeerChannel> OpenSerialChannel(int port, std::string* error);

// The terminal's end of a serial line that someone else serves, opened by its path: e.g. the
// far end of a wine prefix's COM port pair, for a terminal served natively (POSIX only).
std::unique_ptr<PeerChannel> OpenTtyChannel(const std::string& path, std::string* error);

// A USB terminal: the device folder `folder` with its pipe sockets "2" and "3" (POSIX only).
// The folder is created, and removed again when the channel goes.
std::unique_ptr<PeerChannel> OpenUsbChannel(const std::string& folder, std::string* error);

}  // namespace termlink::testing
