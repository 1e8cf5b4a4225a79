// ls, stat, get, put, rm, restore, purge: the terminal's files and its recycle bin.
#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "commands.h"
#include "file_format.h"
#include "host.h"
#include "local_files.h"
#include "progress_bar.h"
#include "terminal_names.h"
#include "text_encoding.h"

namespace termlink::cli {
namespace {

// The file count on the wire is 16-bit: room for every file a terminal can report.
constexpr std::size_t kMaxFiles = 65535;
// A record holds names of at most 31 bytes.
constexpr std::size_t kMaxNameBytes = 31;

// The terminal name of a command line argument: its last component in GBK. The terminal has no
// folders, so a path names the file by its last component.
std::optional<std::string> TerminalName(const std::string& argument, const std::string& action,
                                        Outcome& failure) {
    std::string name = LastComponent(argument);
    if (name.empty()) {
        failure = UsageFailure(action, "'" + argument + "' names no file");
        return std::nullopt;
    }
    std::optional<std::string> gbk = GbkFromCommandLine(name);
    if (!gbk) {
        failure = UsageFailure(
            action, "'" + name + "' has characters that the terminal cannot store (GBK)");
    }
    // Empty when the conversion failed, with failure filled in above, so callers test this result
    // alone and return failure.
    return gbk;
}

// The library sends names with A to Z lowered; show the name the terminal gets.
std::string AsStored(std::string name) {
    // For messages only; the library is given the name as the user typed it, in GBK.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

Outcome RunList(const Session& session, bool deleted) {
    std::string action = deleted ? "ls --deleted" : "ls";
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    // The list call takes no buffer size, so the buffer has to hold the largest count the terminal
    // can report.
    std::vector<FileInfoRecord> records(kMaxFiles);
    std::int32_t count = 0;
    ResultCode code = TL_OK;
    {
        // The block ends the progress line before the table is printed. The routing is declared
        // after the bar and so is destroyed first, while the bar it was given still exists.
        // Progress goes to stderr, which leaves redirected output with the table alone.
        ProgressBar bar(deleted ? "listing deleted files" : "listing files", stderr, session.quiet);
        ProgressRouting routing(bar, target.port, target.deviceSelector);
        code = deleted
                   ? tlGetDelFileListMul(target.port, records.data(), &count, target.deviceSelector)
                   : tlGetNormalFileListMul(target.port, records.data(), &count,
                                            target.deviceSelector);
    }
    if (code != TL_OK) {
        return Failure(action, code);
    }
    // A negative count lists nothing, and a count beyond the buffer is cut to it.
    std::size_t shown = count < 0 ? 0 : std::min(static_cast<std::size_t>(count), kMaxFiles);
    PrintFileTable(records.data(), shown, deleted, stdout);
    return Success();
}

Outcome RunStat(const Session& session, const std::string& name) {
    std::string action = "stat " + name;
    Outcome failure;
    // The name is checked before a link is looked for, so a wrong argument is reported even with
    // no terminal connected.
    std::optional<std::string> terminalName = TerminalName(name, action, failure);
    if (!terminalName) {
        return failure;
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    FileInfoRecord record{};
    ResultCode code =
        tlGetFileInfoMul(target.port, terminalName->c_str(), &record, target.deviceSelector);
    if (code != TL_OK) {
        Outcome outcome = Failure(action, code);
        // The name has already passed TerminalName, so this code is read as a file the terminal
        // does not know and gets a hint of its own.
        if (code == TL_INVALID_PARAMETER) {
            outcome.hint = "The terminal has no file of that name; `termlink ls` lists its files.";
        }
        return outcome;
    }
    PrintFileDetails(record, stdout);
    return Success();
}

// The hint for a file command's ProtocolError (PrintFailure adds the one about interrupted runs).
std::string ProtocolErrorHint() {
    return "Check the name with `termlink ls`: a terminal refuses a file it does not hold.";
}

// Where get puts the file: LOCAL as a file, or, when LOCAL ends in a separator or names a
// folder, the terminal's name inside that folder. folderMade names the folder when it was made
// for this transfer (and goes again when it fails).
struct GetDestination {
    std::string path;
    // Stays empty when the folder was there before or none was needed, so callers may remove only
    // what is named here.
    std::string folderMade;
};

// Accepts both kinds of separator on either platform; an empty path ends in none.
bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Settles the PC path before anything is transferred. A LOCAL that is neither empty nor a folder
// is taken as it stands, an empty one means the current folder, and a folder gets the terminal's
// name appended. The folder is made here if it is missing, so a caller that fails later has to
// remove it through folderMade.
Outcome ChooseDestination(const std::string& action, const std::string& remote,
                          const std::string& gbkName, const std::string& localArgument,
                          GetDestination& destination) {
    std::string name = LastComponent(remote);
    // An empty argument is grouped with folders because the file then takes its terminal name too,
    // and that name needs the check below.
    bool intoFolder =
        localArgument.empty() || EndsWithSeparator(localArgument) || IsDirectory(localArgument);
    if (!intoFolder) {
        destination.path = localArgument;
        return Success();
    }
    // The file takes its terminal name on the PC: it must stay one name inside the folder.
    if (NameRefusal refusal = CheckPcFileName(gbkName); refusal != NameRefusal::kAccepted) {
        // Only a file saved under its terminal name can be refused here. An explicit LOCAL file
        // name has returned above, and that is the way out the hint offers.
        Outcome outcome = UsageFailure(
            action, std::string("cannot save it under its own name: ") + NameRefusalText(refusal));
        outcome.hint = "Name the PC file: termlink get REMOTE LOCAL.";
        return outcome;
    }
    if (localArgument.empty()) {
        destination.path = name;
        return Success();
    }
    std::string folder = localArgument;
    // "in//" becomes "in", while the last character is always kept so that the root "/" does not
    // turn into an empty path.
    while (folder.size() > 1 && EndsWithSeparator(folder)) {
        folder.pop_back();
    }
    if (!IsDirectory(folder)) {
        if (std::string reason = MakeFolder(folder); !reason.empty()) {
            // The code is borrowed for trouble on the PC's side; no library call returned it.
            return Failure(action, TL_FILE_OPEN_ERROR,
                           "cannot make the folder " + folder + ": " + reason);
        }
        // Set only after MakeFolder succeeded, so a folder that existed before is never taken for
        // one of ours.
        destination.folderMade = folder;
    }
    // The root still ends in its separator and gets no second one: "/" and "a.txt" give "/a.txt",
    // while "in" gets the platform's separator in between.
    destination.path = EndsWithSeparator(folder) ? folder + name : folder + kPathSeparator + name;
    return Success();
}

Outcome RunGet(const Session& session, const std::string& remote,
               const std::string& localArgument) {
    std::string action = "get " + remote;
    Outcome failure;
    std::optional<std::string> terminalName = TerminalName(remote, action, failure);
    if (!terminalName) {
        return failure;
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    GetDestination destination;
    // Comes after ResolveTarget because it may create a folder, which a run that finds no terminal
    // should not leave behind.
    if (Outcome chosen =
            ChooseDestination(action, remote, *terminalName, localArgument, destination);
        !chosen.ok) {
        return chosen;
    }
    const std::string& local = destination.path;
    // An interruption removes the folder made for the file, as a failure does.
    std::optional<PartFileGuard> folderGuard;
    if (!destination.folderMade.empty()) {
        // The guard is given a pointer into destination's string, which stays valid: destination
        // is declared earlier, so it outlives the guard, and it does not change from here on.
        folderGuard.emplace(destination.folderMade.c_str());
    }
    // The terminal's size of the file, for the progress line; its list entry costs one short
    // exchange, asked only when a progress line is drawn.
    std::optional<std::uint64_t> total;
    if (!session.quiet && IsTerminal(stderr)) {
        FileInfoRecord record{};
        // A failure is not reported here. The progress line then runs without a total, and the
        // transfer's own code decides the outcome.
        if (tlGetFileInfoMul(target.port, terminalName->c_str(), &record, target.deviceSelector) ==
            TL_OK) {
            total = record.size;
        }
    }
    ResultCode code = TL_OK;
    double seconds = 0;
    {
        // Into a temporary file first: a failed transfer must not empty an existing local file.
        ReplacementFile file(local);
        {
            ProgressBar bar("get " + CommandLineForDisplay(LastComponent(remote)), stderr,
                            session.quiet, total);
            ProgressRouting routing(bar, target.port, target.deviceSelector);
            // Upload is meant from the terminal's side: the file comes to the PC, and into the
            // temporary path, so the target is untouched until Commit.
            code = tlUploadFileMul(target.port, terminalName->c_str(), file.TemporaryPath().c_str(),
                                   target.deviceSelector);
            // Taken inside the block, while the bar still exists; the closing report needs it for
            // its summary.
            seconds = bar.Elapsed();
        }
        std::string reason;
        // Commit is tried only after a complete transfer. Its failure gets a report of its own,
        // since the library's code says TL_OK and would hide it.
        if (code == TL_OK && !file.Commit(reason)) {
            if (!destination.folderMade.empty()) {
                RemoveEmptyFolder(destination.folderMade);
            }
            return Failure(action, TL_FILE_OPEN_ERROR, reason);
        }
    }
    // Tested only after the block has closed: the ReplacementFile has been destroyed by then, and
    // a folder that still held its part file would not be empty.
    if (code != TL_OK) {
        // Nothing of a failed transfer stays: the part file is gone, and so is a folder made for
        // it.
        if (!destination.folderMade.empty()) {
            RemoveEmptyFolder(destination.folderMade);
        }
        Outcome outcome = Failure(action, code);
        if (code == TL_PROTOCOL_ERROR) {
            outcome.hint = ProtocolErrorHint();
        } else if (code == TL_FILE_OPEN_ERROR) {
            // The transfer's only file on the PC is the temporary one for this target, so the hint
            // points at the target's folder and not at the terminal.
            outcome.hint = "Check that the folder of " + local + " exists and can be written.";
        }
        return outcome;
    }
    // The size is read from the saved file, not from the terminal's entry, which was not even
    // asked for in a quiet run. If it cannot be read, 0 is shown.
    Report(session, "received %s into %s (%s)\n",
           CommandLineForDisplay(LastComponent(remote)).c_str(),
           CommandLineForDisplay(local).c_str(),
           TransferSummary(FileSize(local).value_or(0), seconds).c_str());
    return Success();
}

Outcome RunPut(const Session& session, const std::string& local,
               const std::string& remoteArgument) {
    std::string action = "put " + local;
    // The default name goes through the same checks as a typed one, so a LOCAL that the terminal
    // cannot store is refused until a REMOTE is given.
    std::string remote = remoteArgument.empty() ? LastComponent(local) : remoteArgument;
    Outcome failure;
    std::optional<std::string> terminalName = TerminalName(remote, action, failure);
    if (!terminalName) {
        return failure;
    }
    // Measured after the conversion because the limit is on GBK bytes: 14 two-byte characters and
    // ".txt" make 32 and are refused.
    if (terminalName->size() > kMaxNameBytes) {
        return UsageFailure(action,
                            "the terminal's file names hold at most 31 bytes; name the file on the "
                            "terminal with a shorter REMOTE");
    }
    std::optional<std::uint64_t> size = FileSize(local);
    // Either test may object. When only the size is missing there is no reason text, and the
    // message falls back to "not a regular file". Past this point size holds a value, which the
    // lines below rely on.
    if (std::string problem = WhyNotAFile(local); !size || !problem.empty()) {
        return Failure(
            action, TL_FILE_OPEN_ERROR,
            "cannot read " + local + ": " + (problem.empty() ? "not a regular file" : problem));
    }
    // The largest size that passes is 4,294,967,295 bytes. The test comes before the link is used,
    // so an oversized file costs no transfer.
    if (*size > 0xFFFFFFFFull) {
        return UsageFailure(action, "the terminal takes files of at most 4 GiB - 1 bytes");
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    ResultCode code = TL_OK;
    double seconds = 0;
    {
        // The total comes from the PC file, so the progress line needs no extra exchange with the
        // terminal, as it does in get.
        ProgressBar bar("put " + CommandLineForDisplay(LastComponent(local)), stderr, session.quiet,
                        *size);
        ProgressRouting routing(bar, target.port, target.deviceSelector);
        // The PC path is passed as typed and the terminal's name in GBK; mixing up these two
        // encodings would name a wrong file on one side.
        code = tlDownloadFileMul(target.port, local.c_str(), terminalName->c_str(),
                                 target.deviceSelector);
        seconds = bar.Elapsed();
    }
    if (code != TL_OK) {
        return Failure(action, code);
    }
    // The terminal's name is shown lowered: "Route.DBF" is reported as "route.dbf", the name that
    // `ls` will list.
    Report(session, "sent %s to the terminal as %s (%s)\n", CommandLineForDisplay(local).c_str(),
           CommandLineForDisplay(AsStored(LastComponent(remote))).c_str(),
           TransferSummary(*size, seconds).c_str());
    return Success();
}

Outcome RunRemove(const Session& session, const std::string& name, bool complete) {
    std::string action = (complete ? "rm --complete " : "rm ") + name;
    Outcome failure;
    std::optional<std::string> terminalName = TerminalName(name, action, failure);
    if (!terminalName) {
        return failure;
    }
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    // Both calls take the same arguments, but only tlDeleteFileMul leaves something that `restore`
    // can bring back, so the flag must not be swapped.
    ResultCode code =
        complete ? tlCompleteDelFileMul(target.port, terminalName->c_str(), target.deviceSelector)
                 : tlDeleteFileMul(target.port, terminalName->c_str(), target.deviceSelector);
    if (code != TL_OK) {
        Outcome outcome = Failure(action, code);
        outcome.hint =
            code == TL_PROTOCOL_ERROR ? ProtocolErrorHint() : "Check the name with `termlink ls`.";
        return outcome;
    }
    if (complete) {
        Report(session, "deleted %s completely\n",
               CommandLineForDisplay(AsStored(LastComponent(name))).c_str());
    } else {
        Report(session, "deleted %s; it stays in the recycle bin (`termlink ls --deleted`)\n",
               CommandLineForDisplay(AsStored(LastComponent(name))).c_str());
    }
    return Success();
}

// Serves both restore and purge, which differ in the library call and in the closing message. The
// terminal's files are addressed by name elsewhere, but here by their number in the bin.
Outcome RunRecycleBin(const Session& session, int number, bool restore) {
    std::string action = (restore ? "restore " : "purge ") + std::to_string(number);
    Target target;
    if (Outcome resolved = ResolveTarget(session.link, action, target); !resolved.ok) {
        return resolved;
    }
    // The bin's list names the file behind the number, for the success line.
    std::string deletedName;
    // Looked up before the restore, since a restored file is no longer in the bin's list. Purge
    // reports the number alone and saves the exchange.
    if (restore) {
        std::vector<FileInfoRecord> records(kMaxFiles);
        std::int32_t count = 0;
        // A failed listing is not an error of the command: deletedName stays empty, and the
        // restore goes ahead by number.
        if (tlGetDelFileListMul(target.port, records.data(), &count, target.deviceSelector) ==
            TL_OK) {
            std::size_t listed =
                count < 0 ? 0 : std::min(static_cast<std::size_t>(count), kMaxFiles);
            for (std::size_t i = 0; i < listed; ++i) {
                // The command line admits only 0 to 65535, so the cast to unsigned keeps the
                // value.
                if (records[i].number == static_cast<std::uint32_t>(number)) {
                    deletedName = RecordName(records[i], stdout);
                }
            }
        }
    }
    ResultCode code = restore ? tlRestoreFileMul(target.port, number, target.deviceSelector)
                              : tlDelRecyleFileMul(target.port, number, target.deviceSelector);
    if (code != TL_OK) {
        Outcome outcome = Failure(action, code);
        outcome.hint = "`termlink ls --deleted` lists the numbers of the deleted files.";
        return outcome;
    }
    if (!restore) {
        // deletedName is empty for a purge as well, so the purge has to be told apart first.
        Report(session, "removed file number %d from the recycle bin\n", number);
    } else if (deletedName.empty()) {
        Report(session, "restored deleted file number %d\n", number);
    } else {
        Report(session, "restored %s (deleted file number %d)\n", deletedName.c_str(), number);
    }
    return Success();
}

}  // namespace

// Registers the file subcommands. CLI11 runs a subcommand's callback while it parses the command
// line, and the callback leaves its result in session.outcome for the caller to read. The
// callbacks capture session by reference, so it must live until parsing is over.
void AddFileCommands(CLI::App& app, Session& session) {
    CLI::App* ls = app.add_subcommand(
        "ls",
        "List the terminal's files: number, size, date and name. With --deleted, list the files in "
        "its "
        "recycle bin instead; their numbers are what `restore` and `purge` take.");
    ls->group(kGroupFiles);
    // CLI11 keeps a reference to the variable it fills, and parsing happens after this function
    // has returned. A local variable would be gone by then; the callback's copy of the shared
    // pointer keeps the value alive. The other subcommands hold their arguments in the same way.
    auto deleted = std::make_shared<bool>(false);
    ls->add_flag("--deleted", *deleted,
                 "List the deleted files (the recycle bin) instead of the normal files.");
    // The flag is read inside the callback, after parsing; read at this point it would still be
    // false.
    ls->callback([&session, deleted] { session.outcome = RunList(session, *deleted); });

    CLI::App* stat =
        app.add_subcommand("stat", "Show one file of the terminal: name, number, size, date.");
    stat->group(kGroupFiles);
    auto statName = std::make_shared<std::string>();
    stat->add_option("NAME", *statName, "The file's name on the terminal.")->required();
    stat->callback([&session, statName] { session.outcome = RunStat(session, *statName); });

    CLI::App* get = app.add_subcommand("get",
                                       "Copy a file from the terminal to the PC. An existing LOCAL "
                                       "file is replaced only when the whole "
                                       "file has arrived.");
    get->group(kGroupFiles);
    auto getRemote = std::make_shared<std::string>();
    auto getLocal = std::make_shared<std::string>();
    get->add_option("REMOTE", *getRemote, "The file's name on the terminal.")->required();
    // Not required: when it is left out getLocal stays empty, which ChooseDestination takes as the
    // current folder.
    get->add_option(
        "LOCAL", *getLocal,
        "Where to put it on the PC: a file name, or a folder (a name ending in / or an existing "
        "folder; a missing last folder is made) to put it into under its terminal name. Default: "
        "its terminal name in the current folder.");
    get->callback([&session, getRemote, getLocal] {
        session.outcome = RunGet(session, *getRemote, *getLocal);
    });

    CLI::App* put = app.add_subcommand("put",
                                       "Copy a file from the PC to the terminal. The terminal "
                                       "stores names in lower case, at most 31 "
                                       "bytes, without folders.");
    put->group(kGroupFiles);
    auto putLocal = std::make_shared<std::string>();
    auto putRemote = std::make_shared<std::string>();
    put->add_option("LOCAL", *putLocal, "The file on the PC.")->required();
    // Not required: RunPut takes an empty string as a sign to derive the name from LOCAL.
    put->add_option("REMOTE", *putRemote,
                    "Its name on the terminal. Default: the last part of LOCAL.");
    put->callback([&session, putLocal, putRemote] {
        session.outcome = RunPut(session, *putLocal, *putRemote);
    });

    CLI::App* rm = app.add_subcommand(
        "rm",
        "Delete a file on the terminal. It goes to the terminal's recycle bin (see `ls --deleted`, "
        "`restore`) unless --complete is given.");
    rm->group(kGroupFiles);
    auto rmName = std::make_shared<std::string>();
    // Starts as false, so a file is deleted for good only when the flag is given.
    auto rmComplete = std::make_shared<bool>(false);
    rm->add_option("NAME", *rmName, "The file's name on the terminal.")->required();
    rm->add_flag("--complete", *rmComplete,
                 "Delete the file for good, without keeping it in the recycle bin.");
    rm->callback([&session, rmName, rmComplete] {
        session.outcome = RunRemove(session, *rmName, *rmComplete);
    });

    CLI::App* restore =
        app.add_subcommand("restore", "Bring a deleted file back from the terminal's recycle bin.");
    restore->group(kGroupFiles);
    auto restoreNumber = std::make_shared<int>(0);
    // The range check makes CLI11 refuse a number outside 0 to 65535 before the callback runs, so
    // RunRecycleBin never sees a negative one.
    restore
        ->add_option("NUMBER", *restoreNumber,
                     "The deleted file's number, as `termlink ls --deleted` shows it.")
        ->required()
        ->check(CLI::Range(0, 65535));
    restore->callback([&session, restoreNumber] {
        session.outcome = RunRecycleBin(session, *restoreNumber, true);
    });

    CLI::App* purge = app.add_subcommand(
        "purge", "Remove a deleted file from the terminal's recycle bin for good.");
    purge->group(kGroupFiles);
    auto purgeNumber = std::make_shared<int>(0);
    purge
        ->add_option("NUMBER", *purgeNumber,
                     "The deleted file's number, as `termlink ls --deleted` shows it.")
        ->required()
        ->check(CLI::Range(0, 65535));
    // The last argument alone separates this from restore: false removes the file for good.
    purge->callback(
        [&session, purgeNumber] { session.outcome = RunRecycleBin(session, *purgeNumber, false); });
}

}  // namespace termlink::cli
