// Progress reporting through the thread's settings: tlSetProgress, the callback forms, the
// unusable settings that a transfer turns off, and (on POSIX) the text bar on stderr.
#include <doctest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "command_test_support.h"
#include "link/link_context.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace termlink;
using namespace termlink::testing;

namespace {

constexpr std::uint8_t kDownload = '9';

// A terminal taking a memory download of `length` bytes in blocks of blockSize.
Script TakingMemory(std::uint32_t length, std::uint16_t blockSize) {
    std::vector<Step> steps = {Expect({kDownload}), Send(Join({{kDownload}, U16(blockSize)})),
                               Expect(Join({{0}, U32(0), U32(length)})), Send({kAck})};
    for (std::uint32_t at = 0; at < length; at += blockSize) {
        steps.push_back(ExpectAny(std::min<std::uint32_t>(blockSize, length - at)));
        steps.push_back(Send({kAck}));
    }
    return Script(steps);
}

// A memory download of `length` bytes in blocks of blockSize against a terminal on `port`
// (serial) that takes it all.
ResultCode DownloadMemoryTo(ScriptedPeer& peer, std::int32_t port, std::uint32_t length,
                            std::uint16_t blockSize, std::int32_t selector = 0) {
    const Script terminal = TakingMemory(length, blockSize);
    peer.Run(port == TL_USB_PORT ? terminal : OnSerial(terminal));
    const std::vector<std::uint8_t> data(length, 0x5A);
    const ResultCode result =
        tlDownloadMemoryMul(port, 0, 0, static_cast<std::int32_t>(length), data.data(), selector);
    const PeerReport report = peer.Finish();
    CHECK_MESSAGE(report.ok, report.mismatch);
    return result;
}

std::string HexThreadId() {
    char name[16];
    std::snprintf(name, sizeof name, "%x", static_cast<unsigned>(platform::CurrentThreadId()));
    return name;
}

}  // namespace

TEST_CASE("tlSetProgress stores mode and target; only mode 3 returns an identifier") {
    LinkContext* context = CurrentLinkContext();
    REQUIRE(context != nullptr);
    int dummy = 0;
    for (const std::int32_t mode : {0, 1, 2, 7, -1}) {
        CAPTURE(mode);
        CHECK(tlSetProgress(mode, &dummy) == 0);
        CHECK(context->progressMode == mode);
        CHECK(context->progressTarget == reinterpret_cast<std::uintptr_t>(&dummy));
    }
    const std::int32_t message = tlSetProgress(TL_PROGRESS_MESSAGE, &dummy);
#if defined(_WIN32)
    // Another component finds the same identifier by registering the thread's hex id.
    CHECK(message == static_cast<std::int32_t>(RegisterWindowMessageA(HexThreadId().c_str())));
    CHECK(message >= 0xC000);
#else
    // No window messages here: the fallback identifier.
    CHECK(message == 1124);
    CHECK(HexThreadId().find_first_not_of("0123456789abcdef") == std::string::npos);
#endif
    CHECK(context->progressMessage == static_cast<std::uint32_t>(message));
    CHECK(context->progressMode == TL_PROGRESS_MESSAGE);
    tlSetProgress(TL_PROGRESS_NONE, nullptr);
}

TEST_CASE("an unusable setting is turned off by the next transfer, until tlSetProgress again") {
    struct Case {
        const char* what;
        std::int32_t mode;
        void* target;
    };
    static int notAWindow = 0;
    const Case cases[] = {
        {"callback mode without a callback", TL_PROGRESS_CALLBACK, nullptr},
        {"message mode without a window", TL_PROGRESS_MESSAGE, nullptr},
        {"mode 7", 7, &notAWindow},
        {"mode -1", -1, &notAWindow},
#if !defined(_WIN32)
        {"message mode where there are no window messages", TL_PROGRESS_MESSAGE, &notAWindow},
#endif
    };
    NoStrayPorts ports;
    LinkContext* context = CurrentLinkContext();
    REQUIRE(context != nullptr);
    for (const auto& c : cases) {
        INFO(c.what);
        ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        tlSetProgress(c.mode, c.target);
        CHECK(DownloadMemoryTo(peer, kTerminalPort, 8, 4) == Ok);
        CHECK(context->progressMode == TL_PROGRESS_NONE);
        // A second transfer finds it off as well; a new setting brings reports back.
        CHECK(DownloadMemoryTo(peer, kTerminalPort, 8, 4) == Ok);
        CHECK(context->progressMode == TL_PROGRESS_NONE);
        ProgressRecorder recorder;
        CHECK(DownloadMemoryTo(peer, kTerminalPort, 8, 4) == Ok);
        CHECK(ProgressRecorder::Values() == std::vector<int>{0, 50, 100});
    }
}

TEST_CASE("a callback hears 0 first, then strictly rising percentages ending at 100") {
    NoStrayPorts ports;
    ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    ProgressRecorder recorder;
    // 1000 blocks of one byte: each percentage once, at most 101 reports.
    CHECK(DownloadMemoryTo(peer, kTerminalPort, 1000, 1) == Ok);
    const std::vector<int>& values = ProgressRecorder::Values();
    CHECK(RisingToHundred(values));
    CHECK(values.size() == 101);
    // Blocks that are not an exact share: integer parts, never 100 before the end.
    CHECK(DownloadMemoryTo(peer, kTerminalPort, 7, 3) == Ok);
    CHECK(std::vector<int>(values.end() - 4, values.end()) == std::vector<int>{0, 42, 85, 100});
}

