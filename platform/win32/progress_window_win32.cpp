// Win32 progress window (dialog resource 101) and the registered progress message.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/progress_window.h"

namespace termlink::platform {
namespace {

constexpr int kProgressDialog = 101;
constexpr int kProgressBar = 1000;
constexpr int kProgressText = 1001;
// Progress bar messages (commctrl.h).
constexpr UINT kSetRange32 = 0x406;
constexpr UINT kSetPosition = 0x402;
// "当前进度: %d%%" in GBK.
constexpr const char* kPercentFormat = "\xB5\xB1\xC7\xB0\xBD\xF8\xB6\xC8: %d%%";

// The library's texts are GBK. Set through the ANSI calls they would be read in the system's
// ANSI code page and show as mojibake on every Windows whose code page is not 936, so they
// are converted here and set through the wide calls.
constexpr UINT kTextCodePage = 936;

std::wstring FromGbk(const char* text) {
    const int length = MultiByteToWideChar(kTextCodePage, 0, text, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(kTextCodePage, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));  // without the terminator
    return wide;
}

void SetGbkText(HWND window, const char* text) { SetWindowTextW(window, FromGbk(text).c_str()); }

HWND AsWindow(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle FromWindow(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// The dialog handles nothing itself.
INT_PTR CALLBACK ProgressDialogProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Centres dialog over owner; with no owner, over the desktop.
void CentreOver(HWND dialog, HWND owner) {
    RECT ownerRect{};
    RECT dialogRect{};
    if (!GetWindowRect(owner ? owner : GetDesktopWindow(), &ownerRect)) return;
    if (!GetWindowRect(dialog, &dialogRect)) return;
    // Each division truncates toward zero, as C++ integer division does.
    const long x =
        (ownerRect.left + ownerRect.right) / 2 - (dialogRect.right - dialogRect.left) / 2;
    const long y =
        (ownerRect.top + ownerRect.bottom) / 2 - (dialogRect.bottom - dialogRect.top) / 2;
    SetWindowPos(dialog, nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

// The module that holds the dialog resource: the one this code is in (the library itself, or
// a program that links the layers statically).
HINSTANCE ResourceModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ProgressDialogProcedure), &module);
    return module;
}

// The progress bar's window class ("msctls_progress32") comes from the common controls, which
// a program with such controls on its windows has initialised; a console program, or a VB6
// program without one on its forms, has not, and the dialog would not be made. So the first
// time a progress window is needed, the library initialises the progress class itself:
// comctl32.dll is loaded by its full path in the system folder (no other folder is searched),
// stays loaded for the process's life as the class it registered needs it, and is not in the
// library's import table, so programs that never show a progress window never load it.
// Initialising a class that is already registered changes nothing. Done once per process.
bool RegisterProgressBarClass() {
    char path[MAX_PATH];
    constexpr char kFile[] = "\\comctl32.dll";
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length + sizeof kFile > MAX_PATH) return false;
    std::memcpy(path + length, kFile, sizeof kFile);
    HMODULE controls = LoadLibraryA(path);
    if (controls == nullptr) return false;
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // Through void *, as entries of loaded libraries are taken elsewhere: FARPROC names no
    // argument list.
    void* const entry = reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx"));
    const auto init = reinterpret_cast<InitFunction>(entry);
    if (init == nullptr) return false;
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    return init(&classes) != FALSE;
}

void MakeProgressBarClassAvailable() {
    // A function-local static: initialised once, by the first thread that gets here.
    static const bool registered = RegisterProgressBarClass();
    (void)registered;
}

}  // namespace

std::uint32_t RegisterProgressMessage(const char* name) { return RegisterWindowMessageA(name); }

bool WindowMessagesAvailable() { return true; }

void SendProgressMessage(WindowHandle window, std::uint32_t message, std::int32_t percent,
                         std::int32_t selector) {
    SendMessageA(AsWindow(window), message, static_cast<WPARAM>(percent),
                 static_cast<LPARAM>(selector));
}

ProgressWindowParts CreateProgressWindow(WindowHandle owner, const char* caption) {
    ProgressWindowParts parts;
    MakeProgressBarClassAvailable();
    // A Unicode dialog: its resource texts stay UTF-16 whatever the ANSI code page.
    HWND dialog = CreateDialogParamW(ResourceModule(), MAKEINTRESOURCEW(kProgressDialog),
                                     AsWindow(owner), ProgressDialogProcedure, 0);
    if (dialog == nullptr) return parts;
    CentreOver(dialog, AsWindow(owner));
    parts.window = FromWindow(dialog);
    parts.bar = FromWindow(GetDlgItem(dialog, kProgressBar));
    parts.text = FromWindow(GetDlgItem(dialog, kProgressText));
    SendMessageW(AsWindow(parts.bar), kSetRange32, 1, 100);
    if (caption != nullptr) SetGbkText(dialog, caption);
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    return parts;
}

void ShowProgressPercent(const ProgressWindowParts& parts, std::int32_t percent) {
    if (parts.window == 0) return;
    SendMessageW(AsWindow(parts.bar), kSetPosition, static_cast<WPARAM>(percent), 0);
    char text[32];
    std::snprintf(text, sizeof text, kPercentFormat, static_cast<int>(percent));
    SetGbkText(AsWindow(parts.text), text);
}

void DestroyProgressWindow(WindowHandle window) {
    if (window != 0) DestroyWindow(AsWindow(window));
}

}  // namespace termlink::platform
