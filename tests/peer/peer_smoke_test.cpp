// The scripted peer against hand-made PC sides: a raw pty open and plain socket calls.
#include <doctest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "peer/posix_fd.h"
#include "peer/scripted_peer.h"

using namespace termlink::testing;

namespace {

// Plays the PC side by hand while a scripted peer runs on the other end, so the peer can be
// trusted when library calls take that place. A test builds a peer, checks Ready, connects to
// DevicePath and hands over a script with Run; bytes then cross by plain system calls. Finish ends
// the run and returns the report, after which the same peer can take another script. Peers also
// set environment variables, which belong to the whole process, so two tests check that they are
// put back.
Bytes ReadFor(int fd, std::size_t n, int waitMs) {
    Bytes got;
    while (got.size() < n) {
        pollfd entry{fd, POLLIN, 0};
        // The wait starts afresh for each chunk, so waitMs limits the gap between chunks and not
        // the whole read. A timeout or an error ends the loop with the bytes that did arrive, and
        // the caller's comparison then shows what is absent.
        if (::poll(&entry, 1, waitMs) <= 0) break;
        std::uint8_t buffer[256];
        // Asking for no more than is still missing leaves later bytes in the descriptor for the
        // next read.
        const ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, n - got.size()));
        if (count <= 0) break;
        got.insert(got.end(), buffer, buffer + count);
    }
    return got;
}

// A sequenced-packet socket keeps message borders, which the USB test relies on when it compares
// recv counts. A refused connection comes back as an invalid descriptor, so a test can also check
// for refusal.
UniqueFd ConnectPipe(const std::string& path) {
    UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return UniqueFd();
    }
    return socket;
}

}  // namespace

TEST_CASE("serial peer: the handshake and a reply cross the pty, the variable names the slave") {
    ScriptedPeer peer = ScriptedPeer::Serial(6);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    // This must stop the test on null, because the next line builds a string from the pointer.
    REQUIRE(std::getenv("TERMLINK_COM6") != nullptr);
    CHECK(std::string(std::getenv("TERMLINK_COM6")) == peer.DevicePath());

    peer.Run({Handshake(), Expect({'E'}), Send({24, 5, 17, 9, 30, 0})});
    UniqueFd port(::open(peer.DevicePath().c_str(), O_RDWR | O_NOCTTY));
    REQUIRE(port.Valid());
    const std::uint8_t request[] = {'C', 'E'};
    // The handshake byte goes alone and its echo is awaited before 'E' follows. The report still
    // counts it, so received is 'C', 'E'.
    REQUIRE(::write(port.Get(), request, 1) == 1);
    CHECK(ReadFor(port.Get(), 1, 2000) == Bytes{'C'});
    REQUIRE(::write(port.Get(), request + 1, 1) == 1);
    CHECK(ReadFor(port.Get(), 6, 2000) == Bytes{24, 5, 17, 9, 30, 0});

    const PeerReport report = peer.Finish();
    CHECK_MESSAGE(report.ok, report.mismatch);
    CHECK(report.received == Bytes{'C', 'E'});
    CHECK(report.unread.empty());
}

