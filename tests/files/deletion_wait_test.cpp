// The delete commands' patience: up to five receive waits of timeoutMs (3 s) for the answer.
// Slow by nature (7 s and 15 s), so kept apart from the other deletion tests.
#include <doctest.h>

#include "command_test_support.h"
#include "platform/platform.h"

using namespace termlink;
using namespace termlink::testing;

TEST_CASE("a delete answered in the third wait succeeds; one never answered is a protocol error") {
    struct Case {
        const char* what;
        Script answer;
        ResultCode expected;
        std::uint64_t shortestMs;
        std::uint64_t longestMs;
    };
    const Case cases[] = {
        {"answer after 7 seconds", Script{Delay(7000), Send({0xFE})}, Ok, 6500, 9500},
        {"no answer: five waits", Script{Silence(14000)}, ProtocolError, 14500, 17500},
    };
    NoStrayPorts ports;
    for (const auto& c : cases) {
        INFO(std::string(c.what));
        ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        peer.Run(
            OnSerial(Script{Expect({'3'}), Send({'3', 8}), Expect(Text("a.txt", 8)), c.answer}));
        const std::uint64_t start = platform::MonotonicMs();
        CHECK(tlDeleteFile(kTerminalPort, "A.TXT") == c.expected);
        const std::uint64_t took = platform::MonotonicMs() - start;
        CHECK(took >= c.shortestMs);
        CHECK(took <= c.longestMs);
        const PeerReport report = peer.Finish();
        CHECK_MESSAGE(report.ok, report.mismatch);
    }
}
