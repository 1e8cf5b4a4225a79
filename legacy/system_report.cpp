/*
 * Builds a terminal status record and prints it as INI-style text. MakeSysInfo fills the record
 * from two disk sizes and a clock, leaving zeros elsewhere, and FormatSystemReport turns such a
 * record into sections in a fixed order. They share no state, so a record filled in elsewhere can
 * be printed too.
 */
#include "legacy/system_report.h"

#include <cstdio>
#include <cstring>

#include "base/bounded_text.h"

namespace termlink::legacy {
namespace {

// The texts of the record are fixed-width fields; one without a zero ends at its width.
std::string FieldText(const char* field, std::size_t width) {
    return std::string(field, FieldTextLength(field, width));
}

// The report prints with %d, so a value from 2^31 up comes out negative: 3000000000 prints as
// -1294967296.
std::int32_t AsSigned(std::uint32_t value) { return static_cast<std::int32_t>(value); }

void AppendFormatted(std::string& text, const char* format, std::int32_t value) {
    // Room enough for the longest line made here: "HardwareVersion=" with an 11-character number
    // and CR LF takes 29 characters and a zero.
    char line[64];
    std::snprintf(line, sizeof line, format, static_cast<int>(value));
    text += line;
}

}  // namespace

HcSysInfo MakeSysInfo(std::uint32_t diskTotal, std::uint32_t diskUsed,
                      const TerminalDateTime& clock) {
    HcSysInfo info;
    // Zeroing first is what makes the unset text fields print as empty and the unset numbers as 0.
    std::memset(&info, 0, sizeof info);
    info.diskTotal = diskTotal;
    info.diskUsed = diskUsed;
    // Unsigned, so used above total wraps: 10 - 12 gives 4294967294, which the report prints as
    // -2.
    info.diskFree = diskTotal - diskUsed;
    info.memoryTotal = kTerminalMemoryBytes;
    HcDate date{};
    HcTime time{};
    SplitDateTime(clock, date, time);
    info.date = date;
    info.time = time;
    return info;
}

std::string FormatSystemReport(const HcSysInfo& info) {
    std::string text = "[DiskSpaceInfo]\r\n";
    AppendFormatted(text, "Total=%d\r\n", AsSigned(info.diskTotal >> 10));
    AppendFormatted(text, "Used=%d\r\n", AsSigned(info.diskUsed));
    AppendFormatted(text, "Free=%d\r\n", AsSigned(info.diskFree));
    AppendFormatted(text, "Bad=%d\r\n\r\n", info.badCount);
    text += "[Memory]\r\n";
    AppendFormatted(text, "Total=%d\r\n\r\n", AsSigned(info.memoryTotal));
    text += "[Time]\r\n";
    const HcDate date = info.date;
    const HcTime time = info.time;
    char line[64];
    std::snprintf(line, sizeof line, "Date=%04d/%02d/%02d\r\n", date.year, date.month, date.day);
    text += line;
    std::snprintf(line, sizeof line, "Time=%02d:%02d:%02d\r\n\r\n", time.hour, time.minute,
                  time.second);
    text += line;
    text += "[System]\r\n";
    text += "ID=" + FieldText(info.id, sizeof info.id) + "\r\n";
    text +=
        "ManufactureDate=" + FieldText(info.manufactureDate, sizeof info.manufactureDate) + "\r\n";
    text += "Type=" + FieldText(info.type, sizeof info.type) + "\r\n";
    text += "FlashModel=" + FieldText(info.flashModel, sizeof info.flashModel) + "\r\n";
    AppendFormatted(text, "HardwareVersion=%d\r\n", info.hardwareVersion);
    return text;
}

}  // namespace termlink::legacy