TEST_CASE("serial peer: wrong bytes, extra bytes and unexpected traffic are reported") {
    ScriptedPeer peer = ScriptedPeer::Serial(6);
    REQUIRE(peer.Ready());
    UniqueFd port(::open(peer.DevicePath().c_str(), O_RDWR | O_NOCTTY));
    REQUIRE(port.Valid());

    SUBCASE("a wrong byte names the step and the first difference") {
        peer.Run({Expect(Join({{'1'}, Text("ab", 4)}), 2000).As("download header")});
        // Against the expected '1', 'a', 'b' the third byte differs; counting from 0, that is byte
        // 2.
        const std::uint8_t sent[] = {'1', 'a', 'c', 0, 0};
        REQUIRE(::write(port.Get(), sent, sizeof sent) == 5);
        const PeerReport report = peer.Finish();
        CHECK_FALSE(report.ok);
        CHECK(report.mismatch.find("download header") != std::string::npos);
        CHECK(report.mismatch.find("first difference at byte 2") != std::string::npos);
    }
    SUBCASE("bytes during a silence fail it; bytes after the script are kept as unread") {
        peer.Run({Silence(300)});
        const std::uint8_t sent[] = {0xFE};
        REQUIRE(::write(port.Get(), sent, 1) == 1);
        PeerReport report = peer.Finish();
        CHECK_FALSE(report.ok);
        CHECK(report.received == Bytes{0xFE});

        peer.Run({Silence(100)});
        report = peer.Finish();
        CHECK(report.ok);
        REQUIRE(::write(port.Get(), sent, 1) == 1);
        // An empty script expects nothing, so the byte sent after the previous run has no step to
        // take it and lands in unread.
        peer.Run({});
        CHECK(peer.Finish().unread == Bytes{0xFE});
    }
    SUBCASE("a short reply times out with the count") {
        peer.Run({Expect({1, 2, 3}, 200)});
        const std::uint8_t sent[] = {1};
        REQUIRE(::write(port.Get(), sent, 1) == 1);
        const PeerReport report = peer.Finish();
        CHECK_FALSE(report.ok);
        CHECK(report.mismatch.find("only 1 of 3 bytes") != std::string::npos);
    }
}

// The variable is unset first, so restoring it means removing it again.
TEST_CASE("serial peer: the variable is restored when the peer goes") {
    ::unsetenv("TERMLINK_COM7");
    {
        ScriptedPeer peer = ScriptedPeer::Serial(7);
        REQUIRE(std::getenv("TERMLINK_COM7") != nullptr);
    }
    CHECK(std::getenv("TERMLINK_COM7") == nullptr);
}

TEST_CASE("USB peer: one message per send, links reconnect, the folder goes with the peer") {
    // A root set from outside outlives the peer, so the last check applies only without one.
    const bool rootGiven = std::getenv("TERMLINK_USB_DIR") != nullptr;
    std::string folder;
    {
        ScriptedPeer peer = ScriptedPeer::Usb("term-a");
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        folder = peer.DevicePath();
        REQUIRE(std::getenv("TERMLINK_USB_DIR") != nullptr);
        CHECK(folder == std::string(std::getenv("TERMLINK_USB_DIR")) + "/term-a");

        peer.Run({Expect({'E'}), Send({1, 2, 3, 4, 5, 6}), Expect({'4'}), Send({'4', 64})});
        // Each pair holds the request byte and the size of its reply: 'E' brings 6 bytes, '4'
        // brings 2. One script runs on across both links.
        for (const Bytes& exchange : {Bytes{'E', 6}, Bytes{'4', 2}}) {
            // Each link opens the read pipe, then the write pipe, as the library does.
            UniqueFd reader = ConnectPipe(folder + "/2");
            UniqueFd writer = ConnectPipe(folder + "/3");
            REQUIRE(reader.Valid());
            REQUIRE(writer.Valid());
            REQUIRE(::send(writer.Get(), exchange.data(), 1, 0) == 1);
            std::uint8_t buffer[64] = {};
            pollfd entry{reader.Get(), POLLIN, 0};
            REQUIRE(::poll(&entry, 1, 2000) == 1);
            // The buffer is larger than either reply, so the count is the size of one message.
            CHECK(::recv(reader.Get(), buffer, sizeof buffer, 0) == exchange[1]);
        }
        const PeerReport report = peer.Finish();
        CHECK_MESSAGE(report.ok, report.mismatch);
        CHECK(report.received == Bytes{'E', '4'});

        peer.Cut();
        CHECK_FALSE(ConnectPipe(folder + "/3").Valid());
    }
    CHECK(::access(folder.c_str(), F_OK) != 0);
    if (!rootGiven) CHECK(std::getenv("TERMLINK_USB_DIR") == nullptr);
}
