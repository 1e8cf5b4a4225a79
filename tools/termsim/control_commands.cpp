// Start program, the clock, and the machine and system information items.
#include <optional>
#include <utility>

#include "commands.h"

namespace termlink::termsim {

namespace {

bool ValidDateTime(const Bytes& value) {
    return value.size() == 6 && value[0] <= 99 && value[1] >= 1 && value[1] <= 12 &&
           value[2] >= 1 && value[2] <= 31 && value[3] <= 23 && value[4] <= 59 && value[5] <= 59;
}

ItemSet SetOf(std::uint8_t letter) {
    return letter == 'A' || letter == 'H' ? ItemSet::Machine : ItemSet::System;
}

struct KnownItem {
    ItemSet set;
    std::uint8_t item;
    Bytes value;
};

// The opening of the item commands: → item. An item the terminal does not have is refused in
// the head (letter, 0xFF, 0); nullopt then, or when the command is given up.
std::optional<KnownItem> ReceiveKnownItem(CommandContext& context) {
    const auto item = context.link.Receive("item", 1);
    if (!item) return std::nullopt;
    const ItemSet set = SetOf(context.letter);
    auto value = context.model.Item(set, (*item)[0]);
    if (!value) {
        context.link.Reply(AnswerStep::Head, {context.letter, kRefused, 0});
        return std::nullopt;
    }
    return KnownItem{set, (*item)[0], std::move(*value)};
}

}  // namespace

// → 'B'. Nothing goes back.
void StartProgram(CommandContext& context) {
    context.model.RecordProgramStart();
    context.link.Note("program started");
}

// → 'E'; ← 6 clock bytes.
void ReadClock(CommandContext& context) {
    const DateTime now = context.model.Now();
    context.link.Reply(AnswerStep::Reply, Bytes(now.begin(), now.end()));
}

// → '7'; ← '7'; → 6 bytes; ← 0xFE (0xFF for a date the clock cannot hold).
void SetClock(CommandContext& context) {
    if (!context.link.Reply(AnswerStep::Echo, {'7'})) return;
    const auto value = context.link.Receive("clock", 6);
    if (!value) return;
    if (!ValidDateTime(*value)) {
        context.link.Reply(AnswerStep::Ack, {kRefused});
        return;
    }
    context.model.SetClock(
        DateTime{(*value)[0], (*value)[1], (*value)[2], (*value)[3], (*value)[4], (*value)[5]});
    context.link.Reply(AnswerStep::Ack, {kAck});
}

// → letter, item; ← letter, 0xFE, L; → 0xFE; ← L bytes. An item the terminal does not have is
// refused in the head (letter, 0xFF, 0).
void ReadItem(CommandContext& context) {
    const auto found = ReceiveKnownItem(context);
    if (!found) return;
    const Bytes& value = found->value;
    if (!context.link.Reply(AnswerStep::Head,
                            {context.letter, kAck, static_cast<std::uint8_t>(value.size())}))
        return;
    if (!context.link.ReceiveGoAhead("go-ahead")) return;
    context.link.Reply(AnswerStep::Data, value);
}

// → letter, item; ← letter, 0xFE, L (the item's own length); → L bytes; ← 0xFE.
void WriteItem(CommandContext& context) {
    const auto found = ReceiveKnownItem(context);
    if (!found) return;
    const auto length = static_cast<std::uint8_t>(found->value.size());
    if (!context.link.Reply(AnswerStep::Head, {context.letter, kAck, length})) return;
    const auto data = context.link.Receive("data", length);
    if (!data) return;
    context.model.SetItem(found->set, found->item, *data);
    context.link.Reply(AnswerStep::Ack, {kAck});
}

}  // namespace termlink::termsim
