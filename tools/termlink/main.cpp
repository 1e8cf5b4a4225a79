// termlink: the library's operations from the shell.
#include <clocale>
#include <cstdio>
#include <exception>

#include "command_table.h"

int main(int argc, char** argv) {
    using namespace termlink::cli;
    // The locale's character set decides how the terminal's GBK texts are shown.
    std::setlocale(LC_CTYPE, "");

    CLI::App app("", "termlink");
    Session session;
    BuildCommandLine(app, session);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A word that names no command is left over; say so rather than "a command is required".
        if (app.get_subcommands().empty() && !app.remaining().empty() && app.remaining().front().front() != '-') {
            std::fprintf(stderr, "termlink: unknown command '%s'; `termlink --help` lists the commands\n",
                         app.remaining().front().c_str());
            return kExitUsage;
        }
        // --help ends here with 0; a command line that cannot be understood with kExitUsage.
        return app.exit(error) == 0 ? 0 : kExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "termlink: %s\n", error.what());
        return kExitFailure;
    }
    if (!session.outcome.ok) {
        std::fflush(stdout);
        PrintFailure(session.outcome, stderr);
        return kExitFailure;
    }
    return 0;
}
