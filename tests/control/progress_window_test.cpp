// The Win32 progress targets through the loaded termlink.dll: the progress window (dialog
// 101 of the library's module) and the registered window message.
#include <doctest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_test_support.h"
#include "loaded_library.h"

// Built twice: with a host program that initialises the common controls itself (1), and with
// one that does not (0).
#if !defined(TERMLINK_HOST_INITIALISES_CONTROLS)
#define TERMLINK_HOST_INITIALISES_CONTROLS 1
#endif

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr std::uint8_t kDownload = '9';
constexpr int kBarId = 1000;
constexpr int kTextId = 1001;

// GBK texts of the library.
const std::string kDefaultCaption = "\xB3\xAD\xB1\xED\xBB\xFA\xCD\xA8\xD1\xB6\xBD\xF8\xB6\xC8";
const std::string kWaitText = "\xC7\xEB\xC9\xD4\xBA\xF2...";
const std::string kDownloadCaption =
    "\xD5\xFD\xD4\xDA\xCF\xC2\xD7\xB0\xC4\xDA\xB4\xE6, \xC7\xEB\xC9\xD4\xBA\xF2...";
// The same texts as the window must hold them in UTF-16, whatever the ANSI code page.
const std::wstring kDownloadCaptionWide =  // 正在下装内存, 请稍候...
    L"\u6B63\u5728\u4E0B\u88C5\u5185\u5B58, \u8BF7\u7A0D\u5019...";
const std::wstring kWaitTextWide = L"\u8BF7\u7A0D\u5019...";          // 请稍候...
const std::wstring kHalfTextWide = L"\u5F53\u524D\u8FDB\u5EA6: 50%";  // 当前进度: 50%
std::string PercentText(int percent) {
    char text[32];
    std::snprintf(text, sizeof text, "\xB5\xB1\xC7\xB0\xBD\xF8\xB6\xC8: %d%%", percent);
    return text;
}

using SetProgressFunction = std::int32_t(TL_API*)(std::int32_t, void*);
using DownloadMemoryFunction = ResultCode(TL_API*)(std::int32_t, std::int32_t, std::uint32_t,
                                                   std::int32_t, const void*);

// What the progress window showed at one moment of the transfer.
struct Snapshot {
    HWND dialog = nullptr;
    std::string caption;
    std::string text;  // control 1001
    std::wstring captionWide;
    std::wstring textWide;
    int barPosition = -1;
    int barLow = -1;
    int barHigh = -1;
    RECT rect{};
    bool visible = false;
    HWND owner = nullptr;
    char barClass[64] = {};
};

std::vector<Snapshot>& Snapshots() {
    static std::vector<Snapshot> snapshots;
    return snapshots;
}

