// The exports of "pendlink.dll". Served results: 1 (or the function's own success value), 201
// when the terminal operation failed, 203 when a PC file cannot be written. Forwarded results
// are pendlink's own, or -120 when it cannot be reached.
#include "base/export_guard.h"
#include "base/wire_bytes.h"
#include "legacy/clock_text.h"
#include "legacy/dispatch.h"
#include "legacy/families.h"
#include "legacy/pendlink_served.h"
#include "legacy/served_operations.h"
#include "legacy/terminal_reads.h"
#include "link/link_context.h"
#include "termlink_legacy.h"

using namespace termlink;
using namespace termlink::legacy;

namespace {

// The version text that "version" holds: what the older interface's 20-byte buffer holds.
constexpr std::size_t kVersionChars = 19;

// down_psd and down_psd_new: the data into the machine information item that holds it.
auto WritingPsd(const char* data) {
    // The capture is by value because the lambda outlives this function's parameter. Only the
    // pointer is copied, so the caller's data must stay valid until the export returns, which it
    // does as both exports use the lambda within their own call.
    return [=](std::int32_t port) {
        // Only the success value is replaced: a write that worked reports kPsdWritten instead of
        // 1, while a failed one still reports 201.
        return kPendlink.SucceedingWith(kPsdWritten).Translate(tlSetMachInfo(port, kPsdItem, data));
    };
}

}  // namespace

