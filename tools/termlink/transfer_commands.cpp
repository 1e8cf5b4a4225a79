// mem, records: blocks of the terminal's memory and its numbered data records.
#include <cinttypes>
#include <cstdio>
#include <new>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "host.h"
#include "local_files.h"
#include "progress_bar.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

// The tool holds a memory block whole; a limit keeps a typing error from asking for gigabytes.
constexpr std::size_t kMaxMemoryBytes = 64u * 1024u * 1024u;

// Pads to eight digits, so 4096 gives "0x00001000"; that is ten characters and a terminating zero,
// within the buffer.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIx32, value);
    return text;
}

// Holds the options as typed and parses the numbers on each use. The fallback of 0 is not reached
// for text that passed NumberValidator.
struct MemoryRequest {
    int area = 0;
    std::string addressText;  // checked by NumberValidator
    std::string lengthText;
    std::string file;
    std::uint32_t Address() const { return ParseNumber32(addressText).value_or(0); }
    std::uint32_t Length() const { return ParseNumber32(lengthText).value_or(0); }
};

// CLI11 takes an empty result as acceptance and any other text as the error message. The argument
// is left unchanged, so the request keeps what the user typed.
CLI::Validator NumberValidator() {
    return CLI::Validator(
        [](std::string& text) {
            return ParseNumber32(text) ? std::string()
                                       : "a number of 0 to 4294967295, decimal or 0x hexadecimal";
        },
        "", "number");
}

