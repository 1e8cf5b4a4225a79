/*
 * Fetches service arguments from the emulated machine's memory, once for the trace and once for
 * the handlers. Both sides read texts through ReadImageText but differ on bad pointers. The
 * formatters put "unreadable" into the trace text and carry on, while ServiceCall's text readers
 * call Fail on the host and return false, after which a handler should give up. A wrong widget
 * handle is milder: it leaves a note in the call's trace entry and the run continues.
 */
#include "service_call.h"

#include <cstdio>

#include "fonts.h"
#include "gbk_text.h"
#include "toolkit_values.h"

namespace termlink::apphost {
namespace {

// The text at `address`, or nothing when it is unreadable or longer than the host accepts.
std::optional<std::string> ReadImageText(const Machine& machine, std::uint32_t address) {
    std::string text;
    // Reading one byte at a time never touches memory beyond the terminator, which may be the last
    // readable byte. The bound is inclusive, so a text of exactly 4096 bytes still passes, with
    // its zero found at index 4096.
    for (size_t length = 0; length <= kMaximumTextBytes; ++length) {
        char byte = 0;
        if (!machine.ReadMemory(address + static_cast<std::uint32_t>(length), &byte, 1)) {
            return std::nullopt;
        }
        if (byte == '\0') {
            return text;
        }
        text += byte;
    }
    return std::nullopt;
}

std::string Quoted(const std::string& gbk) { return "\"" + GbkToUtf8(gbk) + "\""; }

std::string FormatText(const Machine& machine, std::uint32_t address) {
    if (address == 0) {
        return "null";
    }
    auto text = ReadImageText(machine, address);
    return text ? Quoted(*text) : HexWord(address) + " (unreadable)";
}

// Pointers are read until a null one, so an array of "A", "B", null becomes {"A", "B"}. A bad text
// pointer spoils only its own entry, whereas an unreadable array slot ends the list. After 256
// entries without a null the rest is shown as "...".
std::string FormatTextList(const Machine& machine, std::uint32_t address) {
    if (address == 0) {
        return "null";
    }
    std::string formatted = "{";
    for (size_t index = 0; index < kMaximumListEntries; ++index) {
        auto pointer = machine.ReadWord(address + static_cast<std::uint32_t>(4 * index));
        if (!pointer) {
            return formatted + "unreadable}";
        }
        if (*pointer == 0) {
            return formatted + "}";
        }
        formatted += (index ? ", " : "") + FormatText(machine, *pointer);
    }
    return formatted + ", ...}";
}

// Only the first two words of the record are looked at: the message id at offset 0 and the window
// handle at offset 4.
std::string FormatMessage(const Machine& machine, std::uint32_t address) {
    auto messageId = machine.ReadWord(address);
    auto window = machine.ReadWord(address + 4);
    if (!messageId || !window) {
        return HexWord(address) + " (unreadable)";
    }
    return "{" + MessageName(static_cast<std::int32_t>(*messageId)) + ", hWin " +
           std::to_string(*window) + "}";
}

}  // namespace

// host and service are kept as references and must outlive the call. The trace entry is held by
// index and looked up on each Note, so it stays right even if the trace grows in between.
ServiceCall::ServiceCall(AppHost& host, const ServiceDescriptor& service,
                         std::vector<std::uint32_t> arguments, size_t traceIndex)
    : host_(host), service_(service), arguments_(std::move(arguments)), traceIndex_(traceIndex) {}

bool ServiceCall::ReadText(size_t index, std::string& text) {
    return ReadTextAt(Argument(index), text);
}

// A null pointer succeeds with an empty text, so a caller that must tell null from "" has to look
// at the argument itself.
bool ServiceCall::ReadTextAt(std::uint32_t address, std::string& text) {
    text.clear();
    if (address == 0) {
        return true;
    }
    auto read = ReadImageText(host_.GetMachine(), address);
    if (!read) {
        host_.Fail(service_.name + ": the text at " + HexWord(address) +
                   " is unreadable or not terminated within " + std::to_string(kMaximumTextBytes) +
                   " bytes");
        return false;
    }
    text = std::move(*read);
    return true;
}

// On failure texts may already hold the entries read before the bad one.
bool ServiceCall::ReadTextList(size_t index, std::vector<std::string>& texts, size_t limit) {
    texts.clear();
    const std::uint32_t address = Argument(index);
    if (address == 0) {
        return true;
    }
    for (size_t entry = 0; entry < limit; ++entry) {
        auto pointer = host_.GetMachine().ReadWord(address + static_cast<std::uint32_t>(4 * entry));
        if (!pointer) {
            host_.Fail(service_.name + ": the text list at " + HexWord(address) + " is unreadable");
            return false;
        }
        if (*pointer == 0) {
            return true;
        }
        std::string text;
        // ReadTextAt has already stopped the run with its own message, so a second Fail is not
        // needed.
        if (!ReadTextAt(*pointer, text)) {
            return false;
        }
        texts.push_back(std::move(text));
    }
    // Running out of entries means two things. With a smaller limit the caller asked for just that
    // many, so limit 3 on an array of five pointers gives three texts and true. With the default
    // of 256 it means no terminator was found, which stops the run.
    if (limit == kMaximumListEntries) {
        host_.Fail(service_.name + ": the text list at " + HexWord(address) +
                   " has no end within " + std::to_string(kMaximumListEntries) + " entries");
        return false;
    }
    return true;
}

// An unknown handle and a window of the wrong kind are treated alike. Handlers must cope with the
// null result, since the run is not stopped. Several kinds are joined with " or " in the note.
Widget* ServiceCall::WidgetArgument(size_t index, std::initializer_list<WidgetKind> kinds) {
    Widget* widget = host_.Windows().Find(Argument(index));
    if (widget != nullptr) {
        for (WidgetKind kind : kinds) {
            if (widget->kind == kind) {
                return widget;
            }
        }
    }
    std::string expected;
    for (WidgetKind kind : kinds) {
        expected += (expected.empty() ? "" : " or ") + std::string(WidgetKindName(kind));
    }
    Note("ignored: handle " + std::to_string(Argument(index)) + " is not a " + expected);
    return nullptr;
}

void ServiceCall::Note(const std::string& remark) {
    TraceEntry& entry = host_.TraceAt(traceIndex_);
    entry.details += (entry.details.empty() ? "" : "; ") + remark;
}

// Stops at the shorter of the two lists. The switch has no default, so a new ArgumentKind needs
// its own case or its value is left out of the trace.
std::string FormatArguments(Machine& machine, const ServiceDescriptor& service,
                            const std::vector<std::uint32_t>& arguments) {
    std::string text;
    for (size_t index = 0; index < service.arguments.size() && index < arguments.size(); ++index) {
        const std::uint32_t value = arguments[index];
        if (index > 0) {
            text += ", ";
        }
        switch (service.arguments[index]) {
        case ArgumentKind::Integer: text += std::to_string(static_cast<std::int32_t>(value)); break;
        case ArgumentKind::Hex:
        case ArgumentKind::Address:
        case ArgumentKind::Color: text += HexWord(value); break;
        case ArgumentKind::Handle: text += "hWin " + std::to_string(value); break;
        case ArgumentKind::Text: text += FormatText(machine, value); break;
        case ArgumentKind::TextList: text += FormatTextList(machine, value); break;
        case ArgumentKind::Font: {
            // A value that FontSize does not recognise is shown as a plain address.
            auto size = FontSize(value);
            text += size ? "font " + std::to_string(*size) : HexWord(value);
            break;
        }
        case ArgumentKind::Message: text += FormatMessage(machine, value); break;
        }
    }
    return text;
}

}  // namespace termlink::apphost
