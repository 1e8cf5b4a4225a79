// The exports of "tarnlink.dll". Served results: 0, or 12 when a terminal operation failed.
// dbftxt and txtdbf are always forwarded and keep their 16-bit results.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "base/bounded_text.h"
#include "legacy/dispatch.h"
#include "legacy/families.h"
#include "legacy/output_file.h"
#include "legacy/terminal_reads.h"
#include "termlink_legacy.h"

using namespace termlink;
using namespace termlink::legacy;

namespace {

// dbftxt and txtdbf answer in 16 bits, also when tarnlink cannot be reached.
constexpr std::int16_t kUnavailable16 = static_cast<std::int16_t>(kLegacyUnavailable);

// The port a multi-file transfer names: the low 16 bits of its argument, unsigned.
std::int32_t TransferPort(std::int32_t portArgument) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(portArgument) & 0xFFFFu);
}

// Each present file in order, each both PC path and terminal name; the first failure ends it.
template <typename Transfer>
std::int32_t TransferEach(std::initializer_list<const char*> files, Transfer transfer) {
    for (const char* file : files) {
        if (file == nullptr) continue;
        if (transfer(file) != Ok) return kTarnlink.failed;
    }
    return kTarnlink.done;
}

std::int32_t SendEach(std::int32_t portArgument, std::initializer_list<const char*> files) {
    const std::int32_t port = TransferPort(portArgument);
    return TransferEach(files,
                        [port](const char* file) { return tlDownloadFile(port, file, file); });
}

std::int32_t ReceiveEach(std::int32_t portArgument, std::initializer_list<const char*> files) {
    const std::int32_t port = TransferPort(portArgument);
    return TransferEach(files, [port](const char* file) { return tlUploadFile(port, file, file); });
}

// The terminal number and its zero byte into a fresh PC file.
std::int32_t ServeTerminalNumberFile(std::int32_t port, const char* path) {
    // A missing file is no error; a folder of that name is left alone (remove() would take an
    // empty one away on POSIX).
    std::error_code ignored;
    if (path != nullptr && !std::filesystem::is_directory(path, ignored)) (void)std::remove(path);
    const SystemItem number = ReadSystemItem(port, kTerminalNumberItem);
    if (number.result != Ok) return kTarnlink.failed;
    if (path == nullptr) return kTarnlink.done;
    // A file that cannot be written is not reported: the number was read.
    const std::size_t length = FieldTextLength(number.text.data(), number.text.size() - 1);
    (void)WriteNewFile(path, number.text.data(), length + 1);
    return kTarnlink.done;
}

}  // namespace

extern "C" {

TL_EXPORT std::int32_t TL_API Rece_no(const char* path, std::intptr_t extra1, std::intptr_t extra2,
                                      std::intptr_t extra3) {
    return Dispatch<decltype(&Rece_no)>(
        kTarnlink, "Rece_no",
        [&](std::int32_t port) { return ServeTerminalNumberFile(port, path); }, path, extra1,
        extra2, extra3);
}

TL_EXPORT std::int32_t TL_API wSend(const char* file1, const char* file2, const char* file3,
                                    const char* file4, std::intptr_t extra1, std::intptr_t extra2,
                                    std::intptr_t extra3, std::int32_t port, std::intptr_t extra4,
                                    std::intptr_t extra5) {
    // The transfers use the port argument; the probe only decides between serving and forwarding.
    return Dispatch<decltype(&wSend)>(
        kTarnlink, "wSend",
        [&](std::int32_t) {
            return SendEach(port, {file1, file2, file3, file4});
        },
        file1, file2, file3, file4, extra1, extra2, extra3, port, extra4, extra5);
}

TL_EXPORT std::int32_t TL_API wReceive(const char* file1, const char* file2, const char* file3,
                                       std::intptr_t extra1, std::intptr_t extra2,
                                       std::intptr_t extra3, std::int32_t port,
                                       std::intptr_t extra4, std::intptr_t extra5) {
    return Dispatch<decltype(&wReceive)>(
        kTarnlink, "wReceive",
        [&](std::int32_t) {
            return ReceiveEach(port, {file1, file2, file3});
        },
        file1, file2, file3, extra1, extra2, extra3, port, extra4, extra5);
}

TL_EXPORT std::int32_t TL_API wRegister(std::intptr_t argument1, std::intptr_t argument2) {
    return Dispatch<decltype(&wRegister)>(kTarnlink, "wRegister", Answer(kTarnlink.done), argument1,
                                          argument2);
}

TL_EXPORT std::int32_t TL_API wOnlineno(std::intptr_t argument1, std::intptr_t argument2,
                                        std::intptr_t argument3, std::intptr_t argument4) {
    return Dispatch<decltype(&wOnlineno)>(kTarnlink, "wOnlineno", Answer(kTarnlink.done), argument1,
                                          argument2, argument3, argument4);
}

TL_EXPORT std::int32_t TL_API wSendp(const char* file1, const char* file2, std::intptr_t extra1,
                                     std::intptr_t extra2, std::intptr_t extra3, std::int32_t port,
                                     std::intptr_t extra4, std::intptr_t extra5) {
    return Dispatch<decltype(&wSendp)>(
        kTarnlink, "wSendp",
        [&](std::int32_t) {
            return SendEach(port, {file1, file2});
        },
        file1, file2, extra1, extra2, extra3, port, extra4, extra5);
}

TL_EXPORT std::int32_t TL_API WCHECK(std::intptr_t argument1, std::intptr_t argument2,
                                     std::intptr_t argument3, std::intptr_t argument4,
                                     std::intptr_t argument5, std::intptr_t argument6) {
    return Dispatch<decltype(&WCHECK)>(kTarnlink, "WCHECK", Answer(kTarnlink.done), argument1,
                                       argument2, argument3, argument4, argument5, argument6);
}

TL_EXPORT std::int16_t TL_API dbftxt(std::intptr_t argument1, std::intptr_t argument2,
                                     std::intptr_t argument3, std::intptr_t argument4,
                                     std::intptr_t argument5, std::intptr_t argument6) {
    return ForwardOr<decltype(&dbftxt)>(kUnavailable16, kTarnlink.library, "dbftxt", argument1,
                                        argument2, argument3, argument4, argument5, argument6);
}

TL_EXPORT std::int16_t TL_API txtdbf(std::intptr_t argument1, std::intptr_t argument2,
                                     std::intptr_t argument3, std::intptr_t argument4,
                                     std::intptr_t argument5) {
    return ForwardOr<decltype(&txtdbf)>(kUnavailable16, kTarnlink.library, "txtdbf", argument1,
                                        argument2, argument3, argument4, argument5);
}

}  // extern "C"
