// POSIX progress "window": a one-line text bar on stderr headed by the transfer's caption.
// There is no window system, so window messages cannot be delivered.
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/progress_window.h"

namespace termlink::platform {
namespace {

// The default caption of the progress window, GBK.
constexpr const char* kDefaultCaption = "\xB3\xAD\xB1\xED\xBB\xFA\xCD\xA8\xD1\xB6\xBD\xF8\xB6\xC8";
constexpr int kBarWidth = 30;

struct TextBar {
    std::string caption;  // already in the terminal's encoding
};

// Captions are GBK bytes; a UTF-8 terminal shows them only after conversion.
std::string CaptionForTerminal(const char* gbk) {
    const std::string source(gbk);
    iconv_t converter = iconv_open("UTF-8", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1)) return source;
    std::unique_ptr<void, int (*)(iconv_t)> guard(converter, iconv_close);
    std::string result(source.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(source.data());
    std::size_t inLeft = source.size();
    char* out = result.data();
    std::size_t outLeft = result.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        return source;
    }
    result.resize(result.size() - outLeft);
    return result;
}

void Draw(const TextBar& bar, std::int32_t percent) {
    const int clamped = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    const int filled = clamped * kBarWidth / 100;
    std::string line = "\r" + bar.caption + " [";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
    char tail[16];
    std::snprintf(tail, sizeof tail, "] %3d%%", clamped);
    line += tail;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::uint32_t RegisterProgressMessage(const char*) { return 0; }

bool WindowMessagesAvailable() { return false; }

void SendProgressMessage(WindowHandle, std::uint32_t, std::int32_t, std::int32_t) {}

ProgressWindowParts CreateProgressWindow(WindowHandle, const char* caption) {
    auto* bar = new (std::nothrow) TextBar{CaptionForTerminal(caption ? caption : kDefaultCaption)};
    ProgressWindowParts parts;
    if (bar == nullptr) return parts;
    parts.window = reinterpret_cast<WindowHandle>(bar);
    parts.bar = parts.window;
    parts.text = parts.window;
    Draw(*bar, 0);
    return parts;
}

void ShowProgressPercent(const ProgressWindowParts& parts, std::int32_t percent) {
    if (parts.window == 0) return;
    Draw(*reinterpret_cast<const TextBar*>(parts.window), percent);
}

void DestroyProgressWindow(WindowHandle window) {
    if (window == 0) return;
    std::unique_ptr<TextBar> bar(reinterpret_cast<TextBar*>(window));
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

}  // namespace termlink::platform
