// clock, run, info: the terminal's clock, its program and its information items.
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "commands.h"
#include "date_time.h"
#include "file_format.h"
#include "terminal_names.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

// An item is at most 255 bytes; the library adds a terminating zero.
constexpr std::size_t kItemBufferBytes = 256;

// Reads the clock and prints it on standard output without checking its ranges, so a clock that
// was never set still shows what it holds.
Outcome RunReadClock(const Session& session) {
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, "clock", target); !resolved.ok) {
        return resolved;
    }
    TerminalDateTime dateTime{};
    ResultCode code = tlGetDateTimeMul(target.port, dateTime.data(), target.deviceSelector);
    if (code != TL_OK) {
        return Failure("clock", code);
    }
    Print(stdout, "%s\n", FormatDateTime(dateTime.data()).c_str());
    return Success();
}

// Turns the words into a clock value before it looks for a terminal, so a mistyped date is
// reported as a usage error without touching the link.
Outcome RunSetClock(const Session& session, const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        // The shell splits an unquoted date and time into two words. Joined with one space,
        // "2024-05-01" and "08:30:00" make the 19 characters that ParseDateTime expects; a single
        // quoted argument passes through unchanged.
        text += (text.empty() ? "" : " ") + word;
    }
    std::string action = "clock set";
    TerminalDateTime dateTime{};
    // No words at all means the same as now.
    if (text.empty() || text == "now") {
        dateTime = CurrentDateTime();
    } else if (std::optional<TerminalDateTime> parsed = ParseDateTime(text)) {
        dateTime = *parsed;
    } else {
        Outcome outcome = UsageFailure(
            action, "'" + text + "' is not a valid date and time (years 2000 to 2099)");
        outcome.hint =
            "Write it as YYYY-MM-DD HH:MM:SS, for example 2024-05-01 08:30:00, or say now.";
        return outcome;
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    ResultCode code = tlSetDateTimeMul(target.port, dateTime.data(), target.deviceSelector);
    if (code != TL_OK) {
        return Failure(action, code);
    }
    Report(session, "set the terminal's clock to %s\n", FormatDateTime(dateTime.data()).c_str());
    return Success();
}

Outcome RunStartProgram(const Session& session) {
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, "run", target); !resolved.ok) {
        return resolved;
    }
    ResultCode code = tlGoRunMul(target.port, target.deviceSelector);
    if (code != TL_OK) {
        return Failure("run", code);
    }
    Report(session, "started the program loaded on the terminal\n");
    return Success();
}

// Filled by the option parser and read by RunInfo once parsing is over.
struct InfoRequest {
    std::string set;  // machine or system
    int item = 0;
    std::string text;  // --set
    // Kept apart from the text, so that an empty TEXT can still ask for a write.
    bool write = false;
    bool hex = false;  // --hex
};

// An item as read: its bytes, however many the terminal sent (zeros included).
struct ItemBytes {
    ResultCode code = TL_OK;
    std::string bytes;
};

// Returns the item's bytes, or the library's code with no bytes when the call fails. RunInfo uses
// it both to show an item and to learn an item's length before writing.
ItemBytes ReadItem(const Target& target, bool machine, int item) {
    // The library writes the item's bytes and one zero after them, nothing more: with the
    // buffer filled with 0xFF first, the last zero in it ends the item, so items holding
    // zero bytes (numbers, binary fields) come out whole.
    char buffer[kItemBufferBytes + 1];
    // The fill must differ from zero, or the search below would take untouched buffer for the end
    // of the item.
    std::memset(buffer, 0xFF, sizeof buffer);
    ItemBytes result;
    result.code = machine ? tlGetMachInfoMul(target.port, item, buffer, target.deviceSelector)
                          : tlGetMachSysInfoMul(target.port, item, buffer, target.deviceSelector);
    if (result.code != TL_OK) {
        return result;
    }
    // This length stands only when the loop finds no zero; it is then the full 256 bytes.
    std::size_t length = strnlen(buffer, kItemBufferBytes);
    // Searches backwards from index 255 to 0. An item of the two bytes 05 00 leaves 05 00 00 FF in
    // the buffer: the last zero is at index 2, so the length is 2, where a search from the front
    // would give 1.
    for (std::size_t at = kItemBufferBytes; at-- > 0;) {
        if (buffer[at] == '\0') {
            length = at;
            break;
        }
    }
    // Copies by length, since the bytes may include zeros.
    result.bytes.assign(buffer, length);
    return result;
}

// Text: GBK with no control bytes once the zeros that pad it are set aside.
bool IsText(std::string_view bytes) {
    // Shortens only the local view; the caller's bytes keep their padding. An item of nothing but
    // zeros becomes empty here and counts as text.
    while (!bytes.empty() && bytes.back() == '\0') {
        bytes.remove_suffix(1);
    }
    // For the three bytes a\b the escaped form has four characters, which equals 3 plus one
    // backslash, so it is text. A byte that is escaped in a longer form makes the sizes differ.
    std::string escaped = EscapeForDisplay(bytes);
    // Escaping only doubles backslashes in a text; any other escape marks binary bytes.
    return escaped.size() ==
           bytes.size() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\\'));
}

