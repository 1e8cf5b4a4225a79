// termsim: a handheld terminal on the far side of a serial or USB link, for developing and
// testing PC programs without a handheld. See docs/termsim.md.
#include <CLI/CLI.hpp>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

#include "answer_steps.h"
#include "command_line_values.h"
#include "plug_commands.h"
#include "simulator.h"

namespace termsim = termlink::termsim;

namespace {

// The text ends with a newline after "Steps of each command:", so the step list that main appends
// from AnswerStepHelp starts on a line of its own.
constexpr const char* kFooter = R"(Fault plan (--fault, repeatable):
  COMMAND:STEP[#WHICH]=ACTION[:VALUE][*TIMES]
  COMMAND  a command letter, or C for the serial handshake
  WHICH    the n-th time the step comes within one command (default 1), or *
  ACTION   silent | late:MS | wrong[:0xNN] | ff | short[:N] | cut
  TIMES    how many commands it hits (default 1), or * for every one
  e.g. --fault 1:ack-header=wrong  --fault 2:block#2=silent  --fault 6:final=ff
USB terminals are pulled out and put back with lines on standard input:
  unplug WHO | plug WHO | list       WHO: an index (0, 1, ...) or a name (term-03)
Steps of each command:
)";

// wine links com1 to com4 to the machine's serial devices at each server start.
constexpr int kFirstPortWineLeavesAlone = 5;

// Gives one path per line in index order, each ended by a newline, the last one too. This is the
// whole content of the ready file, so a script can read it line by line.
std::string DevicePaths(termsim::Simulator& simulator) {
    std::string text;
    for (std::size_t i = 0; i < simulator.Count(); ++i)
        text += simulator.Terminal(i).DevicePath() + "\n";
    return text;
}

}  // namespace