std::string WindowText(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::wstring WideWindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// Every text change of a progress window on this thread (its caption, or control 1001) is
// recorded with the window's state at that moment. The window belongs to the transferring
// thread, which is this one: the hook runs inside the library's own calls.
LRESULT CALLBACK WatchProgressWindow(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_SETTEXT) {
        HWND dialog =
            GetDlgCtrlID(message->hwnd) == kTextId ? GetParent(message->hwnd) : message->hwnd;
        HWND bar = GetDlgItem(dialog, kBarId);
        if (bar != nullptr && GetDlgItem(dialog, kTextId) != nullptr) {
            Snapshot snapshot;
            snapshot.dialog = dialog;
            snapshot.caption = WindowText(dialog);
            snapshot.text = WindowText(GetDlgItem(dialog, kTextId));
            snapshot.captionWide = WideWindowText(dialog);
            snapshot.textWide = WideWindowText(GetDlgItem(dialog, kTextId));
            snapshot.barPosition = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
            snapshot.barLow = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, TRUE, 0));
            snapshot.barHigh = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
            GetWindowRect(dialog, &snapshot.rect);
            snapshot.visible = IsWindowVisible(dialog) != FALSE;
            snapshot.owner = GetWindow(dialog, GW_OWNER);
            GetClassNameA(bar, snapshot.barClass, sizeof snapshot.barClass);
            Snapshots().push_back(snapshot);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class ProgressWindowWatch {
public:
    ProgressWindowWatch()
        : hook_(SetWindowsHookExA(WH_CALLWNDPROCRET, WatchProgressWindow, nullptr,
                                  GetCurrentThreadId())) {
        Snapshots().clear();
    }
    ~ProgressWindowWatch() {
        if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    }
    bool Ready() const { return hook_ != nullptr; }
    ProgressWindowWatch(const ProgressWindowWatch&) = delete;
    ProgressWindowWatch& operator=(const ProgressWindowWatch&) = delete;

private:
    HHOOK hook_;
};

// A top-level window of this thread, destroyed when the object goes.
class TestWindow {
public:
    TestWindow(const char* className, int x, int y, int width, int height)
        : window_(CreateWindowExA(0, className, "owner", WS_POPUP | WS_VISIBLE, x, y, width, height,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
    ~TestWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND Get() const { return window_; }

private:
    HWND window_;
};

// A terminal taking a memory download of `length` bytes in blocks of blockSize.
Script TakingMemory(std::uint32_t length, std::uint16_t blockSize) {
    std::vector<Step> steps = Handshake().Steps();
    for (Step step : {Expect({kDownload}), Send(Join({{kDownload}, U16(blockSize)})),
                      Expect(Join({{0}, U32(0), U32(length)})), Send({kAck})}) {
        steps.push_back(step);
    }
    for (std::uint32_t at = 0; at < length; at += blockSize) {
        steps.push_back(ExpectAny(std::min<std::uint32_t>(blockSize, length - at)));
        steps.push_back(Send({kAck}));
    }
    return Script(steps);
}

// The exports the tests call, from the library as a program loads it.
struct Fixture {
    LoadedLibrary library{TERMLINK_LIBRARY_FILE};
    SetProgressFunction setProgress = library.Find<SetProgressFunction>("tlSetProgress");
    DownloadMemoryFunction downloadMemory =
        library.Find<DownloadMemoryFunction>("tlDownloadMemory");
    Fixture() {
        REQUIRE(library.Loaded());
        REQUIRE(reinterpret_cast<void*>(setProgress) != nullptr);
        REQUIRE(reinterpret_cast<void*>(downloadMemory) != nullptr);
#if TERMLINK_HOST_INITIALISES_CONTROLS
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
        // The host application makes the bar's class available, as programs with windows do.
        REQUIRE(InitCommonControlsEx(&controls));
#endif
    }
    ~Fixture() { setProgress(TL_PROGRESS_NONE, nullptr); }

    // A memory download of `length` bytes in blocks of blockSize to the terminal on COM2.
    ResultCode Transfer(std::uint32_t length, std::uint16_t blockSize) {
        ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        peer.Run(TakingMemory(length, blockSize));
        const std::vector<std::uint8_t> data(length, 0x5A);
        const ResultCode result =
            downloadMemory(kTerminalPort, 0, 0, static_cast<std::int32_t>(length), data.data());
        const PeerReport report = peer.Finish();
        CHECK_MESSAGE(report.ok, report.mismatch);
        return result;
    }
};

// The top-left corner the window must have: centred over the owner, divisions cut to zero.
POINT CentredOver(const RECT& owner, const RECT& window) {
    return POINT{(owner.left + owner.right) / 2 - (window.right - window.left) / 2,
                 (owner.top + owner.bottom) / 2 - (window.bottom - window.top) / 2};
}

const Snapshot* Showing(const std::string& text) {
    for (const Snapshot& snapshot : Snapshots()) {
        if (snapshot.text == text) return &snapshot;
    }
    return nullptr;
}

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct ReceivedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<ReceivedMessage>& Received() {
    static std::vector<ReceivedMessage> received;
    return received;
}

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 0xC000) Received().push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* RecordingClass() {
    static const ATOM atom = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "termlink progress receiver";
        return RegisterClassA(&windowClass);
    }();
    return atom != 0 ? "termlink progress receiver" : nullptr;
}

}  // namespace

TEST_CASE("the progress window: centred over its owner, the transfer's caption, each percentage") {
#if !TERMLINK_HOST_INITIALISES_CONTROLS
    // A program that never initialises the common controls (a console program, a VB6 program
    // without such a control on its forms): the library makes the bar's class available
    // itself, loading them when the first window is shown. (This test runs first.)
    REQUIRE(GetModuleHandleA("comctl32.dll") == nullptr);
#endif
    Fixture fixture;
    TestWindow owner("STATIC", 100, 80, 640, 480);
    REQUIRE(owner.Get() != nullptr);
    RECT ownerRect{};
    REQUIRE(GetWindowRect(owner.Get(), &ownerRect));
    CHECK(fixture.setProgress(TL_PROGRESS_WINDOW, owner.Get()) == 0);

    ProgressWindowWatch watch;
    REQUIRE(watch.Ready());
    CHECK(fixture.Transfer(8, 4) == Ok);

    // The caption is replaced first, while control 1001 still shows its initial text.
    REQUIRE(!Snapshots().empty());
    const Snapshot& first = Snapshots().front();
    CHECK(first.caption == kDownloadCaption);
    CHECK(first.text == kWaitText);
    CHECK(std::string(first.barClass) == "msctls_progress32");
#if !TERMLINK_HOST_INITIALISES_CONTROLS
    CHECK(GetModuleHandleA("comctl32.dll") != nullptr);
#endif
    CHECK(first.barLow == 1);
    CHECK(first.barHigh == 100);

    const Snapshot* half = Showing(PercentText(50));
    REQUIRE(half != nullptr);
    CHECK(half->barPosition == 50);
    CHECK(half->caption == kDownloadCaption);
    CHECK(half->visible);
    CHECK(half->owner == owner.Get());
    const POINT corner = CentredOver(ownerRect, half->rect);
    CHECK(half->rect.left == corner.x);
    CHECK(half->rect.top == corner.y);
    // 276 x 55 dialog units make a window wider than tall.
    CHECK(half->rect.right - half->rect.left > 2 * (half->rect.bottom - half->rect.top));

    const Snapshot* whole = Showing(PercentText(100));
    REQUIRE(whole != nullptr);
    CHECK(whole->barPosition == 100);
    // The transfer destroys its window in its clean-up.
    CHECK_FALSE(IsWindow(half->dialog));
}

