// Memory areas and numbered data records.
#include <algorithm>
#include <optional>

#include "commands.h"

namespace termlink::termsim {

namespace {

// The opening of the memory and record commands: ← letter, a 16-bit size (of a block or a
// record); → the PC's request of n bytes. nullopt when the command is given up.
std::optional<Bytes> ReceiveRequest(CommandContext& context, std::uint16_t size, const char* step,
                                    std::size_t n) {
    const Bytes sizeBytes = Le16(size);
    if (!context.link.Reply(AnswerStep::Head, {context.letter, sizeBytes[0], sizeBytes[1]}))
        return std::nullopt;
    return context.link.Receive(step, n);
}

struct MemoryRequest {
    std::uint8_t area;
    std::uint32_t address;
    std::uint32_t length;
};

// The memory commands' opening: the request → area, address, length.
std::optional<MemoryRequest> ReceiveMemoryRequest(CommandContext& context) {
    const auto bytes = ReceiveRequest(context, context.choices.blockSize, "request", 9);
    if (!bytes) return std::nullopt;
    return MemoryRequest{(*bytes)[0], ReadLe(*bytes, 1, 4), ReadLe(*bytes, 5, 4)};
}

struct RecordRange {
    std::uint32_t first;
    std::uint32_t last;
};

// The record commands' opening: the range → first, last; ← 0xFE.
std::optional<RecordRange> ReceiveRecordRange(CommandContext& context) {
    const auto range = ReceiveRequest(context, context.choices.recordSize, "range", 4);
    if (!range || !context.link.Reply(AnswerStep::AckRange, {kAck})) return std::nullopt;
    return RecordRange{ReadLe(*range, 0, 2), ReadLe(*range, 2, 2)};
}

// Bytes from the address to the end of the 32-bit address space.
std::uint64_t RoomFrom(std::uint32_t address) { return (std::uint64_t{1} << 32) - address; }

}  // namespace

// → 0x40; ← 0x40, block size; → area, address, length; ← 0xFE, granted length;
// per block: → 0xFE, ← block. The terminal grants at most its grant limit.
void SendMemory(CommandContext& context) {
    const std::uint16_t blockSize = context.choices.blockSize;
    const auto opened = ReceiveMemoryRequest(context);
    if (!opened) return;
    const MemoryRequest& request = *opened;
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
        if (!context.link.Reply(
                AnswerStep::Block,
                context.model.ReadMemory(request.area, request.address + offset, chunk))) {
            return;
        }
        offset += chunk;
    }
}

// → '9'; ← '9', block size; → area, address, length; ← 0xFE (0xFF when the range passes the
// end of the address space); per block: → block, ← 0xFE.
void ReceiveMemory(CommandContext& context) {
    const std::uint16_t blockSize = context.choices.blockSize;
    const auto opened = ReceiveMemoryRequest(context);
    if (!opened) return;
    const MemoryRequest& request = *opened;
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
    const auto range = ReceiveRecordRange(context);
    if (!range) return;
    for (std::uint32_t number = range->first; number <= range->last; ++number) {
        if (!context.link.ReceiveGoAhead("request")) return;
        if (!context.link.Reply(
                AnswerStep::Record,
                context.model.ReadRecord(static_cast<std::uint16_t>(number), recordSize))) {
            return;
        }
    }
    context.link.ReceiveGoAhead("end mark");
}

// → 'P'; ← 'P', record size; → first, last; ← 0xFE; per record: → record, ← 0xFE; → 0xFE.
void ReceiveRecords(CommandContext& context) {
    const std::uint16_t recordSize = context.choices.recordSize;
    const auto range = ReceiveRecordRange(context);
    if (!range) return;
    for (std::uint32_t number = range->first; number <= range->last; ++number) {
        const auto record = context.link.Receive("record", recordSize);
        if (!record) return;
        context.model.WriteRecord(static_cast<std::uint16_t>(number), *record);
        if (!context.link.Reply(AnswerStep::AckRecord, {kAck})) return;
    }
    context.link.ReceiveGoAhead("end mark");
}

}  // namespace termlink::termsim