#if defined(_WIN32) && defined(__i386__)
// On 32-bit Windows a stdcall callback removes its own arguments. A callback of the other form
// than the thread's selector asks for (a VB6 or Delphi program is quick to write one) must
// not leave the library's stack unbalanced: 100 reports of a 4-byte imbalance each would
// crash the transfer long before its end.
TEST_CASE("a callback of the other form leaves the library's stack balanced") {
    struct Case {
        const char* what;
        std::int32_t threadSelector;
        void* callback;
    };
    const Case cases[] = {
        {"one-argument callback, called with two", 0x2A, ProgressRecorder::Target()},
        {"two-argument callback, called with one", 0, ProgressRecorder::TargetWithSelector()},
    };
    NoStrayPorts ports;
    LinkContext* context = CurrentLinkContext();
    REQUIRE(context != nullptr);
    for (const auto& c : cases) {
        INFO(c.what);
        ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
        REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
        ProgressRecorder recorder;
        tlSetProgress(TL_PROGRESS_CALLBACK, c.callback);
        // As after a USB link with that selector on this thread.
        context->deviceSelector = c.threadSelector;
        const ResultCode result = DownloadMemoryTo(peer, kTerminalPort, 100, 1);
        context->deviceSelector = 0;
        CHECK(result == Ok);
        const std::vector<int>& values = ProgressRecorder::Values();
        CHECK(RisingToHundred(values));
        CHECK(values.size() == 101);
    }
}
#endif

#if !defined(_WIN32)
TEST_CASE("after a USB link with a selector the callback gets two arguments, also on serial") {
    // The device selector stays with the thread: run this on a thread of its own.
    std::thread([] {
        NoStrayPorts ports;
        {
            ScriptedPeer usb = ScriptedPeer::Usb("term");
            ScriptedPeer serial = ScriptedPeer::Serial(kTerminalPort);
            CHECK(usb.Ready());
            CHECK(serial.Ready());
            if (!usb.Ready() || !serial.Ready()) return;
            const std::int32_t selector = tlHashDeviceName(usb.DevicePath().c_str());
            {
                ProgressRecorder recorder;
                tlSetProgress(TL_PROGRESS_CALLBACK, ProgressRecorder::TargetWithSelector());
                CHECK(DownloadMemoryTo(usb, TL_USB_PORT, 8, 4, selector) == Ok);
                CHECK(ProgressRecorder::Values() == std::vector<int>{0, 50, 100});
                CHECK(ProgressRecorder::SelectorValues() == std::vector<int>(3, selector));
            }
            {
                ProgressRecorder recorder;
                tlSetProgress(TL_PROGRESS_CALLBACK, ProgressRecorder::TargetWithSelector());
                CHECK(DownloadMemoryTo(serial, kTerminalPort, 8, 8) == Ok);
                CHECK(ProgressRecorder::Values() == std::vector<int>{0, 100});
                CHECK(ProgressRecorder::SelectorValues() == std::vector<int>(2, selector));
            }
        }
    }).join();
}

namespace {

// Sends what the library writes to stderr into a file while it lives.
class CapturedStderr {
public:
    explicit CapturedStderr(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = dup(2);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file != nullptr) {
            dup2(fileno(file), 2);
            std::fclose(file);
        }
    }
    ~CapturedStderr() { Restore(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string Text() {
        Restore();
        const Bytes bytes = ReadWholeFile(path_);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

}  // namespace

TEST_CASE("the progress window on POSIX: a text bar on stderr with the transfer's title") {
    NoStrayPorts ports;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    ScriptedPeer peer = ScriptedPeer::Serial(kTerminalPort);
    REQUIRE_MESSAGE(peer.Ready(), peer.SetupError());
    CHECK(tlSetProgress(TL_PROGRESS_WINDOW, nullptr) == 0);
    CapturedStderr captured(folder.Path("stderr.txt"));
    const ResultCode result = DownloadMemoryTo(peer, kTerminalPort, 8, 4);
    const std::string text = captured.Text();
    // The setting stays: the window mode is usable here.
    CHECK(CurrentLinkContext()->progressMode == TL_PROGRESS_WINDOW);
    tlSetProgress(TL_PROGRESS_NONE, nullptr);
    CHECK(result == Ok);
    CAPTURE(text);
    // The GBK title as a UTF-8 terminal shows it.
    CHECK(text.find("\xE6\xAD\xA3\xE5\x9C\xA8\xE4\xB8\x8B\xE8\xA3\x85\xE5\x86\x85\xE5\xAD\x98") !=
          std::string::npos);  // 正在下装内存
    CHECK(text.find(" 50%") != std::string::npos);
    CHECK(text.find("100%") != std::string::npos);
    CHECK(text.find('\r') != std::string::npos);  // one line, redrawn
    CHECK(text.back() == '\n');                   // closed with the transfer
}
#endif
