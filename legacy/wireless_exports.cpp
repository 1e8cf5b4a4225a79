// The exports of "tarnlink.dll", and AdPortAndRate of "quorlink.dll". Served results: 0, or 12
// when a terminal operation failed. dbftxt and txtdbf are always forwarded and keep their
// 16-bit results.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <initializer_list>

#include "legacy/dispatch.h"
#include "legacy/output_file.h"
#include "termlink_legacy.h"

using namespace termlink;
using namespace termlink::legacy;

namespace {

// The two results a served call gives; the terminal operation's own error code is not passed on.
constexpr std::int32_t kDone = 0;
constexpr std::int32_t kFailed = 12;
constexpr std::int32_t kTerminalNumberItem = 6;
// Reported as a constant by AdPortAndRate; nothing is read from the link to find it.
constexpr std::int32_t kSerialRate = 115200;
// Narrowed here because ForwardTo takes its return type from this argument: the 32-bit constant
// would make it return 32 bits.
constexpr std::int16_t kUnavailable16 = static_cast<std::int16_t>(kLegacyUnavailable);

// Entry is named by the caller as the export's own pointer type, so the older function is called
// with the same signature. Result is deduced from unavailable, so that value also fixes the return
// type.
template <typename Entry, typename Result, typename... Arguments>
Result ForwardTo(OlderLibrary library, const char* entryName, Result unavailable,
                 Arguments... arguments) noexcept {
    return Forward<Entry>(library, entryName, unavailable, arguments...);
}

// The family's rule: probe; serve(port), or forward to tarnlink's entryName.
template <typename Entry, typename Serve, typename... Arguments>
std::int32_t Dispatch(const char* entryName, Serve&& serve, Arguments... arguments) noexcept {
    // Forwarding here goes to Tarnlink with a 32-bit result. An export with another library or
    // result width has to bypass this helper, as AdPortAndRate, dbftxt and txtdbf do.
    return ServeOrForward(kFailed, serve, [&] {
        return ForwardTo<Entry>(OlderLibrary::Tarnlink, entryName, kLegacyUnavailable, arguments...);
    });
}

// The value is captured by copy because the returned callable outlives this call; a reference
// would dangle. The port it receives is ignored.
auto Answer(std::int32_t value) {
    return [value](std::int32_t) { return value; };
}

// The port a multi-file transfer names: the low 16 bits of its argument, unsigned.
std::int32_t TransferPort(std::int32_t portArgument) {
    // Masking as unsigned keeps the result within 0 to 65535: 0x00010003 gives 3, and -1 gives
    // 65535.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(portArgument) & 0xFFFFu);
}

// Each present file in order, each both PC path and terminal name; the first failure ends it.
template <typename Transfer>
std::int32_t TransferEach(std::initializer_list<const char*> files, Transfer transfer) {
    // A null entry is skipped and does not end the list: {a, null, b} transfers a and b. With
    // nothing but nulls no transfer runs and the result is kDone. An empty string is not null and
    // is passed on. After a failure the later files are not tried, and those already transferred
    // are not undone.
    for (const char* file : files) {
        if (file == nullptr) continue;
        if (transfer(file) != Ok) return kFailed;
    }
    return kDone;
}

// The port is masked once, before the loop, so each file goes to the same one. tlDownloadFile
// carries data from the PC to the terminal.
std::int32_t SendEach(std::int32_t portArgument, std::initializer_list<const char*> files) {
    const std::int32_t port = TransferPort(portArgument);
    return TransferEach(files, [port](const char* file) { return tlDownloadFile(port, file, file); });
}

// The opposite direction: tlUploadFile takes the terminal name first and the PC path second, an
// order that does not show here because one string serves as both.
std::int32_t ReceiveEach(std::int32_t portArgument, std::initializer_list<const char*> files) {
    const std::int32_t port = TransferPort(portArgument);
    return TransferEach(files, [port](const char* file) { return tlUploadFile(port, file, file); });
}

// The terminal number and its zero byte into a fresh PC file.
std::int32_t ServeTerminalNumberFile(std::int32_t port, const char* path) {
    // A missing file is no error; a folder of that name is left alone (remove() would take an
    // empty one away on POSIX).
    std::error_code ignored;
    // Removal comes before the read, so a failed read does not leave an earlier number behind to
    // be taken for a new one. The error_code form of is_directory returns false when it cannot
    // tell, and removal is then tried.
    if (path != nullptr && !std::filesystem::is_directory(path, ignored)) (void)std::remove(path);
    // Room for the longest item, 255 bytes, and its zero. The length written comes from strlen, so
    // a number "0012" makes a file of five bytes.
    char text[256] = {};
    // Read even when path is null, so the result still tells whether the terminal answered.
    if (tlGetMachSysInfo(port, kTerminalNumberItem, text) != Ok) return kFailed;
    if (path == nullptr) return kDone;
    // A file that cannot be written is not reported: the number was read.
    (void)WriteNewFile(path, text, std::strlen(text) + 1);
    return kDone;
}

}  // namespace

