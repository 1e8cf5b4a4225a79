// error: what a result code means.
#include <cstdio>

#include "commands.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

Outcome RunError(ResultCode code) {
    std::string line = std::to_string(code);
    if (const char* name = ResultCodeName(code)) {
        line += std::string(" ") + name;
    }
    line += ": " + LibraryMessage(code, stdout);
    Print(stdout, "%s\n", line.c_str());
    return Success();
}

// help [COMMAND...]: the help of the tool or of one of its (nested) commands, as --help shows it.
Outcome RunHelp(CLI::App& app, const std::vector<std::string>& words) {
    CLI::App* command = &app;
    std::string path = "termlink";
    for (const std::string& word : words) {
        CLI::App* next = nullptr;
        try {
            next = command->get_subcommand(word);
        } catch (const CLI::OptionNotFound&) {}
        if (next == nullptr) {
            Outcome outcome = Failure("help " + word, "there is no such command");
            outcome.hint = "`termlink --help` lists the commands.";
            outcome.usage = true;
            return outcome;
        }
        if (command != &app) {
            path += " " + command->get_name();
        }
        command = next;
    }
    // The tool's own help straight from the formatter: App::help() would show the help of the
    // command that runs, this one.
    WriteText(stdout, command == &app ? app.get_formatter()->make_help(&app, "termlink",
                                                                       CLI::AppFormatMode::Normal)
                                      : command->help(path));
    return Success();
}

}  // namespace

void AddHelpCommands(CLI::App& app, Session& session) {
    CLI::App* error = app.add_subcommand(
        "error", "Show what a result code of the library means, e.g. `termlink error -107`.");
    error->group(kGroupHelp);
    error->footer("");
    auto code = std::make_shared<std::int32_t>(0);
    error->add_option("CODE", *code, "The result code, e.g. -102.")->required();
    error->callback([&session, code] { session.outcome = RunError(*code); });

    CLI::App* help = app.add_subcommand(
        "help", "Show the help of the tool or of a command, e.g. `termlink help get`.");
    help->group(kGroupHelp);
    help->footer("");
    auto words = std::make_shared<std::vector<std::string>>();
    help->add_option("COMMAND", *words, "The command, e.g. get or mem read.");
    help->callback([&session, &app, words] { session.outcome = RunHelp(app, *words); });
}

}  // namespace termlink::cli