// Reads or writes one item. The text for a write is converted and measured before a terminal is
// sought, so a text that cannot be stored fails without using the link.
Outcome RunInfo(const Session& session, const InfoRequest& request) {
    bool machine = request.set == "machine";
    std::string action = "info " + request.set + " " + std::to_string(request.item);
    std::string data;
    if (request.write) {
        std::optional<std::string> gbk = GbkFromCommandLine(request.text);
        if (!gbk) {
            return UsageFailure(action,
                                "the text has characters that the terminal cannot store (GBK)");
        }
        // The limit counts GBK bytes, not characters: a Chinese character takes two, so 128 of
        // them make 256 bytes and are refused. It also keeps the copy into the write buffer in
        // bounds, with at least one zero after the text.
        if (gbk->size() >= kItemBufferBytes) {
            return UsageFailure(action, "an item holds at most 255 bytes");
        }
        data = *gbk;
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    if (request.write) {
        // The terminal takes as many bytes as the item is long: learn that length first, so that
        // a longer text is not cut without a word.
        ItemBytes current = ReadItem(target, machine, request.item);
        // A failed read only drops the warning; the write is still tried and its own code decides
        // the outcome. With an item of 8 bytes and a text of 10, the warning says that 10 bytes
        // are cut to 8.
        if (current.code == TL_OK && data.size() > current.bytes.size()) {
            auto itemBytes = static_cast<unsigned>(current.bytes.size());
            Print(stderr, "termlink: warning: %s holds %u %s; the text's %u bytes are cut to %u\n",
                  action.c_str(), itemBytes, itemBytes == 1 ? "byte" : "bytes",
                  static_cast<unsigned>(data.size()), itemBytes);
        }
        // The rest of the buffer is zeros: a shorter text is padded with them.
        char buffer[kItemBufferBytes] = {};
        // Fits because data was limited to 255 bytes above.
        std::memcpy(buffer, data.data(), data.size());
        ResultCode code =
            machine ? tlSetMachInfoMul(target.port, request.item, buffer, target.deviceSelector)
                    : tlSetMachSysInfoMul(target.port, request.item, buffer, target.deviceSelector);
        if (code != TL_OK) {
            return Failure(action + " --set", code);
        }
        Report(session, "set %s item %d\n", request.set.c_str(), request.item);
        return Success();
    }
    ItemBytes item = ReadItem(target, machine, request.item);
    if (item.code != TL_OK) {
        return Failure(action, item.code);
    }
    const std::string& bytes = item.bytes;
    // Hexadecimal output shows the whole item, with its padding zeros; text output leaves them
    // out.
    if (request.hex || !IsText(bytes)) {
        Print(stdout, "%s\n",
              HexBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).c_str());
    } else {
        // Ends the text at its first zero, so the padding is not escaped and shown: "AB" followed
        // by two zeros prints as AB.
        std::string text(bytes, 0, strnlen(bytes.c_str(), bytes.size()));
        Print(stdout, "%s\n", GbkForDisplay(EscapeForDisplay(text), stdout).c_str());
    }
    return Success();
}

}  // namespace

// The parser writes into words and request while it reads the command line, and the callbacks use
// them afterwards. The callbacks hold shared pointers to them, so they outlive this function. The
// session is held by reference and must outlive the parsing.
void AddDeviceCommands(CLI::App& app, Session& session) {
    CLI::App* clock = app.add_subcommand(
        "clock", "Show the terminal's clock (YYYY-MM-DD HH:MM:SS), or set it with `clock set`.");
    clock->group(kGroupDevice);
    // Allows clock alone, which reads, as well as clock set.
    clock->require_subcommand(0, 1);
    CLI::App* set = clock->add_subcommand(
        "set", "Set the terminal's clock to a date and time, or to the PC's time.");
    auto words = std::make_shared<std::vector<std::string>>();
    set->add_option(
        "WHEN", *words,
        "YYYY-MM-DD HH:MM:SS (as one argument or two), or now. Default: now, the PC's local time.");
    set->callback([&session, words] { session.outcome = RunSetClock(session, *words); });
    // The parent's callback runs for clock set too. Without this test the clock would be read back
    // after setting it, and the outcome of the set would be overwritten.
    clock->callback([&session, clock] {
        if (clock->get_subcommands().empty()) {
            session.outcome = RunReadClock(session);
        }
    });

    CLI::App* run = app.add_subcommand("run", "Start the program loaded on the terminal.");
    run->group(kGroupDevice);
    run->callback([&session] { session.outcome = RunStartProgram(session); });

    CLI::App* info = app.add_subcommand(
        "info",
        "Read one of the terminal's numbered information items, or write it with --set. The "
        "terminal "
        "keeps two sets: machine information and system information. A text item is shown as text, "
        "any other as hexadecimal bytes.");
    info->group(kGroupDevice);
    auto request = std::make_shared<InfoRequest>();
    info->add_option("SET", request->set, "Which set: machine or system.")
        ->required()
        ->check(CLI::IsMember({"machine", "system"}));
    // The parser rejects other numbers before the callback runs, so RunInfo does not check the
    // range again.
    info->add_option("ITEM", request->item, "The item number, 0 to 255.")
        ->required()
        ->check(CLI::Range(0, 255));
    CLI::Option* setOption =
        info->add_option("--set", request->text,
                         "Write TEXT into the item instead of reading it. The terminal "
                         "takes as many bytes as the item is long (a longer text is "
                         "cut, with a warning); missing bytes are zeros.");
    setOption->type_name("TEXT");
    info->add_flag(
        "--hex", request->hex,
        "Show the item's bytes in hexadecimal. Items that are not text are shown so anyway.");
    info->callback([&session, request, setOption] {
        // Whether the option was given decides between writing and reading, not whether its text
        // is empty.
        request->write = setOption->count() > 0;
        session.outcome = RunInfo(session, *request);
    });
}

}  // namespace termlink::cli