// Reads the block into memory first and touches the PC file only after the transfer has succeeded,
// so a failed read returns before any file work starts.
Outcome RunMemoryRead(const Session& session, const MemoryRequest& request) {
    std::string action = "mem read";
    std::uint32_t address = request.Address();
    std::uint32_t asked = request.Length();
    // This limit also keeps the later cast to a signed 32-bit length in range: 64 MiB is 67108864.
    // It is tested before a terminal is looked for and before the buffer is allocated.
    if (asked > kMaxMemoryBytes) {
        return UsageFailure(action,
                            "LENGTH is limited to " + std::to_string(kMaxMemoryBytes) + " bytes");
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    std::vector<std::uint8_t> buffer(asked);
    // Goes in as the length asked for and is read back afterwards as the length granted.
    std::int32_t length = static_cast<std::int32_t>(asked);
    ResultCode code = TL_OK;
    double seconds = 0;
    {
        // The block ends the progress display before a result or failure is reported. Routing is
        // declared after the bar it refers to, so it is destroyed first; the elapsed time is
        // copied out because the bar does not outlive the block.
        ProgressBar bar("mem read", stderr, session.quiet, asked);
        ProgressRouting routing(bar, target.port, target.deviceSelector);
        code = tlUploadMemoryMul(target.port, request.area, address, &length, buffer.data(),
                                 target.deviceSelector);
        seconds = bar.Elapsed();
    }
    if (code != TL_OK) {
        return Failure(action, code);
    }
    // The terminal grants at most what was asked; never trust it past the buffer.
    std::size_t granted =
        length < 0 ? 0 : std::min(static_cast<std::size_t>(length), buffer.size());
    // The data goes to the temporary path, and Commit runs only when the write gave no reason for
    // failure. Either step leaves its explanation in reason.
    ReplacementFile file(request.file);
    std::string reason = WriteWholeFile(file.TemporaryPath(), buffer.data(), granted);
    if (!reason.empty() || !file.Commit(reason)) {
        return Failure(action, TL_FILE_OPEN_ERROR, "cannot write " + request.file + ": " + reason);
    }
    std::string granting;
    // A short grant still counts as success, so the message must say so: 100 bytes asked and 60
    // granted adds "the terminal granted 60 of 100 bytes".
    if (granted < asked) {
        granting = "; the terminal granted " + std::to_string(granted) + " of " +
                   std::to_string(asked) + " bytes";
    }
    Report(session, "read area %d at %s into %s (%s%s)\n", request.area, Hex(address).c_str(),
           CommandLineForDisplay(request.file).c_str(), TransferSummary(granted, seconds).c_str(),
           granting.c_str());
    return Success();
}

// Loads the whole file before looking for the terminal, so an unreadable file is reported without
// any terminal being contacted.
Outcome RunMemoryWrite(const Session& session, const MemoryRequest& request) {
    std::string action = "mem write";
    // The same limit as for reading is passed here, which keeps the size within the signed 32-bit
    // length the library call takes.
    FileBytes content = ReadWholeFile(request.file, kMaxMemoryBytes);
    if (!content.ok) {
        return Failure(action, TL_FILE_OPEN_ERROR,
                       "cannot read " + request.file + ": " + content.reason);
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    ResultCode code = TL_OK;
    double seconds = 0;
    {
        ProgressBar bar("mem write", stderr, session.quiet, content.bytes.size());
        ProgressRouting routing(bar, target.port, target.deviceSelector);
        code = tlDownloadMemoryMul(target.port, request.area, request.Address(),
                                   static_cast<std::int32_t>(content.bytes.size()),
                                   content.bytes.data(), target.deviceSelector);
        seconds = bar.Elapsed();
    }
    if (code != TL_OK) {
        return Failure(action, code);
    }
    // Shows the address as requested, not the rounded-down one that the command's help text
    // describes.
    Report(session, "wrote %s to area %d at %s (%s)\n", CommandLineForDisplay(request.file).c_str(),
           request.area, Hex(request.Address()).c_str(),
           TransferSummary(content.bytes.size(), seconds).c_str());
    return Success();
}

struct RecordRequest {
    int first = 0;
    int last = 0;
    std::string file;
};

// Serves both directions. The checks that need no transfer come first, then the target is
// resolved, and for a get the received file is committed only after the library reports success.
Outcome RunRecords(const Session& session, const RecordRequest& request, bool fetch) {
    std::string action = std::string(fetch ? "records get " : "records put ") +
                         std::to_string(request.first) + " " + std::to_string(request.last);
    // Equal numbers are allowed and mean one record.
    if (request.first > request.last) {
        return UsageFailure(action, "FIRST is greater than LAST: the range holds no record");
    }
    // value_or(1) makes a -d that matches nothing count as nonzero, so it is refused here too. "-d
    // 0" passes. The attached terminals are listed only when -d was given.
    if (!session.link.device.empty() &&
        DeviceSelectorOf(session.link.device, AttachedTerminals()).value_or(1) != 0) {
        // The terminal's record commands carry no device selector: they always reach the first
        // USB terminal, which may not be the one -d names.
        return UsageFailure(action,
                            "the record commands always use the first USB terminal; leave out -d");
    }
    // Only put needs an existing file, so for get the problem text stays empty and the test
    // passes.
    if (std::string problem = fetch ? std::string() : WhyNotAFile(request.file); !problem.empty()) {
        return Failure(action, TL_FILE_OPEN_ERROR, "cannot read " + request.file + ": " + problem);
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    ResultCode code = TL_OK;
    // Filled only for get; put reads the user's file directly and has nothing to replace. It is
    // declared outside the transfer block because Commit comes after that block.
    std::optional<ReplacementFile> output;
    if (fetch) {
        output.emplace(request.file);
    }
    double seconds = 0;
    {
        // A get has no known total, so the bar receives nullopt; a put passes the size of its
        // file.
        ProgressBar bar(fetch ? "records get" : "records put", stderr, session.quiet,
                        fetch ? std::nullopt : FileSize(request.file));
        ProgressRouting routing(bar, target.port, 0);
        // Only the chosen branch is evaluated, so output is dereferenced only when it holds a
        // value.
        code = fetch
                   ? tlUploadData(target.port, request.first, request.last,
                                  output->TemporaryPath().c_str())
                   : tlDownloadData(target.port, request.first, request.last, request.file.c_str());
        seconds = bar.Elapsed();
    }
    // For a get, returning here skips Commit.
    if (code != TL_OK) {
        Outcome outcome = Failure(action, code);
        if (code == TL_FILE_FORMAT_ERROR) {
            outcome.hint = "The file holds fewer records than the range asks for.";
        }
        return outcome;
    }
    if (fetch) {
        std::string reason;
        if (!output->Commit(reason)) {
            return Failure(action, TL_FILE_OPEN_ERROR, reason);
        }
    }
    // Both ends are included: 5 to 9 is 5 records, and the full range 0 to 65535 is 65536.
    int count = request.last - request.first + 1;
    // Must follow Commit: for a get, the received data is measured at its final path.
    std::string summary = TransferSummary(FileSize(request.file).value_or(0), seconds);
    const char* records = count == 1 ? "record" : "records";
    if (fetch) {
        Report(session, "received %d %s into %s (%s)\n", count, records,
               CommandLineForDisplay(request.file).c_str(), summary.c_str());
    } else {
        Report(session, "sent %d %s of %s (%s)\n", count, records,
               CommandLineForDisplay(request.file).c_str(), summary.c_str());
    }
    return Success();
}

void AddMemoryCommands(CLI::App& app, Session& session) {
    CLI::App* memory = app.add_subcommand("mem", "Read or write a block of the terminal's memory.");
    memory->group(kGroupTransfer);
    // Exactly one of read and write must follow "mem"; the command alone is a usage error.
    memory->require_subcommand(1);

    // The options store into this object when the command line is parsed, after this function has
    // returned. The callback's copy of the shared pointer keeps it alive until then.
    auto readRequest = std::make_shared<MemoryRequest>();
    CLI::App* read =
        memory->add_subcommand("read", "Copy LENGTH bytes of terminal memory into a PC file.");
    read->add_option("AREA", readRequest->area, "The memory area code, 0 to 255.")
        ->required()
        ->check(CLI::Range(0, 255));
    read->add_option("ADDRESS", readRequest->addressText,
                     "Start address, decimal or 0x hexadecimal.")
        ->required()
        ->check(NumberValidator())
        ->type_name("NUMBER");
    read->add_option("LENGTH", readRequest->lengthText,
                     "Number of bytes (the terminal may grant fewer).")
        ->required()
        ->check(NumberValidator())
        ->type_name("NUMBER");
    read->add_option("FILE", readRequest->file, "The PC file to write.")->required();
    // Runs during parsing and leaves the result in session.outcome. The session is captured by
    // reference, so it must outlive the app's parsing.
    read->callback(
        [&session, readRequest] { session.outcome = RunMemoryRead(session, *readRequest); });

    auto writeRequest = std::make_shared<MemoryRequest>();
    CLI::App* write = memory->add_subcommand("write",
                                             "Copy a PC file into terminal memory. The terminal "
                                             "places it at ADDRESS rounded down to its "
                                             "block size.");
    write->add_option("AREA", writeRequest->area, "The memory area code, 0 to 255.")
        ->required()
        ->check(CLI::Range(0, 255));
    write
        ->add_option("ADDRESS", writeRequest->addressText,
                     "Start address, decimal or 0x hexadecimal.")
        ->required()
        ->check(NumberValidator())
        ->type_name("NUMBER");
    write->add_option("FILE", writeRequest->file, "The PC file whose bytes are written.")
        ->required();
    write->callback(
        [&session, writeRequest] { session.outcome = RunMemoryWrite(session, *writeRequest); });
}

void AddRecordCommands(CLI::App& app, Session& session) {
    CLI::App* records = app.add_subcommand(
        "records",
        "Move the terminal's numbered data records to or from a PC file that holds the records one "
        "after the other. These commands always use the first USB terminal (no -d).");
    records->group(kGroupTransfer);
    records->require_subcommand(1);

    // Each pass creates its own request, so get and put never share fields. fetch is captured by
    // value, since the loop variable is gone when the callback runs.
    for (bool fetch : {true, false}) {
        auto request = std::make_shared<RecordRequest>();
        CLI::App* command = records->add_subcommand(
            fetch ? "get" : "put", fetch ? "Copy records FIRST to LAST from the terminal into FILE."
                                         : "Copy records FIRST to LAST from FILE to the terminal.");
        // The range check keeps both numbers non-negative and small enough that the record count
        // cannot overflow an int.
        command->add_option("FIRST", request->first, "Number of the first record, 0 to 65535.")
            ->required()
            ->check(CLI::Range(0, 65535));
        command->add_option("LAST", request->last, "Number of the last record, 0 to 65535.")
            ->required()
            ->check(CLI::Range(0, 65535));
        command
            ->add_option("FILE", request->file,
                         fetch ? "The PC file to write." : "The PC file to read.")
            ->required();
        command->callback(
            [&session, request, fetch] { session.outcome = RunRecords(session, *request, fetch); });
    }
}

}  // namespace

// Only registers the commands; app keeps references to session, and nothing is transferred until
// the command line is parsed.
void AddTransferCommands(CLI::App& app, Session& session) {
    AddMemoryCommands(app, session);
    AddRecordCommands(app, session);
}

}  // namespace termlink::cli