extern "C" {

// Calls ServeOrForward directly because its older counterpart is in Quorlink, not in the library
// Dispatch forwards to.
TL_EXPORT std::int32_t TL_API AdPortAndRate(std::int32_t* port, std::int32_t* rate) {
    return ServeOrForward(
        kFailed,
        [&](std::int32_t) {
            // The port found by the probe is ignored and 0 is stored instead. Either pointer may
            // be null when served; both are forwarded as they came.
            if (port != nullptr) *port = 0;
            if (rate != nullptr) *rate = kSerialRate;
            return kDone;
        },
        [&] {
            return ForwardTo<decltype(&AdPortAndRate)>(OlderLibrary::Quorlink, "AdPortAndRate",
                                                       kLegacyUnavailable, port, rate);
        });
}

// With no port among its arguments, this export reads from the port the probe hands over. The
// extra values matter only when the call is forwarded.
TL_EXPORT std::int32_t TL_API Rece_no(const char* path, std::intptr_t extra1, std::intptr_t extra2,
                                      std::intptr_t extra3) {
    return Dispatch<decltype(&Rece_no)>(
        "Rece_no", [&](std::int32_t port) { return ServeTerminalNumberFile(port, path); }, path,
        extra1, extra2, extra3);
}

// Forwarding passes the port argument whole; only the served path cuts it to 16 bits. Null file
// names are allowed when served.
TL_EXPORT std::int32_t TL_API wSend(const char* file1, const char* file2, const char* file3,
                                    const char* file4, std::intptr_t extra1, std::intptr_t extra2,
                                    std::intptr_t extra3, std::int32_t port, std::intptr_t extra4,
                                    std::intptr_t extra5) {
    // The transfers use the port argument; the probe only decides between serving and forwarding.
    return Dispatch<decltype(&wSend)>(
        "wSend", [&](std::int32_t) { return SendEach(port, {file1, file2, file3, file4}); }, file1,
        file2, file3, file4, extra1, extra2, extra3, port, extra4, extra5);
}

// Takes three names where wSend takes four, so the argument lists of the two are not
// interchangeable.
TL_EXPORT std::int32_t TL_API wReceive(const char* file1, const char* file2, const char* file3,
                                       std::intptr_t extra1, std::intptr_t extra2,
                                       std::intptr_t extra3, std::int32_t port,
                                       std::intptr_t extra4, std::intptr_t extra5) {
    return Dispatch<decltype(&wReceive)>(
        "wReceive", [&](std::int32_t) { return ReceiveEach(port, {file1, file2, file3}); }, file1,
        file2, file3, extra1, extra2, extra3, port, extra4, extra5);
}

// Served, this reports success without a terminal operation of its own; the arguments are used
// only in forwarding.
TL_EXPORT std::int32_t TL_API wRegister(std::intptr_t argument1, std::intptr_t argument2) {
    return Dispatch<decltype(&wRegister)>("wRegister", Answer(kDone), argument1, argument2);
}

TL_EXPORT std::int32_t TL_API wOnlineno(std::intptr_t argument1, std::intptr_t argument2,
                                        std::intptr_t argument3, std::intptr_t argument4) {
    return Dispatch<decltype(&wOnlineno)>("wOnlineno", Answer(kDone), argument1, argument2,
                                          argument3, argument4);
}

// The two-file form of wSend, with the same port masking and the same stop at the first failure.
TL_EXPORT std::int32_t TL_API wSendp(const char* file1, const char* file2, std::intptr_t extra1,
                                     std::intptr_t extra2, std::intptr_t extra3, std::int32_t port,
                                     std::intptr_t extra4, std::intptr_t extra5) {
    return Dispatch<decltype(&wSendp)>(
        "wSendp", [&](std::int32_t) { return SendEach(port, {file1, file2}); }, file1, file2,
        extra1, extra2, extra3, port, extra4, extra5);
}

// Another fixed answer: when served, 0 says nothing about the six arguments, which are not looked
// at.
TL_EXPORT std::int32_t TL_API WCHECK(std::intptr_t argument1, std::intptr_t argument2,
                                     std::intptr_t argument3, std::intptr_t argument4,
                                     std::intptr_t argument5, std::intptr_t argument6) {
    return Dispatch<decltype(&WCHECK)>("WCHECK", Answer(kDone), argument1, argument2, argument3,
                                       argument4, argument5, argument6);
}

// Goes straight to ForwardTo without a probe, so a connected terminal makes no difference to the
// result.
TL_EXPORT std::int16_t TL_API dbftxt(std::intptr_t argument1, std::intptr_t argument2,
                                     std::intptr_t argument3, std::intptr_t argument4,
                                     std::intptr_t argument5, std::intptr_t argument6) {
    return ForwardTo<decltype(&dbftxt)>(OlderLibrary::Tarnlink, "dbftxt", kUnavailable16, argument1,
                                        argument2, argument3, argument4, argument5, argument6);
}

// Has one argument fewer than dbftxt; the list passed on must keep matching this declaration,
// since its type is the one used for the forwarded call.
TL_EXPORT std::int16_t TL_API txtdbf(std::intptr_t argument1, std::intptr_t argument2,
                                     std::intptr_t argument3, std::intptr_t argument4,
                                     std::intptr_t argument5) {
    return ForwardTo<decltype(&txtdbf)>(OlderLibrary::Tarnlink, "txtdbf", kUnavailable16, argument1,
                                        argument2, argument3, argument4, argument5);
}

}  // extern "C"
