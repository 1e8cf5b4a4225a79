// Memory areas and numbered data records.
#include <algorithm>

#include "commands.h"

namespace termsim {

namespace {

struct MemoryRequest {
    std::uint8_t area;
    std::uint32_t address;
    std::uint32_t length;
};

MemoryRequest ParseMemoryRequest(const Bytes& bytes) {
    return MemoryRequest{bytes[0], ReadLe(bytes, 1, 4), ReadLe(bytes, 5, 4)};
}

// Bytes from the address to the end of the 32-bit address space.
std::uint64_t RoomFrom(std::uint32_t address) { return (std::uint64_t{1} << 32) - address; }

}  // namespace

// → 0x40; ← 0x40, block size; → area, address, length; ← 0xFE, granted length;
// per block: → 0xFE, ← block. The terminal grants at most its grant limit.
void SendMemory(CommandContext& context) {
    const std::uint16_t blockSize = context.choices.blockSize;
    if (!context.link.Reply(AnswerStep::Head, {'@', Le16(blockSize)[0], Le16(blockSize)[1]})) return;
    const auto bytes = context.link.Receive("request", 9);
    if (!bytes) return;
    const MemoryRequest request = ParseMemoryRequest(*bytes);
    const auto granted = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        {request.length, context.choices.memoryGrantLimit, RoomFrom(request.address)}));
    Bytes grant{kAck};
    const Bytes length = Le32(granted);
    grant.insert(grant.end(), length.begin(), length.end());
    if (!context.link.Reply(AnswerStep::Grant, grant)) return;
    for (std::uint32_t offset = 0; offset < granted;) {
        if (blockSize == 0) {
            context.link.Note("block size 0: no block can be sent");
            return;
        }
        if (!context.link.ReceiveGoAhead("go-ahead")) return;
        const std::uint32_t chunk = std::min<std::uint32_t>(blockSize, granted - offset);
        if (!context.link.Reply(AnswerStep::Block, context.model.ReadMemory(request.area, request.address + offset, chunk))) {
            return;
        }
        offset += chunk;
    }
}

// → '9'; ← '9', block size; → area, address, length; ← 0xFE (0xFF when the range passes the
// end of the address space); per block: → block, ← 0xFE.
void ReceiveMemory(CommandContext& context) {
    const std::uint16_t blockSize = context.choices.blockSize;
    if (!context.link.Reply(AnswerStep::Head, {'9', Le16(blockSize)[0], Le16(blockSize)[1]})) return;
    const auto bytes = context.link.Receive("request", 9);
    if (!bytes) return;
    const MemoryRequest request = ParseMemoryRequest(*bytes);
    if (request.length > RoomFrom(request.address)) {
        context.link.Note("refused: the range passes the end of memory");
        context.link.Reply(AnswerStep::AckRequest, {kRefused});
        return;
    }
    if (!context.link.Reply(AnswerStep::AckRequest, {kAck})) return;
    for (std::uint32_t offset = 0; offset < request.length;) {
        if (blockSize == 0) {
            context.link.Note("block size 0: no block can be taken");
            return;
        }
        const std::uint32_t chunk = std::min<std::uint32_t>(blockSize, request.length - offset);
        const auto block = context.link.Receive("block", chunk);
        if (!block) return;
        context.model.WriteMemory(request.area, request.address + offset, *block);
        if (!context.link.Reply(AnswerStep::AckBlock, {kAck})) return;
        offset += chunk;
    }
}

// → 'I'; ← 'I', record size; → first, last; ← 0xFE; per record: → 0xFE, ← record; → 0xFE.
void SendRecords(CommandContext& context) {
    const std::uint16_t recordSize = context.choices.recordSize;
    if (!context.link.Reply(AnswerStep::Head, {'I', Le16(recordSize)[0], Le16(recordSize)[1]})) return;
    const auto range = context.link.Receive("range", 4);
    if (!range) return;
    const std::uint32_t first = ReadLe(*range, 0, 2);
    const std::uint32_t last = ReadLe(*range, 2, 2);
    if (!context.link.Reply(AnswerStep::AckRange, {kAck})) return;
    for (std::uint32_t number = first; number <= last; ++number) {
        if (!context.link.ReceiveGoAhead("request")) return;
        if (!context.link.Reply(AnswerStep::Record, context.model.ReadRecord(static_cast<std::uint16_t>(number), recordSize))) {
            return;
        }
    }
    context.link.ReceiveGoAhead("end mark");
}

// → 'P'; ← 'P', record size; → first, last; ← 0xFE; per record: → record, ← 0xFE; → 0xFE.
void ReceiveRecords(CommandContext& context) {
    const std::uint16_t recordSize = context.choices.recordSize;
    if (!context.link.Reply(AnswerStep::Head, {'P', Le16(recordSize)[0], Le16(recordSize)[1]})) return;
    const auto range = context.link.Receive("range", 4);
    if (!range) return;
    const std::uint32_t first = ReadLe(*range, 0, 2);
    const std::uint32_t last = ReadLe(*range, 2, 2);
    if (!context.link.Reply(AnswerStep::AckRange, {kAck})) return;
    for (std::uint32_t number = first; number <= last; ++number) {
        const auto record = context.link.Receive("record", recordSize);
        if (!record) return;
        context.model.WriteRecord(static_cast<std::uint16_t>(number), *record);
        if (!context.link.Reply(AnswerStep::AckRecord, {kAck})) return;
    }
    context.link.ReceiveGoAhead("end mark");
}

}  // namespace termsim