// Run also under an English locale (ANSI code page 1252), where GBK set through the ANSI
// calls would show as mojibake.
TEST_CASE("the progress window's texts read right under any ANSI code page") {
    Fixture fixture;
    CHECK(fixture.setProgress(TL_PROGRESS_WINDOW, nullptr) == 0);
    ProgressWindowWatch watch;
    REQUIRE(watch.Ready());
    CHECK(fixture.Transfer(8, 4) == Ok);
    REQUIRE(!Snapshots().empty());
    CHECK(Snapshots().front().captionWide == kDownloadCaptionWide);
    CHECK(Snapshots().front().textWide == kWaitTextWide);
    bool half = false;
    for (const Snapshot& snapshot : Snapshots()) {
        if (snapshot.textWide != kHalfTextWide) continue;
        half = true;
        CHECK(snapshot.captionWide == kDownloadCaptionWide);
        CHECK(snapshot.barPosition == 50);
    }
    CHECK(half);
}

TEST_CASE(
    "each transfer makes its own progress window; without an owner it is centred on the desktop") {
    Fixture fixture;
    CHECK(fixture.setProgress(TL_PROGRESS_WINDOW, nullptr) == 0);
    ProgressWindowWatch watch;
    REQUIRE(watch.Ready());
    CHECK(fixture.Transfer(4, 4) == Ok);
    CHECK(fixture.Transfer(4, 4) == Ok);
    const Snapshot* first = Showing(PercentText(100));
    REQUIRE(first != nullptr);
    CHECK(first->owner == nullptr);
    RECT desktop{};
    REQUIRE(GetWindowRect(GetDesktopWindow(), &desktop));
    const POINT corner = CentredOver(desktop, first->rect);
    CHECK(first->rect.left == corner.x);
    CHECK(first->rect.top == corner.y);
    int windowsShowingHundred = 0;
    for (const Snapshot& snapshot : Snapshots()) {
        if (snapshot.text == PercentText(100)) ++windowsShowingHundred;
    }
    CHECK(windowsShowingHundred == 2);
    CHECK_FALSE(IsWindow(first->dialog));
}

TEST_CASE("window message mode: the thread's registered message, 0 first, then the percentages") {
    Fixture fixture;
    REQUIRE(RecordingClass() != nullptr);
    TestWindow receiver(RecordingClass(), 0, 0, 10, 10);
    REQUIRE(receiver.Get() != nullptr);
    char name[16];
    std::snprintf(name, sizeof name, "%x", static_cast<unsigned>(GetCurrentThreadId()));
    const UINT expected = RegisterWindowMessageA(name);
    CHECK(fixture.setProgress(TL_PROGRESS_MESSAGE, receiver.Get()) ==
          static_cast<std::int32_t>(expected));

    Received().clear();
    CHECK(fixture.Transfer(16, 4) == Ok);
    std::vector<int> percentages;
    for (const ReceivedMessage& received : Received()) {
        CHECK(received.message == expected);
        CHECK(received.lParam == 0);  // the device selector of a serial link on this thread
        percentages.push_back(static_cast<int>(received.wParam));
    }
    CHECK(percentages == std::vector<int>{0, 25, 50, 75, 100});
}

TEST_CASE("window services that fail change nothing of the transfer") {
    Fixture fixture;
    // A handle that names no window: no progress window, no message delivered.
    HWND notAWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7FFF1234));
    REQUIRE_FALSE(IsWindow(notAWindow));
    for (const std::int32_t mode : {TL_PROGRESS_WINDOW, TL_PROGRESS_MESSAGE}) {
        CAPTURE(mode);
        ProgressWindowWatch watch;
        fixture.setProgress(mode, notAWindow);
        CHECK(fixture.Transfer(8, 4) == Ok);
        CHECK(Snapshots().empty());
    }
}
