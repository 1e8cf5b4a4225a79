// dbf2txt, txt2dbf: DBF tables and their delimited text form, on the PC alone.
#include <cstdio>

#include "arguments.h"
#include "commands.h"
#include "host.h"
#include "local_files.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

// Parsing fills these fields and RunConversion reads them later, so the object has to outlive the
// function that sets up the command.
struct Conversion {
    std::string from;
    std::string to;
    std::string delimiter = ",";
    std::string encoding;  // of the text form; empty: GBK, as the table holds it
};

// The text forms the tool converts are read whole; a table of this size is far beyond any a
// terminal holds.
constexpr std::size_t kMaxTextBytes = 256u * 1024u * 1024u;

// Converts the file at `from` between encodings into `to`. Empty on success, else the reason.
std::string ConvertFile(const std::string& from, const std::string& to,
                        const std::string& fromEncoding, const std::string& toEncoding) {
    // The content is held in memory whole, and beside it the converted text, until the new file is
    // written.
    FileBytes content = ReadWholeFile(from, kMaxTextBytes);
    if (!content.ok) {
        return "cannot read " + from + ": " + content.reason;
    }
    std::string reason;
    // The view points into content.bytes, which must stay unchanged during the conversion. No
    // value means failure, with the cause in reason.
    std::optional<std::string> converted = ConvertEncoding(
        std::string_view(reinterpret_cast<const char*>(content.bytes.data()), content.bytes.size()),
        fromEncoding, toEncoding, reason);
    if (!converted) {
        return reason;
    }
    reason = WriteWholeFile(to, reinterpret_cast<const std::uint8_t*>(converted->data()),
                            converted->size());
    return reason.empty() ? std::string() : "cannot write " + to + ": " + reason;
}

// Without an encoding the library converts straight from the input to the output's temporary file.
// With one, txt2dbf first recodes the text into a GBK copy that the library reads, while dbf2txt
// lets the library write the GBK copy and recodes that into the output. In both directions the
// target changes only at the Commit near the end.
Outcome RunConversion(const Session& session, const Conversion& conversion, bool toText) {
    std::string action = std::string(toText ? "dbf2txt " : "txt2dbf ") + conversion.from;
    // Checked by the command line already.
    std::int32_t delimiter = ParseDelimiter(conversion.delimiter).value_or(',');
    // An empty answer means the input is usable. The check comes before an output name is
    // registered or a file is written.
    if (std::string problem = WhyNotAFile(conversion.from); !problem.empty()) {
        return Failure(action, TL_FILE_OPEN_ERROR,
                       "cannot read " + conversion.from + ": " + problem);
    }
    // A conversion that fails half-way leaves an existing output file as it was.
    ReplacementFile output(conversion.to);
    bool recode = !conversion.encoding.empty();
    // The library reads and writes the text form in GBK; another encoding goes through a GBK
    // copy beside the output.
    std::optional<ReplacementFile> gbkText;
    std::string source = conversion.from;
    if (recode && !toText) {
        // This copy is never committed, so its destructor removes it on each way out, success
        // included.
        gbkText.emplace(conversion.to + ".gbk");
        if (std::string reason =
                ConvertFile(conversion.from, gbkText->TemporaryPath(), conversion.encoding, "GBK");
            !reason.empty()) {
            return Failure(action, TL_FILE_FORMAT_ERROR, reason);
        }
        // From here the library reads the GBK copy in place of the user's file.
        source = gbkText->TemporaryPath();
    } else if (recode) {
        gbkText.emplace(conversion.to + ".gbk");
    }
    // For dbf2txt into out.txt with an encoding, the library writes out.txt.gbk.termlink-part, and
    // the recoding below fills out.txt.termlink-part.
    std::string written = recode && toText ? gbkText->TemporaryPath() : output.TemporaryPath();
    ResultCode code = toText ? tlDbfToTxt(source.c_str(), written.c_str(), delimiter)
                             : tlTxtToDbf(source.c_str(), written.c_str(), delimiter);
    // Recodes only after the library succeeded; with an error code the GBK copy may be incomplete,
    // and the block below reports the code.
    if (code == TL_OK && recode && toText) {
        if (std::string reason =
                ConvertFile(written, output.TemporaryPath(), "GBK", conversion.encoding);
            !reason.empty()) {
            return Failure(action, TL_FILE_FORMAT_ERROR, reason);
        }
    }
    if (code != TL_OK) {
        Outcome outcome = Failure(action, code);
        // Only a format error gets the hint, since the layout of the text would not explain the
        // other codes.
        if (code == TL_FILE_FORMAT_ERROR) {
            outcome.hint =
                "The text form is: one NAME:TYPE LENGTH DECIMALS line per field, an empty line, "
                "then "
                "one line per record with the values between delimiters.";
        }
        return outcome;
    }
    std::string reason;
    // The last step that can fail. A return before it leaves the output uncommitted, so its
    // destructor removes the temporary file and a file already at the target stays as it was.
    if (!output.Commit(reason)) {
        return Failure(action, TL_FILE_OPEN_ERROR, reason);
    }
    Report(session, "converted %s into %s\n", CommandLineForDisplay(conversion.from).c_str(),
           CommandLineForDisplay(conversion.to).c_str());
    return Success();
}

