// The record of a run: every service the image called and every call the host made into the
// image (window callbacks, create functions), in order and nested as they happened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace termlink::apphost {

struct TraceEntry {
    enum class Kind {
        Service,  // the image called OS service `slot`
        Call,     // the host called image code at `address`
        Note,     // something the host did or refused on its own, e.g. an input event
    };
    Kind kind = Kind::Note;
    int depth = 0;  // nesting: entries inside a call or service have a larger depth

    std::uint32_t slot = 0;                // Service
    std::string name;                      // Service: its name; Call: what is called
    std::vector<std::uint32_t> arguments;  // Service: raw argument words
    std::string details;                   // arguments as text, texts decoded to UTF-8, notes
    std::optional<std::uint32_t> result;   // Service with a result, Call that returned

    std::uint32_t address = 0;    // Call: image address entered
    std::uint32_t window = 0;     // Call of a callback: the window the message is for
    std::int32_t messageId = -1;  // Call of a callback: the message, -1 for other calls
};

// Name of a window message the host sends, or its number.
std::string MessageName(std::int32_t messageId);

// One line per entry, indented by depth.
std::string FormatTrace(const std::vector<TraceEntry>& trace);

}  // namespace termlink::apphost
