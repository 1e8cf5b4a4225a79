// error: what a result code means.
#include <cstdio>

#include "commands.h"

namespace termlink::cli {
namespace {

Outcome RunError(ResultCode code) {
    std::string line = std::to_string(code);
    if (const char* name = ResultCodeName(code)) {
        line += std::string(" ") + name;
    }
    line += ": " + LibraryMessage(code, stdout);
    std::printf("%s\n", line.c_str());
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
}

}  // namespace termlink::cli