// CLI11 takes an empty string as valid and other text as the error message. A bad delimiter
// therefore ends in a parse error, and the command's callback does not run.
CLI::Validator DelimiterValidator() {
    return CLI::Validator(
        [](std::string& text) {
            return ParseDelimiter(text) ? std::string()
                                        : "a delimiter is one ASCII character, \\t (tab) or \\0";
        },
        "", "delimiter");
}

}  // namespace

void AddTableCommands(CLI::App& app, Session& session) {
    for (bool toText : {true, false}) {
        // Each of the two commands has its own Conversion. CLI11 keeps references to the fields
        // bound below, and the callback's copy of the shared pointer keeps them alive after this
        // function returns.
        auto conversion = std::make_shared<Conversion>();
        CLI::App* command = app.add_subcommand(
            toText ? "dbf2txt" : "txt2dbf",
            toText ? "Write a DBF table as text: one NAME:TYPE LENGTH DECIMALS line per field, an "
                     "empty line, "
                     "then one line per record with the values between delimiters. Lines end in CR "
                     "LF; the text "
                     "is GBK, as the table holds it, unless --encoding names another."
                   : "Build a DBF table from its text form (as dbf2txt writes it; lines end in CR "
                     "LF or LF). The "
                     "text is read as GBK unless --encoding names its encoding.");
        command->group(kGroupTables);
        // CLI11 subcommands inherit the footer of their parent; the empty one keeps it out of this
        // command's help.
        command->footer("");
        command
            ->add_option(toText ? "DBF" : "TXT", conversion->from,
                         toText ? "The DBF file to read." : "The text file to read.")
            ->required();
        command
            ->add_option(toText ? "TXT" : "DBF", conversion->to,
                         toText ? "The text file to write." : "The DBF file to write.")
            ->required();
        // When the option is absent the field keeps its initial comma.
        command
            ->add_option(
                "--delim", conversion->delimiter,
                "The byte between two values: one ASCII character, \\t for a tab, \\0 for the zero "
                "byte. Default: ,")
            ->check(DelimiterValidator())
            ->type_name("CHAR");
        command
            ->add_option(
                "--encoding", conversion->encoding,
                toText ? "Write the text in this encoding (e.g. UTF-8) instead of GBK."
                       : "The text's encoding (e.g. UTF-8); it is converted to GBK for the table.")
            ->type_name("NAME");
        // Runs inside app.parse once this command's arguments are read. The result leaves through
        // session.outcome, which main turns into a message and an exit status. The session is
        // captured by reference and must live until parsing ends, while toText is copied because
        // the loop variable is gone by then.
        command->callback([&session, conversion, toText] {
            session.outcome = RunConversion(session, *conversion, toText);
        });
    }
}

}  // namespace termlink::cli
