// The exports of "pendlink.dll". Served results: 1 (or the function's own success value), 201
// when the terminal operation failed, 203 when a PC file cannot be written. Forwarded results
// are pendlink's own, or -120 when it cannot be reached.
#include <algorithm>

#include "legacy/clock_text.h"
#include "legacy/dispatch.h"
#include "legacy/file_records.h"
#include "legacy/output_file.h"
#include "legacy/served_lists.h"
#include "link/link_context.h"
#include "termlink_legacy.h"

using namespace termlink;
using namespace termlink::legacy;

namespace {

// The down_ and up_ exports near the end report success with these values in place of kSerialDone,
// through Translate's second argument. Their failure value is still 201.
constexpr std::int32_t kPsdDone = 122;
constexpr std::int32_t kProgramDone = 116;
constexpr std::int32_t kTableSent = 107;
constexpr std::int32_t kTableReceived = 106;

constexpr std::int32_t kVersionItem = 4;        // system information
constexpr std::int32_t kTerminalNumberItem = 6; // system information
constexpr std::int32_t kPsdItem = 1;            // machine information
// The version text that "version" holds: what the older interface's 20-byte buffer holds.
constexpr std::size_t kVersionChars = 19;
// ServeItemFile searches its buffer up to maxChars, so no caller may pass more than this.
constexpr std::size_t kItemBufferBytes = 256;

// Every failure code of the terminal library becomes 201, so a caller can't tell a missing file
// from a lost link.
std::int32_t Translate(ResultCode result, std::int32_t success = kSerialDone) {
    return result == Ok ? success : kSerialFailed;
}

// Entry is the type of the export itself, taken with decltype at each call, so the pendlink
// function is called with the same signature and calling convention as the export.
template <typename Entry, typename... Arguments>
std::int32_t ForwardToPendlink(const char* entryName, Arguments... arguments) noexcept {
    return Forward<Entry>(OlderLibrary::Pendlink, entryName, kLegacyUnavailable, arguments...);
}

// The family's rule: probe; serve(port), or forward to pendlink's entryName.
template <typename Entry, typename Serve, typename... Arguments>
std::int32_t Dispatch(const char* entryName, Serve&& serve, Arguments... arguments) noexcept {
    // The arguments are captured by reference to Dispatch's own parameters, which live until it
    // returns. They are used only for forwarding; serve has its own captures.
    return ServeOrForward(kSerialFailed, serve,
                          [&] { return ForwardToPendlink<Entry>(entryName, arguments...); });
}

// A system information item, as text, into a PC file (without its zero); at most maxChars.
std::int32_t ServeItemFile(std::int32_t port, std::int32_t item, std::size_t maxChars,
                           const char* fileName) {
    char text[kItemBufferBytes] = {};
    if (tlGetMachSysInfo(port, item, text) != Ok) return kSerialFailed;
    // The length ends at the first zero or at maxChars, whichever comes first: with maxChars 19, a
    // text of 25 characters gives 19 bytes and one of 4 gives 4. The search needs no zero within
    // the limit.
    const std::size_t length = static_cast<std::size_t>(std::find(text, text + maxChars, '\0') - text);
    // Reached only when the terminal has answered, so a 201 leaves the file alone, while 203 means
    // that the text was read but not saved.
    return WriteNewFile(fileName, text, length) ? kSerialDone : kSerialFileNotCreated;
}

}  // namespace

