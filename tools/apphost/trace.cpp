/*
 * Turns a recorded run into readable text. FormatTrace goes through the entries once, in order,
 * and lets the kind of each decide the layout of its line; nesting shows only through the
 * indentation taken from depth.
 */
#include "trace.h"

#include "machine.h"
#include "toolkit_values.h"

namespace termlink::apphost {

std::string MessageName(std::int32_t messageId) {
    switch (messageId) {
    case kMessageKey: return "WM_KEY";
    case kMessagePaint: return "WM_PAINT";
    case kMessageInitDialog: return "WM_INIT_DIALOG";
    case kMessageNotifyParent: return "WM_NOTIFY_PARENT";
    default: return "message " + std::to_string(messageId);
    }
}

std::string FormatTrace(const std::vector<TraceEntry>& trace) {
    std::string text;
    for (const TraceEntry& entry : trace) {
        // Each level adds two spaces, so depth 3 indents by 6. The depth must not be negative,
        // since the cast would turn it into an enormous length.
        text += std::string(2 * static_cast<size_t>(entry.depth), ' ');
        switch (entry.kind) {
        case TraceEntry::Kind::Service:
            text += entry.name + "(" + entry.details + ")";
            // Tests for presence, not value: a result of zero is still printed.
            if (entry.result) {
                text += " -> " + HexWord(*entry.result);
            }
            text += "  [slot " + std::to_string(entry.slot) + "]";
            break;
        case TraceEntry::Kind::Call:
            text += "=> " + entry.name + " at " + HexWord(entry.address);
            if (!entry.details.empty()) {
                text += ": " + entry.details;
            }
            // Window callbacks return nothing; r0 is only meaningful for create functions.
            if (entry.result && entry.messageId < 0) {
                text += " -> " + HexWord(*entry.result);
            }
            break;
        case TraceEntry::Kind::Note: text += "# " + entry.details; break;
        }
        text += '\n';
    }
    return text;
}

}  // namespace termlink::apphost
