/*
 * Draws one progress line on an interactive terminal and moves it with the library's percent
 * reports. ProgressRouting points this thread's slot at a bar and registers a callback; a report
 * then passes through OnProgress to Show, which renders a line for the current width and draws it
 * over the last one. Show also notes the drawn width, so that an interruption can blank the line.
 * The slot holds a bare pointer, so the bar must outlive its routing.
 */
#include "progress_bar.h"

#include <termlink.h>

#include <algorithm>
#include <vector>

#include "host.h"
#include "interruption.h"
#include "terminal_names.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

constexpr std::size_t kMostBarCells = 30;
constexpr std::size_t kFewestBarCells = 10;

// The library's callback carries no context pointer: the bar of the running transfer is
// reached through this thread's slot, set only while a ProgressRouting lives.
thread_local ProgressBar* activeBar = nullptr;

void TL_API OnProgress(std::int32_t percent) {
    if (activeBar != nullptr) {
        activeBar->Show(percent);
    }
}

void TL_API OnProgressWithSelector(std::int32_t percent, std::int32_t) { OnProgress(percent); }

std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Rounds to whole seconds and shows hours only from 3600 on: 9.4 gives 0:09 and 3725 gives
// 1:02:05.
std::string Duration(double seconds) {
    auto whole = static_cast<unsigned long long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
    }
    return text;
}

// The label cut to columns, its end marked with "...".
std::string CutToColumns(const std::string& text, std::size_t columns) {
    if (DisplayColumns(text) <= columns) {
        return text;
    }
    std::string cut;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        unsigned char byte = static_cast<unsigned char>(text[at]);
        // The lead byte tells the length of a UTF-8 character, so the cut falls between
        // characters, not inside one.
        if (byte >= 0xC0) {
            length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        }
        std::string next = cut + text.substr(at, length);
        // Three columns are held back for the dots: "get meters.dbf" cut to 10 columns becomes
        // "get met...".
        if (DisplayColumns(next) + 3 > columns) {
            break;
        }
        cut = next;
        at += length;
    }
    return columns >= 3 ? cut + "..." : std::string();
}

}  // namespace

std::size_t DisplayColumns(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            ++columns;
            ++at;
        } else if (byte >= 0xE0) {
            // Three- and four-byte UTF-8 characters of a label are Chinese: two columns.
            columns += 2;
            at += byte >= 0xF0 ? 4 : 3;
        } else {
            ++columns;
            at += 2;
        }
    }
    return columns;
}

std::string ByteCount(std::uint64_t bytes) {
    // Small sizes stay exact: 10239 is shown in bytes, 10240 as "10.0 KiB".
    if (bytes < 1024 * 10) {
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }
    double value = static_cast<double>(bytes) / 1024;
    if (value < 1024) {
        return Format("%.1f KiB", value);
    }
    return Format("%.1f MiB", value / 1024);
}

std::string TransferSummary(std::uint64_t bytes, double seconds) {
    std::string text = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") + " in " +
                       Format("%.1f s", seconds);
    // Shorter times print as "0.0 s" and get no rate, which also keeps a zero out of the division.
    if (seconds >= 0.05) {
        text += ", " + ByteCount(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)) +
                "/s";
    }
    return text;
}

