// The shared opening of the file commands.
#include "protocol/file_command.h"

#include "base/wire_bytes.h"

namespace termlink {

// N comes from one byte, so it is at most 255, and the local array in SendFilledNameField can hold
// any field the terminal asks for.
static_assert(kPathBufferBytes > kAnyNameField, "every name field fits the name buffer");

ResultCode FileCommand::ReduceName(const char* terminalName) {
    return ReduceTerminalName(terminalName, name_);
}

ResultCode FileCommand::Start(Exchange& exchange) {
    if (exchange.Failed()) return exchange.OpenResult();
    // A lost letter shows up as the missing reply below.
    exchange.Send({head_.letter}, OnFailure::NotExamined);
    std::uint8_t head[4];
    const std::uint32_t headBytes = head_.announcesBlockSize ? 4 : 2;
    const ResultCode received =
        exchange.ReceiveHead(head_.letter, head, headBytes, OnFailure::ItsCode);
    if (received != Ok) return received;
    fieldLength_ = head[1];
    // The members are set before these checks, so the accessors mean something only after Start
    // returned Ok.
    if (fieldLength_ == 0 || fieldLength_ > head_.longestNameField) return ProtocolError;
    if (!head_.announcesBlockSize) return Ok;
    // Low byte first: 0x00 0x04 gives 1024.
    blockSize_ = ReadLittle16(head + 2);
    return blockSize_ == 0 ? ProtocolError : Ok;
}

ResultCode FileCommand::SendFilledNameField(Exchange& exchange, OnFailure onFailure) const {
    std::uint8_t field[kPathBufferBytes];
    // Needs N from Start: with N = 8, a five-character name is followed by three zeros.
    BuildFilledNameField(name_, fieldLength_, field);
    return exchange.Send(field, fieldLength_, onFailure);
}

}  // namespace termlink