extern "C" {

// No probe: the link opened is the one that stays on the calling thread until closeport.
TL_EXPORT std::int32_t TL_API openport(std::int32_t port) {
    // A failure to allocate counts as a port that cannot be opened: the call is forwarded.
    const bool opened = CallWithoutThrowing(false, [&] {
        // This block ends in false for a missing context, a port that does not open and a failed
        // allocation alike, and all three lead to the forwarded call below.
        LinkContext* context = CurrentLinkContext();
        if (context == nullptr) return false;
        // A link still held from an earlier openport goes first: held, its COM port would
        // refuse this open even when it is the same port.
        CloseLink(*context);
        return OpenLink(*context, port, 0) == Ok;
    });
    // A link opened here is not announced to pendlink. When the open failed, any link this thread
    // held has been closed already, so it does not keep the COM port from the older library.
    if (opened) return kPendlink.done;
    return Forward<decltype(&openport)>(kPendlink, "openport", port);
}

// No probe; always forwarded. Reports 0, not -120, when pendlink cannot be reached, so that a
// program checking the result sees a clean close where no older library is installed.
TL_EXPORT std::int32_t TL_API closeport(void) {
    // No record is kept of whether openport was served or forwarded, so both sides are told to
    // close: first this thread's own link, if it has a context, then pendlink.
    if (LinkContext* context = CurrentLinkContext()) CloseLink(*context);
    return ForwardOr<decltype(&closeport)>(std::int32_t{0}, kPendlink.library, "closeport");
}

// No probe: the settings take effect for this thread's served transfers, and the older library
// gets them too.
TL_EXPORT std::int32_t TL_API set_progress(std::int32_t mode, void* target) {
    (void)tlSetProgress(mode, target);
    // The result of tlSetProgress is dropped above, so the caller sees pendlink's answer alone.
    // Where pendlink cannot be reached this is -120, even though the settings were handed to
    // tlSetProgress.
    return Forward<decltype(&set_progress)>(kPendlink, "set_progress", mode, target);
}

// The served read takes no notice of lead. It is listed because the forwarded call is made through
// this function's own type and must hand pendlink its full argument list; the same goes for lead
// and the extra arguments in the exports below.
TL_EXPORT std::int32_t TL_API get_ver(std::intptr_t lead, char* text) {
    return Dispatch<decltype(&get_ver)>(
        kPendlink, "get_ver", ReadingSystemItem(kPendlink, kVersionItem, text), lead, text);
}

TL_EXPORT std::int32_t TL_API getverfile(std::intptr_t lead) {
    return Dispatch<decltype(&getverfile)>(
        kPendlink, "getverfile",
        [&](std::int32_t port) {
            // The file gets at most 19 characters and no closing zero, so a longer version text is
            // cut: one of 25 characters would leave 19 bytes. A failed read gives 201 and a file
            // that cannot be written gives 203.
            return ServeItemFile(port, kVersionItem, kVersionChars, "version");
        },
        lead);
}

// The one path is used twice, as the PC file to read and as the name given for the terminal's
// file.
TL_EXPORT std::int32_t TL_API downfile(std::intptr_t lead, const char* pcPath) {
    return Dispatch<decltype(&downfile)>(kPendlink, "downfile",
                                         SendingFile(kPendlink, pcPath, pcPath), lead, pcPath);
}

// Here path is both the terminal's file name and the PC file to write. The five extra arguments do
// not affect a served transfer, but dropping one would change the type through which pendlink is
// called.
TL_EXPORT std::int32_t TL_API upload(std::intptr_t lead, const char* path, std::intptr_t extra1,
                                     std::intptr_t extra2, std::intptr_t extra3,
                                     std::intptr_t extra4, std::intptr_t extra5) {
    return Dispatch<decltype(&upload)>(kPendlink, "upload", ReceivingFile(kPendlink, path, path),
                                       lead, path, extra1, extra2, extra3, extra4, extra5);
}

// Unlike upload, this form names the two sides separately, the terminal's file first and the PC
// file second, which is also the order ReceivingFile takes.
TL_EXPORT std::int32_t TL_API uploadtofile(std::intptr_t lead, const char* terminalName,
                                           const char* pcPath, std::intptr_t extra1,
                                           std::intptr_t extra2, std::intptr_t extra3,
                                           std::intptr_t extra4, std::intptr_t extra5) {
    return Dispatch<decltype(&uploadtofile)>(
        kPendlink, "uploadtofile", ReceivingFile(kPendlink, terminalName, pcPath), lead,
        terminalName, pcPath, extra1, extra2, extra3, extra4, extra5);
}

// Served exactly as upload is; the two differ in the arguments that a forwarded call carries.
TL_EXPORT std::int32_t TL_API upfile(std::intptr_t lead, const char* path) {
    return Dispatch<decltype(&upfile)>(kPendlink, "upfile", ReceivingFile(kPendlink, path, path),
                                       lead, path);
}

// The served transfer is that of uploadtofile, without the five extra arguments to forward.
TL_EXPORT std::int32_t TL_API uptofile(std::intptr_t lead, const char* terminalName,
                                       const char* pcPath) {
    return Dispatch<decltype(&uptofile)>(kPendlink, "uptofile",
                                         ReceivingFile(kPendlink, terminalName, pcPath), lead,
                                         terminalName, pcPath);
}

// One terminal operation with the family's plain results: 1 when the file was deleted, 201 when
// the operation failed.
TL_EXPORT std::int32_t TL_API deletefile(std::intptr_t lead, const char* terminalName) {
    return Dispatch<decltype(&deletefile)>(
        kPendlink, "deletefile", DeletingFile(kPendlink, terminalName), lead, terminalName);
}

// There is no served path: the four arguments are passed on as pointer-sized values without being
// looked at, so either numbers or addresses fit. Without pendlink the result is -120, even if a
// terminal is connected.
TL_EXPORT std::int32_t TL_API ramup(std::intptr_t argument1, std::intptr_t argument2,
                                    std::intptr_t argument3, std::intptr_t argument4) {
    return Forward<decltype(&ramup)>(kPendlink, "ramup", argument1, argument2, argument3,
                                     argument4);
}

// Forwarded like ramup, with the arguments in the order received.
TL_EXPORT std::int32_t TL_API ramdown(std::intptr_t argument1, std::intptr_t argument2,
                                      std::intptr_t argument3, std::intptr_t argument4) {
    return Forward<decltype(&ramdown)>(kPendlink, "ramdown", argument1, argument2, argument3,
                                       argument4);
}

// Forwarded without a served path; this one takes three arguments, and the count has to stay equal
// to what pendlink's entry expects.
TL_EXPORT std::int32_t TL_API bbug(std::intptr_t argument1, std::intptr_t argument2,
                                   std::intptr_t argument3) {
    return Forward<decltype(&bbug)>(kPendlink, "bbug", argument1, argument2, argument3);
}

// Left wholly to pendlink: nothing in this function asks or changes the terminal through this
// library's own link.
TL_EXPORT std::int32_t TL_API erase_flash(std::intptr_t argument1, std::intptr_t argument2,
                                          std::intptr_t argument3) {
    return Forward<decltype(&erase_flash)>(kPendlink, "erase_flash", argument1, argument2,
                                           argument3);
}

// The start is a single terminal operation, whose result becomes 1 for Ok and 201 otherwise.
TL_EXPORT std::int32_t TL_API gorun(std::intptr_t lead) {
    return Dispatch<decltype(&gorun)>(
        kPendlink, "gorun", [&](std::int32_t port) { return kPendlink.Translate(tlGoRun(port)); },
        lead);
}

// Forwarded with its four arguments unchanged, as is memdown below.
TL_EXPORT std::int32_t TL_API memup(std::intptr_t argument1, std::intptr_t argument2,
                                    std::intptr_t argument3, std::intptr_t argument4) {
    return Forward<decltype(&memup)>(kPendlink, "memup", argument1, argument2, argument3,
                                     argument4);
}

TL_EXPORT std::int32_t TL_API memdown(std::intptr_t argument1, std::intptr_t argument2,
                                      std::intptr_t argument3, std::intptr_t argument4) {
    return Forward<decltype(&memdown)>(kPendlink, "memdown", argument1, argument2, argument3,
                                       argument4);
}

// The caller's kind selects both the operation and the item number. The text buffer goes straight
// to that operation, so the caller must provide room for the item asked for.
TL_EXPORT std::int32_t TL_API getmachinfo(std::intptr_t lead, std::int32_t kind, char* text) {
    return Dispatch<decltype(&getmachinfo)>(
        kPendlink, "getmachinfo",
        [&](std::int32_t port) {
            switch (kind) {
            // Kinds 1 to 3 are themselves the system item numbers: kind 2 reads system item 2.
            case 1:
            case 2:
            case 3: return kPendlink.Translate(tlGetMachSysInfo(port, kind, text));
            // Kind 4 is the one that reads machine information, through tlGetMachInfo, so its
            // number cannot be passed on as a system item.
            case 4: return kPendlink.Translate(tlGetMachInfo(port, kMachineItemOfKind4, text));
            // Kind 5 is mapped to the terminal number, the same item that getmno reads.
            case 5: return kPendlink.Translate(tlGetMachSysInfo(port, kTerminalNumberItem, text));
            default: return kPendlink.failed;  // no such kind: the terminal is not asked
            }
        },
        lead, kind, text);
}

TL_EXPORT std::int32_t TL_API getfilelen(std::intptr_t lead, const char* terminalName,
                                         std::uint32_t* length) {
    return Dispatch<decltype(&getfilelen)>(
        kPendlink, "getfilelen",
        [&](std::int32_t port) {
            // The length is cleared before the terminal is asked, so that a failed query leaves 0
            // and not the caller's earlier value. A null length is accepted: the result then tells
            // just whether the file's information could be read.
            if (length != nullptr) *length = 0;
            FileInfoRecord record{};
            // Any result but Ok ends here with 201, before the record's size is used.
            if (tlGetFileInfo(port, terminalName, &record) != Ok) return kPendlink.failed;
            // Network order, as the older library's callers read it.
            if (length != nullptr) WriteBig32(record.size, reinterpret_cast<std::uint8_t*>(length));
            return kPendlink.done;
        },
        lead, terminalName, length);
}

// No capacity is passed in, so records needs room for the largest list, 256 entries. A null
// records is accepted and then just the count is reported.
TL_EXPORT std::int32_t TL_API getlistbuf(std::intptr_t lead, LegacyListRecord* records,
                                         std::int32_t* count) {
    return Dispatch<decltype(&getlistbuf)>(
        kPendlink, "getlistbuf",
        [&](std::int32_t port) { return ServeListBuffer(port, records, count); }, lead, records,
        count);
}

// Works as getlistbuf does, but on the deleted files and with LegacyDeletedRecord, so the two
// buffers cannot be exchanged.
TL_EXPORT std::int32_t TL_API getdellist(std::intptr_t lead, LegacyDeletedRecord* records,
                                         std::int32_t* count) {
    return Dispatch<decltype(&getdellist)>(
        kPendlink, "getdellist",
        [&](std::int32_t port) { return ServeDeletedList(port, records, count); }, lead, records,
        count);
}

// The list goes to a fixed file name and not to the caller, who reads the records from there after
// a result of 1. Each call that gets the list replaces the earlier content.
TL_EXPORT std::int32_t TL_API getlist(std::intptr_t lead) {
    return Dispatch<decltype(&getlist)>(
        kPendlink, "getlist", [&](std::int32_t port) { return ServeListFile(port, "filetmp.tmp"); },
        lead);
}

// The terminal number goes into the caller's buffer; getnumfile reads the same item into a file.
TL_EXPORT std::int32_t TL_API getmno(std::intptr_t lead, char* text) {
    return Dispatch<decltype(&getmno)>(
        kPendlink, "getmno", ReadingSystemItem(kPendlink, kTerminalNumberItem, text), lead, text);
}

TL_EXPORT std::int32_t TL_API getnumfile(std::intptr_t lead) {
    return Dispatch<decltype(&getnumfile)>(
        kPendlink, "getnumfile",
        [&](std::int32_t port) {
            // The limit is one less than the item buffer, which leaves out the place of the
            // closing zero. Unlike the version text, the terminal number has no shorter limit of
            // its own here.
            return ServeItemFile(port, kTerminalNumberItem, kItemBufferBytes - 1, "machno");
        },
        lead);
}

TL_EXPORT std::int32_t TL_API wGetDateTime(char* dateText, char* timeText, std::intptr_t extra1,
                                           std::intptr_t extra2) {
    return Dispatch<decltype(&wGetDateTime)>(
        kPendlink, "wGetDateTime",
        [&](std::int32_t port) {
            TerminalDateTime clock{};
            // Both texts are written after a successful read, so on 201 this function has changed
            // neither buffer.
            if (tlGetDateTime(port, clock.data()) != Ok) return kPendlink.failed;
            FormatClockText(clock, dateText, timeText);
            return kPendlink.done;
        },
        dateText, timeText, extra1, extra2);
}

// The counterpart of wGetDateTime: the two texts are turned into clock bytes as part of the served
// operation, while a forwarded call gets them as they came.
TL_EXPORT std::int32_t TL_API wSetDateTime(const char* dateText, const char* timeText,
                                           std::intptr_t extra1, std::intptr_t extra2) {
    return Dispatch<decltype(&wSetDateTime)>(kPendlink, "wSetDateTime",
                                             SettingClockFromText(kPendlink, dateText, timeText),
                                             dateText, timeText, extra1, extra2);
}

// The file number reaches tlRestoreFile as the caller gave it, with no shift between counting from
// 0 and from 1.
TL_EXPORT std::int32_t TL_API restore_file(std::intptr_t lead, std::int32_t fileNumber) {
    return Dispatch<decltype(&restore_file)>(
        kPendlink, "restore_file",
        [&](std::int32_t port) { return kPendlink.Translate(tlRestoreFile(port, fileNumber)); },
        lead, fileNumber);
}

// Error texts come from pendlink alone, so without it the caller gets -120 and no text from here.
TL_EXPORT std::int32_t TL_API get_errmsg(std::intptr_t argument1, std::intptr_t argument2,
                                         std::intptr_t argument3) {
    return Forward<decltype(&get_errmsg)>(kPendlink, "get_errmsg", argument1, argument2, argument3);
}

// The conversion is left to pendlink, with its three arguments unchanged.
TL_EXPORT std::int32_t TL_API txttodbf(std::intptr_t argument1, std::intptr_t argument2,
                                       std::intptr_t argument3) {
    return Forward<decltype(&txttodbf)>(kPendlink, "txttodbf", argument1, argument2, argument3);
}

// Served, it answers the port of the terminal found (255, or 1 to 4), and only for the states
// 1 to 5; every other state goes to the older library without a probe.
TL_EXPORT std::int32_t TL_API hs_state(std::int32_t state) {
    // The state decides only whether to probe; ProbeTerminal is not told it. With a terminal on
    // port 2, state 3 returns 2, while states 0 and 6 go straight to pendlink.
    if (state >= 1 && state <= 5) {
        // A failure to allocate counts as no terminal answering.
        const std::int32_t port =
            CallWithoutThrowing(std::int32_t{0}, [] { return ProbeTerminal(); });
        // Zero means that no terminal was found, so it is not returned as a port: the call falls
        // through and pendlink gets the state.
        if (port > 0) return port;
    }
    return Forward<decltype(&hs_state)>(kPendlink, "hs_state", state);
}

// Served like down_psd; the lead argument matters to the forwarded call alone.
TL_EXPORT std::int32_t TL_API down_psd_new(std::intptr_t lead, const char* data) {
    return Dispatch<decltype(&down_psd_new)>(kPendlink, "down_psd_new", WritingPsd(data), lead,
                                             data);
}

TL_EXPORT std::int32_t TL_API down_psd(const char* data) {
    return Dispatch<decltype(&down_psd)>(kPendlink, "down_psd", WritingPsd(data), data);
}

// The program travels as an ordinary file under the same name on both sides. What differs from
// downfile is the success value, kProgramSent in place of 1; a failure is still 201.
TL_EXPORT std::int32_t TL_API down_prg(const char* pcPath) {
    return Dispatch<decltype(&down_prg)>(
        kPendlink, "down_prg", SendingFile(kPendlink.SucceedingWith(kProgramSent), pcPath, pcPath),
        pcPath);
}

// The table is sent as a file too, with kTableSent as its success value, and extra is merely
// forwarded.
TL_EXPORT std::int32_t TL_API down_dbf(const char* pcPath, std::intptr_t extra) {
    return Dispatch<decltype(&down_dbf)>(
        kPendlink, "down_dbf", SendingFile(kPendlink.SucceedingWith(kTableSent), pcPath, pcPath),
        pcPath, extra);
}

// The reverse of down_dbf: the same path names the terminal's table and the PC file, and success
// is kTableReceived.
TL_EXPORT std::int32_t TL_API up_dbf(const char* path, std::intptr_t extra) {
    return Dispatch<decltype(&up_dbf)>(
        kPendlink, "up_dbf", ReceivingFile(kPendlink.SucceedingWith(kTableReceived), path, path),
        path, extra);
}

// Served without a terminal operation, always as a failure.
TL_EXPORT std::int32_t TL_API del_dbf(std::intptr_t lead) {
    // The fixed answer replaces just the served operation. The call still goes through Dispatch,
    // so a forwarded one returns pendlink's own result and not this 201.
    return Dispatch<decltype(&del_dbf)>(kPendlink, "del_dbf", Answer(kPendlink.failed), lead);
}

}  // extern "C"
