#include <io.h>
#include <windows.h>

#include "text_encoding.h"

namespace termlink::cli {
namespace {

constexpr UINT kGbkCodePage = 936;

// A console shows its output code page; a file or pipe gets the ANSI code page.
UINT CodePageOf(std::FILE* stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        return GetConsoleOutputCP();
    }
    return GetACP();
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
    int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, defaultedOut);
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

}  // namespace

std::string GbkForDisplay(std::string_view gbk, std::FILE* stream) {
    UINT codePage = CodePageOf(stream);
    if (IsAscii(gbk) || codePage == kGbkCodePage) {
        return std::string(gbk);
    }
    // Invalid GBK bytes become U+FFFD here and '?' in code pages without it.
    return FromWide(ToWide(gbk, kGbkCodePage, 0), codePage, nullptr);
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
