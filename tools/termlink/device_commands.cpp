// clock, run, info: the terminal's clock, its program and its information items.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "date_time.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

// An item is at most 255 bytes; the library adds a terminating zero.
constexpr std::size_t kItemBufferBytes = 256;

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
    std::printf("%s\n", FormatDateTime(dateTime.data()).c_str());
    return Success();
}

Outcome RunSetClock(const Session& session, const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    std::string action = "clock set";
    TerminalDateTime dateTime{};
    if (text.empty() || text == "now") {
        dateTime = CurrentDateTime();
    } else if (std::optional<TerminalDateTime> parsed = ParseDateTime(text)) {
        dateTime = *parsed;
    } else {
        Outcome outcome = Failure(action, "'" + text + "' is not a valid date and time (years 2000 to 2099)");
        outcome.hint = "Write it as YYYY-MM-DD HH:MM:SS, for example 2024-05-01 08:30:00, or say now.";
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
    std::printf("set the terminal's clock to %s\n", FormatDateTime(dateTime.data()).c_str());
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
    std::printf("started the program loaded on the terminal\n");
    return Success();
}

struct InfoRequest {
    std::string set;   // machine or system
    int item = 0;
    std::string text;  // --set
    bool write = false;
};

Outcome RunInfo(const Session& session, const InfoRequest& request) {
    bool machine = request.set == "machine";
    std::string action = "info " + request.set + " " + std::to_string(request.item);
    std::string data;
    if (request.write) {
        std::optional<std::string> gbk = GbkFromCommandLine(request.text);
        if (!gbk) {
            return Failure(action, "the text has characters that the terminal cannot store (GBK)");
        }
        if (gbk->size() >= kItemBufferBytes) {
            return Failure(action, "an item holds at most 255 bytes");
        }
        data = *gbk;
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    if (request.write) {
        // The terminal says how many bytes it takes (up to 255): the rest of the buffer is zeros.
        char buffer[kItemBufferBytes] = {};
        std::memcpy(buffer, data.data(), data.size());
        ResultCode code = machine ? tlSetMachInfoMul(target.port, request.item, buffer, target.deviceSelector)
                                  : tlSetMachSysInfoMul(target.port, request.item, buffer, target.deviceSelector);
        if (code != TL_OK) {
            return Failure(action + " --set", code);
        }
        std::printf("set %s item %d\n", request.set.c_str(), request.item);
        return Success();
    }
    // One byte more than the library can write, so the text always ends inside the buffer.
    char buffer[kItemBufferBytes + 1] = {};
    ResultCode code = machine ? tlGetMachInfoMul(target.port, request.item, buffer, target.deviceSelector)
                              : tlGetMachSysInfoMul(target.port, request.item, buffer, target.deviceSelector);
    if (code != TL_OK) {
        return Failure(action, code);
    }
    std::printf("%s\n", GbkForDisplay(std::string(buffer, strnlen(buffer, kItemBufferBytes)), stdout).c_str());
    return Success();
}

}  // namespace

void AddDeviceCommands(CLI::App& app, Session& session) {
    CLI::App* clock = app.add_subcommand(
        "clock", "Show the terminal's clock (YYYY-MM-DD HH:MM:SS), or set it with `clock set`.");
    clock->group(kGroupDevice);
    clock->require_subcommand(0, 1);
    CLI::App* set = clock->add_subcommand("set", "Set the terminal's clock to a date and time, or to the PC's time.");
    auto words = std::make_shared<std::vector<std::string>>();
    set->add_option("WHEN", *words,
                    "YYYY-MM-DD HH:MM:SS (as one argument or two), or now. Default: now, the PC's local time.");
    set->callback([&session, words] { session.outcome = RunSetClock(session, *words); });
    clock->callback([&session, clock] {
        if (clock->get_subcommands().empty()) {
            session.outcome = RunReadClock(session);
        }
    });

    CLI::App* run = app.add_subcommand("run", "Start the program loaded on the terminal.");
    run->group(kGroupDevice);
    run->callback([&session] { session.outcome = RunStartProgram(session); });

    CLI::App* info = app.add_subcommand(
        "info", "Read one of the terminal's numbered information items, or write it with --set. The terminal "
                "keeps two sets: machine information and system information.");
    info->group(kGroupDevice);
    auto request = std::make_shared<InfoRequest>();
    info->add_option("SET", request->set, "Which set: machine or system.")
        ->required()
        ->check(CLI::IsMember({"machine", "system"}));
    info->add_option("ITEM", request->item, "The item number, 0 to 255.")->required()->check(CLI::Range(0, 255));
    CLI::Option* setOption =
        info->add_option("--set", request->text, "Write TEXT into the item instead of reading it. The terminal "
                                                 "takes as many bytes as the item is long; missing bytes are "
                                                 "zeros.");
    setOption->type_name("TEXT");
    info->callback([&session, request, setOption] {
        request->write = setOption->count() > 0;
        session.outcome = RunInfo(session, *request);
    });
}

}  // namespace termlink::cli
