// termlink: the library's operations from the shell.
#include <clocale>
#include <cstdio>
#include <exception>

#include "command_table.h"
#include "interruption.h"
#include "text_encoding.h"

int main(int argc, char** argv) {
    using namespace termlink::cli;
    // The locale's character set decides how the terminal's GBK texts are shown.
    std::setlocale(LC_CTYPE, "");
    InstallInterruptionCleanup();

    CLI::App app("", "termlink");
    Session session;
    BuildCommandLine(app, session);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        WriteText(stdout, app.help());
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        WriteText(stdout, app.help("", CLI::AppFormatMode::All));
        return 0;
    } catch (const CLI::ParseError& error) {
        // --help of a subcommand and --version end here with 0.
        if (error.get_exit_code() == 0) {
            return app.exit(error);
        }
        // A word that names no command is left over; say so rather than "a command is required".
        if (app.get_subcommands().empty() && !app.remaining().empty() &&
            app.remaining().front().front() != '-') {
            Print(stderr, "termlink: unknown command '%s'; `termlink --help` lists the commands\n",
                  CommandLineForDisplay(app.remaining().front()).c_str());
            return kExitUsage;
        }
        Print(stderr, "termlink: %s\n  `termlink help COMMAND` shows what a command takes.\n",
              CommandLineForDisplay(error.what()).c_str());
        return kExitUsage;
    } catch (const std::exception& error) {
        Print(stderr, "termlink: %s\n", error.what());
        return kExitFailure;
    }
    if (!session.outcome.ok) {
        std::fflush(stdout);
        PrintFailure(session.outcome, stderr);
        return session.outcome.usage ? kExitUsage : kExitFailure;
    }
    std::fflush(stdout);
    return 0;
}
