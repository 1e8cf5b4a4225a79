/*
 * Sets up the CLI11 parser for the tool and prints the commands' success lines. BuildCommandLine
 * binds the global options to fields of the Session, then lets each group add its subcommands with
 * the same Session. Parsing happens later and writes through those references, so the Session must
 * live as long as the application object is used. The order of the calls matters, since
 * subcommands copy some settings from the application when they are created.
 */
#include "command_table.h"

#include <cstdarg>

#include "arguments.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

CLI::Validator PortValidator() {
    // CLI11 takes an empty string as success and any other as the error message. The text is only
    // checked here and stays as typed.
    return CLI::Validator(
        [](std::string& text) {
            return ParsePort(text)
                       ? std::string()
                       : "a port is usb (or 255) or a serial port number such as 3 or COM3";
        },
        "", "port");
}

}  // namespace

void Report(const Session& session, const char* format, ...) {
    // Returns before va_start, so there is no argument list to end on this path.
    if (session.quiet) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    PrintList(stdout, format, arguments);
    va_end(arguments);
}

void BuildCommandLine(CLI::App& app, Session& session) {
    app.description(
        "termlink: work with a meter-reading handheld terminal from the shell, over USB or a "
        "serial port.\n"
        "Every command opens a link to the terminal, does its job and closes the link again.");
    // Global options may also follow the command: `termlink ls -p 3`.
    app.fallthrough();
    // Subcommands take this footer over when they are added.
    app.footer(
        "The terminal is chosen with -p PORT and -d DEVICE, before or after the command "
        "(see termlink --help).");
    // Exactly one command is required; a line with none is an error.
    app.require_subcommand(1);
    app.get_formatter()->column_width(32);
    // The name and version are joined as adjacent literals, so TERMLINK_VERSION must be defined as
    // a quoted string.
    app.set_version_flag("--version", "termlink " TERMLINK_VERSION,
                         "Show the tool's version and exit.");

    app.add_option("-p,--port", session.link.port,
                   "The terminal's port: usb (or 255) for USB, N or COMN for the serial port COMN. "
                   "Default: the first port where a terminal answers (USB, then COM1 to COM4).")
        ->check(PortValidator())
        ->type_name("PORT");
    app.add_option(
           "-d,--device", session.link.device,
           "Which USB terminal, when several are attached: its index, selector, device path or "
           "device folder name as `termlink devices` shows them. Implies -p usb.")
        ->type_name("DEVICE");
    // Bound to the field that Report reads, so the flag takes effect in every command that reports
    // through it.
    app.add_flag("-q,--quiet", session.quiet,
                 "No progress bar and no success lines; failures are still reported on stderr.");

    // The groups come after the fallthrough setting and the short footer, as a subcommand would
    // not pick up either if it were created earlier.
    AddDiscoveryCommands(app, session);
    AddFileCommands(app, session);
    AddDeviceCommands(app, session);
    AddTransferCommands(app, session);
    AddDockCommands(app, session);
    AddTableCommands(app, session);
    AddHelpCommands(app, session);

    // Replaces the footer on the application alone, as the subcommands already hold the short one.
    // Moved above the Add calls, these examples would end the help of every command.
    app.footer(
        "Examples:\n"
        "  termlink ports                  which port has a terminal\n"
        "  termlink ls                     list the terminal's files\n"
        "  termlink put meters.dbf         copy a file to the terminal\n"
        "  termlink get meters.dbf out/    copy it back into the folder out\n"
        "  termlink -p 3 clock set now     set the clock of the terminal on COM3\n"
        "  termlink dock office/           serve every terminal docked on the USB hub\n"
        "Run `termlink help COMMAND` (or `termlink COMMAND --help`) for the details of a command.");
}

}  // namespace termlink::cli
