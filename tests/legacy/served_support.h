// Served legacy calls against the scripted terminal on COM2: the probe's handshake, then each
// terminal operation on its own link (handshake and exchange), and the terminal's side of the
// commands that the served paths use.
#pragma once

#include <doctest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "legacy_test_support.h"
#include "scripted_peer.h"
#include "scripted_terminal.h"

namespace termlink::testing {

using testing::AllSent;
using testing::Bytes;
using testing::kAck;
using testing::kTerminalPort;
using testing::Script;

// The probe of tlCheckPort finds the terminal (USB and COM1 have none): one handshake.
inline Script Probe() { return testing::Handshake(); }
// One terminal operation: its own link, then its exchange.
inline Script Operation(const Script& exchange) { return testing::OnSerial(exchange); }

// Reads of an information item: → letter, item  ← letter, FE, L  → FE  ← value.
inline Script ItemRead(std::uint8_t letter, std::uint8_t item, const Bytes& value) {
    using namespace testing;
    return Script{Expect({letter, item}),
                  Send({letter, kAck, static_cast<std::uint8_t>(value.size())}), Expect({kAck}),
                  Send(value)};
}

// The 64-byte entry the terminal sends for one file.
inline Bytes Entry(const std::string& name, std::uint32_t size, std::uint16_t number,
                   const Bytes& dateTime) {
    using namespace testing;
    return Join({Repeat(0, 6), Text(name, 36), U16(number), Repeat(0, 4), U32(size), Repeat(0, 6),
                 dateTime});
}

struct ListedFile {
    std::string name;
    std::uint32_t size;
    std::uint16_t number;
    Bytes dateTime;
};

// A list ('4' normal, '5' deleted): → letter  ← letter, 64  → FE  ← count  (→ FE ← entry)*  ← FE
inline Script List(std::uint8_t letter, const std::vector<ListedFile>& files) {
    using namespace testing;
    std::vector<testing::Step> steps = {Expect({letter}), Send({letter, 64}), Expect({kAck}),
                                        Send(U16(static_cast<std::uint32_t>(files.size())))};
    for (const ListedFile& file : files) {
        steps.push_back(Expect({kAck}));
        steps.push_back(Send(Entry(file.name, file.size, file.number, file.dateTime)));
    }
    steps.push_back(Send({kAck}));
    return Script(steps);
}

// A download the terminal takes whole (name field of 32, one block of up to 1024 bytes).
inline Script Download(const std::string& name, const Bytes& content) {
    using namespace testing;
    return Script{Expect({'1'}),
                  Send(Join({{'1', 32}, U16(1024)})),
                  Expect(Join({Text(name, 32), U32(static_cast<std::uint32_t>(content.size()))})),
                  Send({kAck}),
                  Expect(content),
                  Send({kAck}),
                  Send({kAck})};
}

// The terminal on COM2 plays script while call runs; the call's result and what the PC sent.
template <typename Call>
auto Serve(const Script& script, Call call) {
    testing::ScriptedPeer peer = testing::ScriptedPeer::Serial(kTerminalPort);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    peer.Run(script);
    auto result = call();
    testing::PeerReport report = peer.Finish();
    CHECK_MESSAGE(report.ok, report.mismatch);
    return std::make_pair(result, report);
}

}  // namespace termlink::testing