// Checks the whole command line before anything is started, so a bad option leaves no pty or
// device folder behind. After that the terminals serve on their own threads, and this thread only
// sets them up, prints how to reach them and sleeps until a signal comes. It returns 0 after a
// stop by signal, 1 when the simulator cannot be made and 2 for a command line that cannot be
// used.
int main(int argc, char** argv) {
    CLI::App app{"termsim: a simulated handheld terminal on a pty (serial) or a USB device folder"};
    app.footer(std::string(kFooter) + termsim::AnswerStepHelp());

    bool serial = false;
    std::string usbRoot;
    int port = 1;
    int count = 1;
    std::string store;
    bool log = false;
    std::string readyFile;
    std::string clock = "fixed";
    std::vector<std::string> faultTexts;
    std::vector<std::string> systemItems;
    std::vector<std::string> machineItems;
    termsim::TerminalOptions options;
    // These four are parsed as plain unsigned numbers, starting from the defaults in Choices, and
    // narrowed only after their range checks. So --name-field 256 is refused with a message
    // instead of wrapping to 0 in eight bits.
    unsigned nameField = options.choices.nameFieldLength;
    unsigned blockSize = options.choices.blockSize;
    unsigned entrySize = options.choices.entrySize;
    unsigned recordSize = options.choices.recordSize;

    auto* serialOption = app.add_flag("--serial", serial, "serve on a pty (prints its path)");
    auto* usbOption =
        app.add_option("--usb", usbRoot, "serve USB terminals as device folders under DIR");
    // Giving both links is refused by the parser itself. Giving neither is not, which is why that
    // case is tested by hand after the parse.
    serialOption->excludes(usbOption);
    app.add_option("--port", port, "serial: the COM port number the PC uses for the first pty")
        ->check(CLI::Range(1, 254));
    app.add_option("--count", count, "how many terminals (USB folders or ptys)")
        ->check(CLI::Range(1, 256));
    app.add_option("--store", store,
                   "seed the files from DIR and keep them there (bin: DIR/.recycle)");
    app.add_flag("--log", log, "print every exchange step: command, step, direction, bytes");
    app.add_option("--ready-file", readyFile,
                   "write the pty path or device folders to FILE when ready");
    app.add_option("--clock", clock,
                   "fixed (2024-06-01 08:00:00), now, or \"YYYY-MM-DD HH:MM:SS\"");
    app.add_option("--fault", faultTexts, "a fault at a named step (see below)");
    app.add_option("--name-field", nameField, "name-field length N announced by the file commands")
        ->check(CLI::Range(1, 255));
    app.add_option("--block-size", blockSize, "block size of files and memory")
        ->check(CLI::Range(0, 65535));
    app.add_option("--entry-size", entrySize, "entry size E of the file lists")
        ->check(CLI::Range(0, 255));
    app.add_option("--record-size", recordSize, "size of one data record")
        ->check(CLI::Range(0, 65535));
    app.add_option("--grant-limit", options.choices.memoryGrantLimit,
                   "most bytes granted to a memory upload");
    app.add_option("--answer-delay", options.choices.answerDelayMs,
                   "milliseconds before every answer");
    app.add_option("--idle-timeout", options.choices.idleTimeoutMs,
                   "milliseconds of PC silence after which a command is given up");
    // Zero lies outside the accepted range, so full speed, for which baud stays 0, is had by
    // leaving the option out.
    app.add_option(
           "--baud", options.baud,
           "pace the link like a serial line of RATE baud, 8N1 (115200: 11,520 bytes/s); default: "
           "full speed")
        ->type_name("RATE")
        ->check(CLI::Range(300u, 4000000u));
    app.add_option("--sys-item", systemItems, "system item: N=TEXT, N=u32:NUMBER or N=hex:BYTES");
    app.add_option("--mach-item", machineItems,
                   "machine item: N=TEXT, N=u32:NUMBER or N=hex:BYTES");

    // The help goes to standard error here, and the exit code is 2, because a call without
    // arguments has not said what to serve.
    if (argc <= 1) {
        std::cerr << app.help();
        return 2;
    }
    try {
        app.parse(argc, argv);
        // Thrown inside the try block so that a missing link gets the same message form and exit
        // code as the parser's own errors.
        if (!serial && usbRoot.empty())
            throw CLI::ValidationError("--serial or --usb DIR is needed");
    } catch (const CLI::ParseError& error) {
        // --help ends with 0; a command line that cannot be understood with 2, as termlink's.
        if (error.get_exit_code() == 0) return app.exit(error);
        std::cerr << "termsim: " << error.what() << "\n  `termsim --help` shows the options.\n";
        return 2;
    }

    // The casts lose nothing: the range checks above keep the first and third values within 255
    // and the other two within 65535.
    options.choices.nameFieldLength = static_cast<std::uint8_t>(nameField);
    options.choices.blockSize = static_cast<std::uint16_t>(blockSize);
    options.choices.entrySize = static_cast<std::uint8_t>(entrySize);
    options.choices.recordSize = static_cast<std::uint16_t>(recordSize);
    options.storeFolder = store;
    // One error text serves the clock, the faults and the items; each failing parser fills it, and
    // it is printed at once before leaving.
    std::string error;
    if (!termsim::ParseClock(clock, &options.clock, &error)) {
        std::cerr << "termsim: " << error << "\n";
        return 2;
    }
    // Every terminal later copies this list into a fault plan of its own. With --count 3, a fault
    // that hits one command can therefore strike once on each of the three terminals.
    for (const auto& text : faultTexts) {
        const auto fault = termsim::ParseFault(text, &error);
        if (!fault) {
            std::cerr << "termsim: " << error << "\n";
            return 2;
        }
        options.faults.push_back(*fault);
    }
    std::vector<termsim::ItemSetting> items;
    // Both lists go through the same parser, and only the set tells them apart. The pairs hold
    // pointers, so the lists of texts are not copied.
    for (const auto& [texts, set] : {std::make_pair(&systemItems, termsim::ItemSet::System),
                                     std::make_pair(&machineItems, termsim::ItemSet::Machine)}) {
        for (const auto& text : *texts) {
            const auto item = termsim::ParseItemSetting(text, set, &error);
            if (!item) {
                std::cerr << "termsim: " << error << "\n";
                return 2;
            }
            items.push_back(*item);
        }
    }

    // Signals are taken by sigwait below; every thread started from here on has them blocked.
    sigset_t signals;
    // The set has to be emptied before signals are added, as its content is undefined until then.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // This must stay ahead of the simulator's creation, because threads inherit the mask they are
    // started with. A serving thread with SIGINT unblocked could take Ctrl-C by its default action
    // and end the process before the cleanup at the end of main. A signal that comes during the
    // setup stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto simulator = serial ? termsim::Simulator::Serial(port, options, count)
                            : termsim::Simulator::Usb(count, options, usbRoot);
    // Both factories return an object even on failure, so the error is asked for here. Terminals
    // started before the failing one are stopped by the simulator's destructor on return.
    if (!simulator->Ready()) {
        std::cerr << "termsim: " << simulator->Error() << "\n";
        return 1;
    }
    // The log sinks and the plug reader hold references to this mutex from other threads. Both are
    // torn down by the resets at the end of main, while the mutex still exists.
    std::mutex printMutex;
    // The terminals are serving already, but their paths are announced only after this loop. A PC
    // program that waits for the output or the ready file finds the items in place.
    for (std::size_t i = 0; i < simulator->Count(); ++i) {
        auto& terminal = simulator->Terminal(i);
        for (const auto& item : items)
            terminal.Model().SetItem(item.set, item.item, item.value);
        if (log) {
            // Each terminal logs from its own thread, so the lock keeps lines whole, and the flush
            // lets a reader on a pipe see each step as it happens.
            terminal.Log().SetSink([&printMutex](const std::string& line) {
                std::lock_guard<std::mutex> lock(printMutex);
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            });
        } else {
            terminal.Log().SetKeeping(
                false);  // nobody reads the lines: the steps skip building them
        }
    }

    for (std::size_t i = 0; i < simulator->Count(); ++i) {
        auto& terminal = simulator->Terminal(i);
        if (serial) {
            // Has to count the way Simulator::Serial does: --port 5 with --count 3 gives COM5,
            // COM6 and COM7.
            const int n = port + static_cast<int>(i);
            std::printf("termsim: COM%d terminal on %s\n", n, terminal.DevicePath().c_str());
            std::printf("  Linux build: export TERMLINK_COM%d=%s\n", n,
                        terminal.DevicePath().c_str());
            if (n >= kFirstPortWineLeavesAlone) {
                std::printf(
                    "  Windows build under wine: ln -sf %s \"$WINEPREFIX/dosdevices/com%d\"\n",
                    terminal.DevicePath().c_str(), n);
            } else {
                // wine points com1 to com4 at the machine's serial devices again whenever its
                // server starts, and the link made by hand is gone.
                std::printf(
                    "  Windows build under wine: COM%d is re-linked by wine at each server start; "
                    "serve on "
                    "--port %d or higher, or set it in the prefix:\n"
                    "    wine reg add 'HKLM\\Software\\Wine\\Ports' /v COM%d /d %s /f\n",
                    n, kFirstPortWineLeavesAlone, n, terminal.DevicePath().c_str());
            }
        } else {
            std::printf("termsim: USB terminal %s in %s\n", terminal.Name().c_str(),
                        terminal.DevicePath().c_str());
        }
    }
    if (!serial) std::printf("  export TERMLINK_USB_DIR=%s\n", simulator->UsbRoot().c_str());
    std::printf("termsim: serving; Ctrl-C stops\n");
    // Standard output is buffered when it is a pipe or a file, so without this flush a waiting
    // script might not see the paths while the program sits in sigwait.
    std::fflush(stdout);

    // Written once the terminals are serving and set up, so the file can be taken as the sign to
    // begin. The stream closes at the end of this block, which completes the file.
    if (!readyFile.empty()) {
        std::ofstream ready(readyFile, std::ios::trunc);
        ready << DevicePaths(*simulator);
    }

    // USB terminals are pulled out and put back with commands on standard input.
    std::unique_ptr<termsim::PlugCommandReader> plugCommands;
    // Serial terminals refuse to be plugged or unplugged, so in serial mode standard input is left
    // unread.
    if (!serial) {
        plugCommands = std::make_unique<termsim::PlugCommandReader>(
            *simulator, STDIN_FILENO, [&printMutex](const std::string& line) {
                std::lock_guard<std::mutex> lock(printMutex);
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            });
    }

    int received = 0;
    // The main thread sleeps here for the whole run. The end of standard input ends only the plug
    // reader, not the program.
    sigwait(&signals, &received);
    // The reader's thread uses the simulator by reference, so it has to be joined before the
    // simulator goes. That takes up to one poll interval, or longer if a command is still running.
    plugCommands.reset();
    simulator.reset();  // stops the terminals, closes the ptys, removes the device folders
    // Removed after the simulator, so once this file is gone the ptys and device folders have been
    // taken down too.
    if (!readyFile.empty()) std::remove(readyFile.c_str());
    std::printf("termsim: stopped\n");
    return 0;
}
