// The file commands: download to the terminal, upload from it, the lists, the file
// information, deletion and the recycle bin.
#include <algorithm>

#include "commands.h"

namespace termlink::termsim {

namespace {

Bytes Head(std::uint8_t letter, std::initializer_list<Bytes> parts) {
    Bytes head{letter};
    for (const auto& part : parts)
        head.insert(head.end(), part.begin(), part.end());
    return head;
}

}  // namespace

// → '1'; ← '1', N, block size; → name field and length; ← 0xFE; per block: → block, ← 0xFE;
// ← 0xFE once the file is complete. A name the terminal cannot hold, or a file larger than the
// room left, is refused with 0xFF instead of the header's 0xFE.
void ReceiveFile(CommandContext& context) {
    const std::uint8_t n = context.choices.nameFieldLength;
    const std::uint16_t blockSize = context.choices.blockSize;
    if (!context.link.Reply(AnswerStep::Head, Head('1', {{n}, Le16(blockSize)}))) return;
    const auto header = context.link.Receive("header", n + 4u);
    if (!header) return;
    const std::string name = NameFromField(Bytes(header->begin(), header->begin() + n));
    const std::uint32_t size = ReadLe(*header, n, 4);
    const std::uint64_t room = context.model.FreeBytes() + context.model.FileSize(name).value_or(0);
    if (!FileStore::ValidName(name) || size > room) {
        context.link.Note(FileStore::ValidName(name)
                              ? "refused: no room for " + std::to_string(size) + " bytes"
                              : "refused: not a terminal file name");
        context.link.Reply(AnswerStep::AckHeader, {kRefused});
        return;
    }
    if (!context.link.Reply(AnswerStep::AckHeader, &kAck, 1)) return;
    if (size != 0 && blockSize == 0) {
        context.link.Note("block size 0: no block can be taken");
        return;
    }
    Bytes content(size);  // within the room left, checked above; each block goes straight in
    for (std::size_t offset = 0; offset < size;) {
        const std::size_t chunk = std::min<std::size_t>(blockSize, size - offset);
        if (!context.link.ReceiveInto("block", content.data() + offset, chunk)) return;
        offset += chunk;
        if (!context.link.Reply(AnswerStep::AckBlock, &kAck, 1)) return;
    }
    const bool stored = context.model.StoreFile(name, std::move(content));
    context.link.Reply(AnswerStep::AckFinal, {stored ? kAck : kRefused});
}

// → '2'; ← '2', N, block size; → name field; ← 0xFE and size (0xFF and zeros for no such file);
// per block: → 0xFE, ← block; → 0xFE; ← 0xFE.
void SendFile(CommandContext& context) {
    const std::uint8_t n = context.choices.nameFieldLength;
    const std::uint16_t blockSize = context.choices.blockSize;
    if (!context.link.Reply(AnswerStep::Head, Head('2', {{n}, Le16(blockSize)}))) return;
    const auto field = context.link.Receive("name", n);
    if (!field) return;
    const auto file = context.model.FindFile(NameFromField(*field));
    if (!file) {
        context.link.Note("refused: no such file");
        context.link.Reply(AnswerStep::Size, {kRefused, 0, 0, 0, 0});
        return;
    }
    const Bytes& content = file->content;
    if (!context.link.Reply(AnswerStep::Size,
                            Head(kAck, {Le32(static_cast<std::uint32_t>(content.size()))})))
        return;
    for (std::size_t offset = 0; offset < content.size();) {
        if (blockSize == 0) {
            context.link.Note("block size 0: no block can be sent");
            return;
        }
        if (!context.link.ReceiveGoAhead("go-ahead")) return;
        const std::size_t chunk = std::min<std::size_t>(blockSize, content.size() - offset);
        if (!context.link.Reply(AnswerStep::Block, content.data() + offset, chunk)) return;
        offset += chunk;
    }
    if (!context.link.ReceiveGoAhead("closing go-ahead")) return;
    context.link.Reply(AnswerStep::Final, {kAck});
}

// → '4' or '5'; ← letter, E; → 0xFE; ← count; per entry: → 0xFE, ← E bytes; ← 0xFE.
void SendFileList(CommandContext& context) {
    const std::uint8_t entrySize = context.choices.entrySize;
    if (!context.link.Reply(AnswerStep::Head, {context.letter, entrySize})) return;
    if (!context.link.ReceiveGoAhead("go-ahead")) return;
    const auto files = context.letter == '4' ? context.model.Files() : context.model.DeletedFiles();
    const std::size_t count = std::min<std::size_t>(files.size(), 0xFFFF);
    if (!context.link.Reply(AnswerStep::Count, Le16(static_cast<std::uint32_t>(count)))) return;
    for (std::size_t i = 0; i < count; ++i) {
        if (!context.link.ReceiveGoAhead("request")) return;
        const auto full = FileStore::Entry(files[i]);
        Bytes entry(entrySize, 0);  // an entry size other than 64 cuts or pads the entry
        std::copy_n(full.begin(), std::min<std::size_t>(entrySize, full.size()), entry.begin());
        if (!context.link.Reply(AnswerStep::Entry, entry)) return;
    }
    context.link.Reply(AnswerStep::Final, {kAck});
}

// → 'F'; ← 'F', N; → name field; ← 0xFE (0xFF for no such file); ← 64-byte entry.
void SendFileInfo(CommandContext& context) {
    const std::uint8_t n = context.choices.nameFieldLength;
    if (!context.link.Reply(AnswerStep::Head, {'F', n})) return;
    const auto field = context.link.Receive("name", n);
    if (!field) return;
    const auto file = context.model.FindFile(NameFromField(*field));
    if (!file) {
        context.link.Note("refused: no such file");
        context.link.Reply(AnswerStep::Ack, {kRefused});
        return;
    }
    if (!context.link.Reply(AnswerStep::Ack, {kAck})) return;
    const auto entry = FileStore::Entry(*file);
    context.link.Reply(AnswerStep::Entry, Bytes(entry.begin(), entry.end()));
}

// → '3' or 'Q'; ← letter, N; → name field; ← 0xFE done, 0xFF no such file.
void DeleteFile(CommandContext& context) {
    const std::uint8_t n = context.choices.nameFieldLength;
    if (!context.link.Reply(AnswerStep::Head, {context.letter, n})) return;
    const auto field = context.link.Receive("name", n);
    if (!field) return;
    const std::string name = NameFromField(*field);
    const bool done =
        context.letter == '3' ? context.model.DeleteFile(name) : context.model.PurgeFile(name);
    if (!done) context.link.Note("refused: no such file");
    context.link.Reply(AnswerStep::Final, {done ? kAck : kRefused});
}

// → '6' or 'D'; ← letter; → file number; ← 0xFE done, 0xFF not in the bin (or, for a restore,
// a normal file of that name exists and is kept).
void ActOnBin(CommandContext& context) {
    if (!context.link.Reply(AnswerStep::Echo, {context.letter})) return;
    const auto number = context.link.Receive("number", 2);
    if (!number) return;
    const auto fileNumber = static_cast<std::uint16_t>(ReadLe(*number, 0, 2));
    bool done = false;
    if (context.letter == '6') {
        const RestoreOutcome outcome = context.model.RestoreFile(fileNumber);
        done = outcome == RestoreOutcome::Restored;
        if (outcome == RestoreOutcome::NameTaken)
            context.link.Note("refused: a file of that name exists");
    } else {
        done = context.model.RemoveFromBin(fileNumber);
    }
    if (!done) context.link.Note("refused: file " + std::to_string(fileNumber));
    context.link.Reply(AnswerStep::Final, {done ? kAck : kRefused});
}

}  // namespace termlink::termsim
