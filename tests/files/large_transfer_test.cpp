// A 5 MB file to the scripted terminal and back again, block by block with exact bytes: the
// serial path of every build (under wine: the Win32 port code) on a long transfer.
#include <doctest.h>

#include <string>
#include <vector>

#include "command_test_support.h"

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr std::size_t kLargeFile = 5 * 1024 * 1024;
constexpr std::uint16_t kBlockSize = 4096;

// The last block may be shorter, because the end is capped at the content size. The offset must
// not lie beyond the content, or the range would run backwards.
Bytes Slice(const Bytes& content, std::size_t at) {
    const std::size_t end = std::min(content.size(), at + kBlockSize);
    return Bytes(content.begin() + static_cast<std::ptrdiff_t>(at),
                 content.begin() + static_cast<std::ptrdiff_t>(end));
}

// The terminal takes the file, then hands it back.
Script TakeThenGiveBack(const Bytes& content) {
    const auto size = static_cast<std::uint32_t>(content.size());
    // The test asks for "LARGE.BIN", but the script insists on the lower-case name in a field of
    // 32, followed by the size.
    std::vector<Step> steps = {Expect({'1'}), Send(Join({{'1', 32}, U16(kBlockSize)})),
                               Expect(Join({Text("large.bin", 32), U32(size)})), Send({kAck})};
    // 5 MiB in blocks of 4096 makes 1280 rounds, each block acknowledged before the next is
    // expected.
    for (std::size_t at = 0; at < content.size(); at += kBlockSize) {
        steps.push_back(Expect(Slice(content, at)));
        steps.push_back(Send({kAck}));
    }
    steps.push_back(Send({kAck}));
    // Kept in a named variable so that both iterators below come from the same Script; two
    // separate calls would give iterators into different objects.
    const Script handshake = Handshake();  // the upload opens its own link
    steps.insert(steps.end(), handshake.Steps().begin(), handshake.Steps().end());
    steps.push_back(Expect({'2'}));
    steps.push_back(Send(Join({{'2', 32}, U16(kBlockSize)})));
    steps.push_back(Expect(Text("large.bin", 32)));
    steps.push_back(Send(Join({{kAck}, U32(size)})));
    // The roles turn round here: the PC asks for each block with kAck, and the terminal answers
    // with data.
    for (std::size_t at = 0; at < content.size(); at += kBlockSize) {
        steps.push_back(Expect({kAck}));
        steps.push_back(Send(Slice(content, at)));
    }
    steps.push_back(Expect({kAck}));
    steps.push_back(Send({kAck}));
    return Script(steps);
}

}  // namespace

TEST_CASE("a 5 MB file goes to the scripted terminal and comes back byte for byte") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const Bytes content = Pattern(kLargeFile, 11);
    const std::string source = folder.Path("large.bin");
    const std::string target = folder.Path("back/large.bin");
    REQUIRE(WriteWholeFile(source, content));

    ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    // One script covers both calls below, so their order must match it.
    peer.Run(OnSerial(TakeThenGiveBack(content)));
    CHECK(tlDownloadFile(kTerminalPort, source.c_str(), "LARGE.BIN") == Ok);
    // The test never makes the "back" folder, so the upload has to create it.
    CHECK(tlUploadFile(kTerminalPort, "large.bin", target.c_str()) == Ok);
    const PeerReport report = peer.Finish();
    CHECK_MESSAGE(report.ok, report.mismatch);
    CHECK(ReadWholeFile(source) == content);
    CHECK(ReadWholeFile(target) == content);
}
