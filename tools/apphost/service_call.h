// One service call in progress: its arguments and what handlers need to read and report them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app_host.h"
#include "service_registry.h"
#include "window_model.h"

namespace termlink::apphost {

// Longest text and longest text list the host reads from the image; longer ones stop the run.
constexpr size_t kMaximumTextBytes = 4096;
constexpr size_t kMaximumListEntries = 256;

class ServiceCall {
public:
    ServiceCall(AppHost& host, const ServiceDescriptor& service,
                std::vector<std::uint32_t> arguments, size_t traceIndex);

    AppHost& Host() { return host_; }
    const ServiceDescriptor& Service() const { return service_; }
    std::uint32_t Argument(size_t index) const {
        return index < arguments_.size() ? arguments_[index] : 0;
    }
    std::int32_t SignedArgument(size_t index) const {
        return static_cast<std::int32_t>(Argument(index));
    }

    // The zero-terminated GBK text at the pointer in argument `index` (empty for a null pointer).
    // False when it cannot be read: the run has then been stopped.
    bool ReadText(size_t index, std::string& text);
    bool ReadTextAt(std::uint32_t address, std::string& text);
    // Texts of a null-terminated pointer array, at most `limit` of them.
    bool ReadTextList(size_t index, std::vector<std::string>& texts,
                      size_t limit = kMaximumListEntries);

    // The window in argument `index` if it is one of `kinds`; otherwise null, noted in the trace.
    Widget* WidgetArgument(size_t index, std::initializer_list<WidgetKind> kinds);

    // Adds a remark to this call's trace entry.
    void Note(const std::string& remark);

private:
    AppHost& host_;
    const ServiceDescriptor& service_;
    std::vector<std::uint32_t> arguments_;
    size_t traceIndex_;
};

// The arguments formatted for the trace (texts read and decoded where the pointers allow).
std::string FormatArguments(Machine& machine, const ServiceDescriptor& service,
                            const std::vector<std::uint32_t>& arguments);

}  // namespace termlink::apphost
