// dbf2txt, txt2dbf: DBF tables and their delimited text form, on the PC alone.
#include <cstdio>

#include "arguments.h"
#include "commands.h"
#include "host.h"
#include "local_files.h"

namespace termlink::cli {
namespace {

struct Conversion {
    std::string from;
    std::string to;
    std::string delimiter = ",";
};

Outcome RunConversion(const Conversion& conversion, bool toText) {
    std::string action = std::string(toText ? "dbf2txt " : "txt2dbf ") + conversion.from;
    // Checked by the command line already.
    std::int32_t delimiter = ParseDelimiter(conversion.delimiter).value_or(',');
    if (!FileSize(conversion.from)) {
        return Failure(action, TL_FILE_OPEN_ERROR, "cannot read " + conversion.from);
    }
    // A conversion that fails half-way leaves an existing output file as it was.
    ReplacementFile output(conversion.to);
    ResultCode code = toText ? tlDbfToTxt(conversion.from.c_str(), output.TemporaryPath().c_str(), delimiter)
                             : tlTxtToDbf(conversion.from.c_str(), output.TemporaryPath().c_str(), delimiter);
    if (code != TL_OK) {
        Outcome outcome = Failure(action, code);
        if (code == TL_FILE_FORMAT_ERROR) {
            outcome.hint = "The text form is: one NAME:TYPE LENGTH DECIMALS line per field, an empty line, then "
                           "one line per record with the values between delimiters.";
        }
        return outcome;
    }
    std::string reason;
    if (!output.Commit(reason)) {
        return Failure(action, TL_FILE_OPEN_ERROR, reason);
    }
    std::printf("converted %s into %s\n", conversion.from.c_str(), conversion.to.c_str());
    return Success();
}

CLI::Validator DelimiterValidator() {
    return CLI::Validator(
        [](std::string& text) {
            return ParseDelimiter(text) ? std::string() : "a delimiter is one ASCII character, \\t (tab) or \\0";
        },
        "", "delimiter");
}

}  // namespace

void AddTableCommands(CLI::App& app, Session& session) {
    for (bool toText : {true, false}) {
        auto conversion = std::make_shared<Conversion>();
        CLI::App* command = app.add_subcommand(
            toText ? "dbf2txt" : "txt2dbf",
            toText ? "Write a DBF table as text: one NAME:TYPE LENGTH DECIMALS line per field, an empty line, "
                     "then one line per record with the values between delimiters."
                   : "Build a DBF table from its text form (as dbf2txt writes it).");
        command->group(kGroupTables);
        command->footer("");
        command->add_option(toText ? "DBF" : "TXT", conversion->from,
                            toText ? "The DBF file to read." : "The text file to read.")
            ->required();
        command->add_option(toText ? "TXT" : "DBF", conversion->to,
                            toText ? "The text file to write." : "The DBF file to write.")
            ->required();
        command->add_option("--delim", conversion->delimiter,
                            "The byte between two values: one ASCII character, \\t for a tab, \\0 for the zero "
                            "byte. Default: ,")
            ->check(DelimiterValidator())
            ->type_name("CHAR");
        command->callback([&session, conversion, toText] { session.outcome = RunConversion(*conversion, toText); });
    }
}

}  // namespace termlink::cli