extern "C" {

// Tries a link of its own first and turns to pendlink when there is no context, the open fails or
// something throws. The earlier link is closed before the new open, so a failed open doesn't bring
// it back.
TL_EXPORT std::int32_t TL_API openport(std::int32_t port) {
    // Callers come in through a C interface, which an exception must not cross.
    try {
        LinkContext* context = CurrentLinkContext();
        if (context != nullptr) {
            // A link still held from an earlier openport goes first: held, its COM port would
            // refuse this open even when it is the same port.
            CloseLink(*context);
            if (OpenLink(*context, port, 0) == Ok) return kSerialDone;
        }
    } catch (...) {
        // Treated as a port that cannot be opened.
    }
    return ForwardToPendlink<decltype(&openport)>("openport", port);
}

// Closes on both sides, because openport may have been answered by either one. The fallback passed
// is 0 where the other exports pass kLegacyUnavailable, so a missing pendlink doesn't make closing
// report -120.
TL_EXPORT std::int32_t TL_API closeport(void) {
    if (LinkContext* context = CurrentLinkContext()) CloseLink(*context);
    return Forward<decltype(&closeport)>(OlderLibrary::Pendlink, "closeport", std::int32_t{0});
}

// Both sides are told, since later operations may be served here or forwarded. The value returned
// is pendlink's alone: -120 can come back although the local setting was made.
TL_EXPORT std::int32_t TL_API set_progress(std::int32_t mode, void* target) {
    (void)tlSetProgress(mode, target);
    return ForwardToPendlink<decltype(&set_progress)>("set_progress", mode, target);
}

// lead has no part in serving, where the port comes from the probe; it is kept so that pendlink
// receives its full argument list. The same holds for lead in the exports below.
TL_EXPORT std::int32_t TL_API get_ver(std::intptr_t lead, char* text) {
    return Dispatch<decltype(&get_ver)>(
        "get_ver", [&](std::int32_t port) { return Translate(tlGetMachSysInfo(port, kVersionItem, text)); },
        lead, text);
}

// Saves the same item that get_ver returns, cut to 19 characters, into a file called "version".
// Unlike get_ver it can also answer 203.
TL_EXPORT std::int32_t TL_API getverfile(std::intptr_t lead) {
    return Dispatch<decltype(&getverfile)>(
        "getverfile",
        [&](std::int32_t port) { return ServeItemFile(port, kVersionItem, kVersionChars, "version"); },
        lead);
}

// The one path is passed both as the terminal's name for the file and as the PC path.
TL_EXPORT std::int32_t TL_API downfile(std::intptr_t lead, const char* pcPath) {
    return Dispatch<decltype(&downfile)>(
        "downfile", [&](std::int32_t port) { return Translate(tlDownloadFile(port, pcPath, pcPath)); },
        lead, pcPath);
}

// Served exactly as upfile is, with one path for both names. The five extras matter only to
// pendlink, and dropping one would change the signature that Entry describes.
TL_EXPORT std::int32_t TL_API upload(std::intptr_t lead, const char* path, std::intptr_t extra1,
                                     std::intptr_t extra2, std::intptr_t extra3,
                                     std::intptr_t extra4, std::intptr_t extra5) {
    return Dispatch<decltype(&upload)>(
        "upload", [&](std::int32_t port) { return Translate(tlUploadFile(port, path, path)); },
        lead, path, extra1, extra2, extra3, extra4, extra5);
}

// The form of upload with separate names: the terminal's name comes first, then the PC path, in
// the order tlUploadFile takes them. Swapping them would still compile, as both are const char*.
TL_EXPORT std::int32_t TL_API uploadtofile(std::intptr_t lead, const char* terminalName,
                                           const char* pcPath, std::intptr_t extra1,
                                           std::intptr_t extra2, std::intptr_t extra3,
                                           std::intptr_t extra4, std::intptr_t extra5) {
    return Dispatch<decltype(&uploadtofile)>(
        "uploadtofile",
        [&](std::int32_t port) { return Translate(tlUploadFile(port, terminalName, pcPath)); },
        lead, terminalName, pcPath, extra1, extra2, extra3, extra4, extra5);
}

TL_EXPORT std::int32_t TL_API upfile(std::intptr_t lead, const char* path) {
    return Dispatch<decltype(&upfile)>(
        "upfile", [&](std::int32_t port) { return Translate(tlUploadFile(port, path, path)); },
        lead, path);
}

// The served call is that of uploadtofile; only the arguments forwarded to pendlink differ.
TL_EXPORT std::int32_t TL_API uptofile(std::intptr_t lead, const char* terminalName,
                                       const char* pcPath) {
    return Dispatch<decltype(&uptofile)>(
        "uptofile",
        [&](std::int32_t port) { return Translate(tlUploadFile(port, terminalName, pcPath)); },
        lead, terminalName, pcPath);
}

TL_EXPORT std::int32_t TL_API deletefile(std::intptr_t lead, const char* terminalName) {
    return Dispatch<decltype(&deletefile)>(
        "deletefile", [&](std::int32_t port) { return Translate(tlDeleteFile(port, terminalName)); },
        lead, terminalName);
}

// Has no served path: the call goes to pendlink without a probe, even when a terminal would
// answer. The arguments are pointer-sized integers, so a number or an address passes through
// unchanged. ramdown, bbug, erase_flash, memup, memdown, get_errmsg and txttodbf work the same
// way.
TL_EXPORT std::int32_t TL_API ramup(std::intptr_t argument1, std::intptr_t argument2,
                                    std::intptr_t argument3, std::intptr_t argument4) {
    return ForwardToPendlink<decltype(&ramup)>("ramup", argument1, argument2, argument3, argument4);
}

TL_EXPORT std::int32_t TL_API ramdown(std::intptr_t argument1, std::intptr_t argument2,
                                      std::intptr_t argument3, std::intptr_t argument4) {
    return ForwardToPendlink<decltype(&ramdown)>("ramdown", argument1, argument2, argument3,
                                                 argument4);
}

TL_EXPORT std::int32_t TL_API bbug(std::intptr_t argument1, std::intptr_t argument2,
                                   std::intptr_t argument3) {
    return ForwardToPendlink<decltype(&bbug)>("bbug", argument1, argument2, argument3);
}

TL_EXPORT std::int32_t TL_API erase_flash(std::intptr_t argument1, std::intptr_t argument2,
                                          std::intptr_t argument3) {
    return ForwardToPendlink<decltype(&erase_flash)>("erase_flash", argument1, argument2, argument3);
}

TL_EXPORT std::int32_t TL_API gorun(std::intptr_t lead) {
    return Dispatch<decltype(&gorun)>(
        "gorun", [&](std::int32_t port) { return Translate(tlGoRun(port)); }, lead);
}

TL_EXPORT std::int32_t TL_API memup(std::intptr_t argument1, std::intptr_t argument2,
                                    std::intptr_t argument3, std::intptr_t argument4) {
    return ForwardToPendlink<decltype(&memup)>("memup", argument1, argument2, argument3, argument4);
}

TL_EXPORT std::int32_t TL_API memdown(std::intptr_t argument1, std::intptr_t argument2,
                                      std::intptr_t argument3, std::intptr_t argument4) {
    return ForwardToPendlink<decltype(&memdown)>("memdown", argument1, argument2, argument3,
                                                 argument4);
}

// kind is the caller's numbering, not the terminal's, and the switch maps one to the other.
// Passing kind straight on would go wrong from 4 upwards: system item 4 is the version, while kind
// 4 asks for machine information item 9, and kind 5 becomes system item 6.
TL_EXPORT std::int32_t TL_API getmachinfo(std::intptr_t lead, std::int32_t kind, char* text) {
    return Dispatch<decltype(&getmachinfo)>(
        "getmachinfo",
        [&](std::int32_t port) {
            switch (kind) {
                case 1:
                case 2:
                case 3: return Translate(tlGetMachSysInfo(port, kind, text));
                case 4: return Translate(tlGetMachInfo(port, 9, text));
                case 5: return Translate(tlGetMachSysInfo(port, kTerminalNumberItem, text));
                // A kind such as 0 or 6 ends here with text left as it was.
                default: return kSerialFailed;  // no such kind: the terminal is not asked
            }
        },
        lead, kind, text);
}

// Reads the file's whole information record and hands out only its size. length may be null, in
// which case the result just tells whether the lookup succeeded.
TL_EXPORT std::int32_t TL_API getfilelen(std::intptr_t lead, const char* terminalName,
                                         std::uint32_t* length) {
    return Dispatch<decltype(&getfilelen)>(
        "getfilelen",
        [&](std::int32_t port) {
            // Cleared before the terminal is asked, so after a 201 the caller finds 0 and not an
            // old length.
            if (length != nullptr) *length = 0;
            FileInfoRecord record{};
            if (tlGetFileInfo(port, terminalName, &record) != Ok) return kSerialFailed;
            // The high byte is stored first: a size of 258 becomes the bytes 00 00 01 02. A caller
            // on a little-endian PC that reads the field as a plain number gets 0x02010000 and has
            // to swap the bytes.
            if (length != nullptr) StoreBigEndian32(record.size, length);
            return kSerialDone;
        },
        lead, terminalName, length);
}

// count is output only and can't limit what is written, so records, unless null, needs room for
// kLegacyListCapacity (256) entries.
TL_EXPORT std::int32_t TL_API getlistbuf(std::intptr_t lead, LegacyListRecord* records,
                                         std::int32_t* count) {
    return Dispatch<decltype(&getlistbuf)>(
        "getlistbuf", [&](std::int32_t port) { return ServeListBuffer(port, records, count); },
        lead, records, count);
}

// The same contract as getlistbuf, for the deleted files. The entries are LegacyDeletedRecords, so
// a buffer must be sized for that type.
TL_EXPORT std::int32_t TL_API getdellist(std::intptr_t lead, LegacyDeletedRecord* records,
                                         std::int32_t* count) {
    return Dispatch<decltype(&getdellist)>(
        "getdellist", [&](std::int32_t port) { return ServeDeletedList(port, records, count); },
        lead, records, count);
}

// Gives the normal files as getlistbuf does, but as a file of records under a fixed name, so a
// further call uses the same name again.
TL_EXPORT std::int32_t TL_API getlist(std::intptr_t lead) {
    return Dispatch<decltype(&getlist)>(
        "getlist", [&](std::int32_t port) { return ServeListFile(port, "filetmp.tmp"); }, lead);
}

// Asks for the same item as getmachinfo with kind 5.
TL_EXPORT std::int32_t TL_API getmno(std::intptr_t lead, char* text) {
    return Dispatch<decltype(&getmno)>(
        "getmno",
        [&](std::int32_t port) { return Translate(tlGetMachSysInfo(port, kTerminalNumberItem, text)); },
        lead, text);
}

TL_EXPORT std::int32_t TL_API getnumfile(std::intptr_t lead) {
    return Dispatch<decltype(&getnumfile)>(
        "getnumfile",
        [&](std::int32_t port) {
            // The limit is the whole buffer less one byte, 255 characters, where getverfile stops
            // at 19.
            return ServeItemFile(port, kTerminalNumberItem, kItemBufferBytes - 1, "machno");
        },
        lead);
}

// Has no lead argument; the two extras go to pendlink only. When served, the texts are written
// only after the clock has been read, so a 201 leaves both buffers untouched.
TL_EXPORT std::int32_t TL_API wGetDateTime(char* dateText, char* timeText, std::intptr_t extra1,
                                           std::intptr_t extra2) {
    return Dispatch<decltype(&wGetDateTime)>(
        "wGetDateTime",
        [&](std::int32_t port) {
            TerminalDateTime clock{};
            if (tlGetDateTime(port, clock.data()) != Ok) return kSerialFailed;
            FormatClockText(clock, dateText, timeText);
            return kSerialDone;
        },
        dateText, timeText, extra1, extra2);
}

TL_EXPORT std::int32_t TL_API wSetDateTime(const char* dateText, const char* timeText,
                                           std::intptr_t extra1, std::intptr_t extra2) {
    return Dispatch<decltype(&wSetDateTime)>(
        "wSetDateTime",
        [&](std::int32_t port) {
            TerminalDateTime clock{};
            // Parsing comes before the terminal is written to: a text that can't be parsed gives
            // 201 and the terminal's clock stays as it is.
            if (!ParseClockText(dateText, timeText, clock)) return kSerialFailed;
            return Translate(tlSetDateTime(port, clock.data()));
        },
        dateText, timeText, extra1, extra2);
}

TL_EXPORT std::int32_t TL_API restore_file(std::intptr_t lead, std::int32_t fileNumber) {
    return Dispatch<decltype(&restore_file)>(
        "restore_file", [&](std::int32_t port) { return Translate(tlRestoreFile(port, fileNumber)); },
        lead, fileNumber);
}

TL_EXPORT std::int32_t TL_API get_errmsg(std::intptr_t argument1, std::intptr_t argument2,
                                         std::intptr_t argument3) {
    return ForwardToPendlink<decltype(&get_errmsg)>("get_errmsg", argument1, argument2, argument3);
}

TL_EXPORT std::int32_t TL_API txttodbf(std::intptr_t argument1, std::intptr_t argument2,
                                       std::intptr_t argument3) {
    return ForwardToPendlink<decltype(&txttodbf)>("txttodbf", argument1, argument2, argument3);
}

// Answers with the number of the port where a terminal was found, not with kSerialDone, so 1 here
// means port 1. It does its own probing because only states 1 to 5 call for one; other values,
// such as 0 or 6, go straight to pendlink.
TL_EXPORT std::int32_t TL_API hs_state(std::int32_t state) {
    if (state >= 1 && state <= 5) {
        try {
            const std::int32_t port = ProbeTerminal();
            // Zero or a negative number means no terminal was found, and the call falls through to
            // pendlink.
            if (port > 0) return port;
        } catch (...) {
            // As when no terminal answers.
        }
    }
    return ForwardToPendlink<decltype(&hs_state)>("hs_state", state);
}

// Writes machine information item kPsdItem and reports 122 on success. down_psd is served by the
// same call and differs only in having no lead to forward.
TL_EXPORT std::int32_t TL_API down_psd_new(std::intptr_t lead, const char* data) {
    return Dispatch<decltype(&down_psd_new)>(
        "down_psd_new",
        [&](std::int32_t port) { return Translate(tlSetMachInfo(port, kPsdItem, data), kPsdDone); },
        lead, data);
}

TL_EXPORT std::int32_t TL_API down_psd(const char* data) {
    return Dispatch<decltype(&down_psd)>(
        "down_psd",
        [&](std::int32_t port) { return Translate(tlSetMachInfo(port, kPsdItem, data), kPsdDone); },
        data);
}

// The same transfer as downfile, but success is 116 here. A caller that tests for 1 would take it
// for a failure.
TL_EXPORT std::int32_t TL_API down_prg(const char* pcPath) {
    return Dispatch<decltype(&down_prg)>(
        "down_prg",
        [&](std::int32_t port) { return Translate(tlDownloadFile(port, pcPath, pcPath), kProgramDone); },
        pcPath);
}

// Again the transfer of downfile, with 107 for success; extra is only forwarded.
TL_EXPORT std::int32_t TL_API down_dbf(const char* pcPath, std::intptr_t extra) {
    return Dispatch<decltype(&down_dbf)>(
        "down_dbf",
        [&](std::int32_t port) { return Translate(tlDownloadFile(port, pcPath, pcPath), kTableSent); },
        pcPath, extra);
}

// The transfer of upfile, with 106 for success; extra is only forwarded.
TL_EXPORT std::int32_t TL_API up_dbf(const char* path, std::intptr_t extra) {
    return Dispatch<decltype(&up_dbf)>(
        "up_dbf",
        [&](std::int32_t port) { return Translate(tlUploadFile(port, path, path), kTableReceived); },
        path, extra);
}

// The served path runs no terminal operation and answers 201 whatever the port. When the call is
// forwarded instead, the result is pendlink's.
TL_EXPORT std::int32_t TL_API del_dbf(std::intptr_t lead) {
    return Dispatch<decltype(&del_dbf)>(
        "del_dbf", [](std::int32_t) { return kSerialFailed; }, lead);
}

}  // extern "C"
