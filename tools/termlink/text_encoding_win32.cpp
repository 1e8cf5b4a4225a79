#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "text_encoding.h"

namespace termlink::cli {
namespace {

constexpr UINT kGbkCodePage = 936;

// The console behind stream, or nothing when it goes to a file or a pipe.
HANDLE ConsoleOf(std::FILE* stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        return handle;
    }
    return nullptr;
}

std::wstring ToWide(std::string_view text, UINT codePage, DWORD flags) {
    if (text.empty()) {
        return {};
    }
    int size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
    return wide;
}

// usedDefault: set when a character had no form in the code page (only for code pages that
// report it; UTF-8 never lacks a form).
std::string FromWide(const std::wstring& wide, UINT codePage, bool* usedDefault) {
    if (wide.empty()) {
        return {};
    }
    int size = static_cast<int>(wide.size());
    BOOL defaulted = FALSE;
    BOOL* defaultedOut = (codePage == CP_UTF8 || codePage == CP_UTF7) ? nullptr : &defaulted;
    int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, defaultedOut);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, defaultedOut);
    if (usedDefault != nullptr) {
        *usedDefault = defaulted != FALSE;
    }
    return text;
}

// "UTF-8", "GBK", "CP936", "936": the code page of an encoding name; 0 when unknown.
UINT CodePageNamed(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (name == "UTF-8" || name == "UTF8") return CP_UTF8;
    if (name == "GBK" || name == "GB2312" || name == "CP936") return kGbkCodePage;
    if (name.rfind("CP", 0) == 0) name.erase(0, 2);
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
        name.size() > 5)
        return 0;
    UINT codePage = static_cast<UINT>(std::stoul(name));
    return IsValidCodePage(codePage) ? codePage : 0;
}

}  // namespace

std::optional<std::string> ConvertEncoding(std::string_view text, const std::string& from,
                                           const std::string& to, std::string& reason) {
    UINT fromPage = CodePageNamed(from);
    UINT toPage = CodePageNamed(to);
    if (fromPage == 0 || toPage == 0) {
        reason = "cannot convert from " + from + " to " + to + " (an unknown encoding?)";
        return std::nullopt;
    }
    if (text.empty()) {
        return std::string();
    }
    std::wstring wide = ToWide(text, fromPage, MB_ERR_INVALID_CHARS);
    bool usedDefault = false;
    std::string converted = wide.empty() ? std::string() : FromWide(wide, toPage, &usedDefault);
    if (wide.empty() || converted.empty() || usedDefault) {
        reason = "the text holds bytes that are not " + from + " or characters that " + to +
                 " cannot hold";
        return std::nullopt;
    }
    return converted;
}

std::string GbkForDisplay(std::string_view gbk, std::FILE*) {
    if (IsAscii(gbk)) {
        return std::string(gbk);
    }
    // Invalid GBK bytes become U+FFFD.
    return FromWide(ToWide(gbk, kGbkCodePage, 0), CP_UTF8, nullptr);
}

std::string CommandLineForDisplay(std::string_view text) {
    // The command line arrives in the ANSI code page.
    if (IsAscii(text)) {
        return std::string(text);
    }
    return FromWide(ToWide(text, CP_ACP, 0), CP_UTF8, nullptr);
}

void WriteText(std::FILE* stream, std::string_view text) {
    HANDLE console = ConsoleOf(stream);
    if (console == nullptr) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    // What the C runtime holds for the stream goes first, then the text as UTF-16, which a
    // console shows whatever its code page.
    std::fflush(stream);
    std::wstring wide = ToWide(text, CP_UTF8, 0);
    const wchar_t* next = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
        if (!WriteConsoleW(console, next, chunk, &written, nullptr) || written == 0) {
            return;
        }
        next += written;
        left -= written;
    }
}

std::optional<std::string> GbkFromCommandLine(std::string_view text) {
    // The command line arrives in the ANSI code page.
    if (IsAscii(text) || GetACP() == kGbkCodePage) {
        return std::string(text);
    }
    std::wstring wide = ToWide(text, CP_ACP, MB_ERR_INVALID_CHARS);
    if (wide.empty()) {
        return std::nullopt;
    }
    bool usedDefault = false;
    std::string gbk = FromWide(wide, kGbkCodePage, &usedDefault);
    if (usedDefault || gbk.empty()) {
        return std::nullopt;
    }
    return gbk;
}

}  // namespace termlink::cli