std::string RenderProgressLine(const ProgressState& state, std::size_t columns) {
    int percent = std::clamp(state.percent, 0, 100);
    std::size_t room = columns > 1 ? columns - 1 : 0;
    std::string share = Format("%3.0f%%", percent);
    // Parts after the bar, in the order they are dropped when room is short: sizes last.
    std::vector<std::string> parts;
    if (state.total) {
        auto done = static_cast<std::uint64_t>(static_cast<double>(*state.total) * percent / 100);
        parts.push_back(ByteCount(done) + " / " + ByteCount(*state.total));
        // The time left divides by the rate, so both wait for a full second and some bytes done.
        // At 45% of 204800 bytes, 92160 are done; after 8 seconds that is 11520 bytes a second,
        // and the other 112640 take 9.8 seconds, shown as "0:10 left".
        if (state.elapsedSeconds >= 1 && done > 0) {
            double rate = static_cast<double>(done) / state.elapsedSeconds;
            parts.push_back(ByteCount(static_cast<std::uint64_t>(rate)) + "/s");
            if (percent < 100) {
                parts.push_back(Duration(static_cast<double>(*state.total - done) / rate) +
                                " left");
            }
        }
    }
    auto tail = [&parts](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += "  " + parts[i];
        }
        return text;
    };
    std::size_t labelColumns = DisplayColumns(state.label);
    // The share and the parts are ASCII, so their size is their width; only the label has to be
    // measured with DisplayColumns.
    auto fixedColumns = [&](std::size_t kept) {
        return labelColumns + 1 + share.size() + tail(kept).size();
    };
    // The 3 stands for the space and the two brackets around the bar. With 64 fixed columns in a
    // room of 79 the bar gets 12 cells, and 45% fills 5 of them.
    if (std::size_t fixed = fixedColumns(parts.size()); fixed + 3 + kFewestBarCells <= room) {
        std::size_t cells = std::min(kMostBarCells, room - fixed - 3);
        auto filled = static_cast<std::size_t>(percent) * cells / 100;
        return state.label + " " + share + " [" + std::string(filled, '#') +
               std::string(cells - filled, '-') + "]" + tail(parts.size());
    }
    // The test looks at kept before it is decremented, so the body sees parts.size() down to 0 and
    // no wrapped value.
    for (std::size_t kept = parts.size() + 1; kept-- > 0;) {
        if (fixedColumns(kept) <= room) {
            return state.label + " " + share + tail(kept);
        }
    }
    // Even the share alone does not fit after the whole label: cut the label.
    if (room < share.size() + 1) {
        return share.substr(0, room);
    }
    return CutToColumns(state.label, room - share.size() - 1) + " " + share;
}

ProgressBar::ProgressBar(std::string label, std::FILE* stream, bool quiet,
                         std::optional<std::uint64_t> total)
    : label_(EscapeControlBytes(label)),
      stream_(stream),
      enabled_(!quiet && IsTerminal(stream)),
      total_(total) {}

ProgressBar::~ProgressBar() {
    if (drawnWidth_ > 0) {
        // The line is erased before its width is withdrawn, so an interruption in between still
        // blanks it.
        WriteText(stream_, "\r" + std::string(drawnWidth_, ' ') + "\r");
        std::fflush(stream_);
        NoteProgressLine(stream_, 0);
    }
}

double ProgressBar::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressBar::Show(int percent) {
    if (!enabled_) {
        return;
    }
    ProgressState state{label_, percent, total_, Elapsed()};
    std::string line = RenderProgressLine(state, TerminalColumns(stream_));
    std::size_t width = DisplayColumns(line);
    // Blanks cover the rest of a longer line drawn before, within the terminal's width.
    std::size_t reach = std::min(drawnWidth_, TerminalColumns(stream_) - 1);
    std::string padding(reach > width ? reach - width : 0, ' ');
    // Keeps the widest line drawn so far and does not shrink, so the destructor covers whatever an
    // earlier, longer line left behind.
    drawnWidth_ = std::max(drawnWidth_, width);
    // Noted before the line is written, so an interruption during the write already knows the
    // width to blank.
    NoteProgressLine(stream_, drawnWidth_);
    WriteText(stream_, "\r" + line + padding);
    std::fflush(stream_);
}

ProgressRouting::ProgressRouting(ProgressBar& bar, std::int32_t port, std::int32_t deviceSelector) {
    if (!bar.Enabled()) {
        tlSetProgress(TL_PROGRESS_NONE, nullptr);
        return;
    }
    activeBar = &bar;
    if (port == TL_USB_PORT && deviceSelector != 0) {
        // The cast to void* hides the signature from the compiler; the typed variable checks it
        // first.
        TlProgressCallbackMul callback = &OnProgressWithSelector;
        tlSetProgress(TL_PROGRESS_CALLBACK, reinterpret_cast<void*>(callback));
    } else {
        TlProgressCallback callback = &OnProgress;
        tlSetProgress(TL_PROGRESS_CALLBACK, reinterpret_cast<void*>(callback));
    }
}

ProgressRouting::~ProgressRouting() {
    // Reporting is switched off before the slot is cleared.
    tlSetProgress(TL_PROGRESS_NONE, nullptr);
    activeBar = nullptr;
}

}  // namespace termlink::cli
