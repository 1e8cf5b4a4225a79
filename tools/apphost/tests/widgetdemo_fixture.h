// Loading and running the real widgetdemo image (path from the build's TERMLINK_WIDGETDEMO_BIN).
#pragma once

#include <doctest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_host.h"
#include "elf_symbols.h"
#include "image_file.h"
#include "input_script.h"

namespace termlink::testing {

// The host's own names are the vocabulary of its tests.
using namespace termlink::apphost;

// Loads the widget demo and its symbols, runs it with an input script and searches the resulting
// trace. RunWidgetdemo parses the script, creates the host and runs it, and the trace helpers then
// work on the host's finished trace. They return indexes in ascending order, so the result of one
// search can be passed to EntriesInside. Loading problems end the test at once with the reason.
inline const std::string kBuildHint =
    " (the native tests run the image of the arm build: build the arm preset first)";

inline std::string WidgetdemoBinPath() { return WIDGETDEMO_BIN; }

// The ELF file lies next to the loaded bytes.
inline std::string WidgetdemoElfPath() {
    std::string path = WidgetdemoBinPath();
    const std::string suffix = ".bin";
    // The length is tested first because the subtraction would wrap for a path shorter than the
    // suffix. "x/demo.bin" becomes "x/demo.elf"; a path without the suffix just gets ".elf" added.
    if (path.size() >= suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        path.resize(path.size() - suffix.size());
    }
    return path + ".elf";
}

inline ImageFile LoadWidgetdemo() {
    auto image = LoadImageFile(WidgetdemoBinPath());
    REQUIRE_MESSAGE(image.HasValue(), image.ErrorMessage() << kBuildHint);
    return *image;
}

inline SymbolTable LoadWidgetdemoSymbols() {
    auto symbols = ReadElfSymbols(WidgetdemoElfPath());
    REQUIRE_MESSAGE(symbols.HasValue(), symbols.ErrorMessage() << kBuildHint);
    return *symbols;
}

inline std::uint32_t Symbol(const SymbolTable& symbols, const std::string& name) {
    auto found = symbols.find(name);
    REQUIRE_MESSAGE(found != symbols.end(), "the image has no symbol " << name);
    return found->second;
}

// Address of the service veneer of `slot` (without the Thumb bit).
inline std::uint32_t VeneerAddress(const SymbolTable& symbols, std::uint32_t slot) {
    // Veneers are 4 bytes each in two tables of code: slot 800 lies at FUNC_ONE + 3200, and slot
    // 1024 is the first of FUNC_TWO.
    return slot < 1024 ? Symbol(symbols, "FUNC_ONE") + 4 * slot
                       : Symbol(symbols, "FUNC_TWO") + 4 * (slot - 1024);
}

// Keeps the host together with the report, since the trace, windows and screen are read from it
// after the run.
struct DemoRun {
    std::unique_ptr<AppHost> host;
    RunReport report;
};

inline std::unique_ptr<AppHost> CreateWidgetdemoHost(const std::string& script,
                                                     HostOptions options = {}) {
    auto events = ParseInputScript(script);
    REQUIRE_MESSAGE(events.HasValue(), events.ErrorMessage());
    // Replaces any input the caller put in options; the other options are kept.
    options.input = *events;
    auto host = AppHost::Create(LoadWidgetdemo(), std::move(options));
    REQUIRE_MESSAGE(host.HasValue(), host.ErrorMessage());
    return std::move(*host);
}

inline DemoRun RunWidgetdemo(const std::string& script, HostOptions options = {}) {
    DemoRun run;
    run.host = CreateWidgetdemoHost(script, std::move(options));
    run.report = run.host->Run();
    return run;
}

// Indexes of the trace entries directly inside entry `index` (one level deeper, until it ends).
inline std::vector<size_t> EntriesInside(const std::vector<TraceEntry>& trace, size_t index) {
    std::vector<size_t> inside;
    // The first entry that is no deeper ends the search. With depths 1, 2, 3, 2, 1 and index 0,
    // the result is 1 and 3: the entry of depth 3 belongs to its own parent.
    for (size_t next = index + 1; next < trace.size() && trace[next].depth > trace[index].depth;
         ++next) {
        if (trace[next].depth == trace[index].depth + 1) {
            inside.push_back(next);
        }
    }
    return inside;
}

// Indexes of the callback calls that delivered `messageId` to `window`.
inline std::vector<size_t> MessageCalls(const std::vector<TraceEntry>& trace, std::uint32_t window,
                                        std::int32_t messageId) {
    std::vector<size_t> calls;
    for (size_t index = 0; index < trace.size(); ++index) {
        const TraceEntry& entry = trace[index];
        if (entry.kind == TraceEntry::Kind::Call && entry.window == window &&
            entry.messageId == messageId) {
            calls.push_back(index);
        }
    }
    return calls;
}

inline std::vector<size_t> ServiceCalls(const std::vector<TraceEntry>& trace,
                                        const std::string& name) {
    std::vector<size_t> calls;
    for (size_t index = 0; index < trace.size(); ++index) {
        // Finds the service at any depth, so a caller that cares where it was called has to
        // combine this with EntriesInside.
        if (trace[index].kind == TraceEntry::Kind::Service && trace[index].name == name) {
            calls.push_back(index);
        }
    }
    return calls;
}

}  // namespace termlink::testing
