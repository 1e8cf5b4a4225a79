// Every answer step of the simulator's step table is one that its command really reaches: a
// fault planned at any (command, step) of the table fires there and shows in the exchange log.
// A handler whose step drifted from the table would leave its fault unfired.
#include <doctest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "answer_steps.h"
#include "no_stray_ports.h"
#include "simulator.h"
#include "termlink.h"
#include "test_files.h"

namespace termsim = termlink::termsim;

using namespace termlink::testing;

namespace {

constexpr std::int32_t kUsb = 255;
constexpr std::int32_t kSerialPort = 2;

// The terminal every row starts from: a file a.txt (number 1, several blocks), old.txt
// (number 2) in the recycle bin, blocks of 256 bytes and records of 16.
termsim::TerminalOptions Options() {
    termsim::TerminalOptions options;
    options.choices.blockSize = 256;
    options.choices.recordSize = 16;
    return options;
}

void Seed(termsim::TerminalModel& model) {
    REQUIRE(model.PutFile("a.txt", Pattern(600, 3)).has_value());
    REQUIRE(model.PutFile("old.txt", Bytes{1}).has_value());
    REQUIRE(model.DeleteFile("old.txt"));
}

// A call of the library that takes its command through every answer step; `pc` is a folder
// holding "in.bin" (600 bytes) and "in.dat" (three records).
using Call = std::function<ResultCode(const TemporaryFolder& pc)>;

const std::map<char, Call>& CallsByCommand() {
    static const std::map<char, Call> calls = {
        {'C',
         [](const TemporaryFolder&) {
             std::uint8_t clock[6] = {};
             return tlGetDateTime(kSerialPort, clock);
         }},
        {'E',
         [](const TemporaryFolder&) {
             std::uint8_t clock[6] = {};
             return tlGetDateTime(kUsb, clock);
         }},
        {'7',
         [](const TemporaryFolder&) {
             const std::uint8_t clock[6] = {25, 2, 28, 23, 59, 30};
             return tlSetDateTime(kUsb, clock);
         }},
        {'A',
         [](const TemporaryFolder&) {
             char text[256] = {};
             return tlGetMachInfo(kUsb, 9, text);
         }},
        {'0',
         [](const TemporaryFolder&) {
             char text[256] = {};
             return tlGetMachSysInfo(kUsb, 4, text);
         }},
        {'H', [](const TemporaryFolder&) { return tlSetMachInfo(kUsb, 1, "abcdefgh"); }},
        {'G', [](const TemporaryFolder&) { return tlSetMachSysInfo(kUsb, 6, "87654321"); }},
        {'1',
         [](const TemporaryFolder& pc) {
             return tlDownloadFile(kUsb, pc.Path("in.bin").c_str(), "x.bin");
         }},
        {'2',
         [](const TemporaryFolder& pc) {
             return tlUploadFile(kUsb, "a.txt", pc.Path("out.bin").c_str());
         }},
        {'4',
         [](const TemporaryFolder&) {
             FileInfoRecord records[4] = {};
             std::int32_t count = 0;
             return tlGetNormalFileList(kUsb, records, &count);
         }},
        {'5',
         [](const TemporaryFolder&) {
             FileInfoRecord records[4] = {};
             std::int32_t count = 0;
             return tlGetDelFileList(kUsb, records, &count);
         }},
        {'F',
         [](const TemporaryFolder&) {
             FileInfoRecord record = {};
             return tlGetFileInfo(kUsb, "a.txt", &record);
         }},
        {'3', [](const TemporaryFolder&) { return tlDeleteFile(kUsb, "a.txt"); }},
        {'Q', [](const TemporaryFolder&) { return tlCompleteDelFile(kUsb, "a.txt"); }},
        {'6', [](const TemporaryFolder&) { return tlRestoreFile(kUsb, 2); }},
        {'D', [](const TemporaryFolder&) { return tlDelRecyleFile(kUsb, 2); }},
        {'@',
         [](const TemporaryFolder&) {
             std::vector<std::uint8_t> buffer(600);
             std::int32_t length = 600;
             return tlUploadMemory(kUsb, 2, 0x1000, &length, buffer.data());
         }},
        {'9',
         [](const TemporaryFolder&) {
             const Bytes data = Pattern(600, 4);
             return tlDownloadMemory(kUsb, 3, 0x1000, 600, data.data());
         }},
        {'I',
         [](const TemporaryFolder& pc) {
             return tlUploadData(kUsb, 5, 7, pc.Path("out.dat").c_str());
         }},
        {'P',
         [](const TemporaryFolder& pc) {
             return tlDownloadData(kUsb, 5, 7, pc.Path("in.dat").c_str());
         }},
    };
    return calls;
}

std::size_t CountLines(termsim::SimulatedTerminal& terminal, const std::string& part) {
    const auto lines = terminal.Log().Lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

}  // namespace

TEST_CASE("a fault at every step of the step table fires at that step of its command") {
    NoStrayPorts ports;
    TemporaryFolder pc("termsim-steps-");
    REQUIRE(WriteWholeFile(pc.Path("in.bin"), Pattern(600, 5)));
    REQUIRE(WriteWholeFile(pc.Path("in.dat"), Pattern(3 * 16, 6)));

    for (const auto& [command, steps] : termsim::AnswerStepTable()) {
        if (steps.empty()) continue;  // start program answers nothing
        const auto call = CallsByCommand().find(command);
        REQUIRE_MESSAGE(call != CallsByCommand().end(),
                        "no call of the library sends command " << command);
        for (const termsim::AnswerStep step : steps) {
            // Answered a millisecond late: the fault is logged with the answer, and the
            // command still completes, so every later step is reached as well.
            const std::string clause =
                std::string(1, command) + ":" + termsim::NameOf(step) + "=late:1";
            CAPTURE(clause);
            std::string error;
            const auto fault = termsim::ParseFault(clause, &error);
            REQUIRE_MESSAGE(fault.has_value(), error);

            const bool serial = command == 'C';
            auto simulator = serial ? termsim::Simulator::Serial(kSerialPort, Options())
                                    : termsim::Simulator::Usb(1, Options());
            REQUIRE_MESSAGE(simulator->Ready(), simulator->Error());
            auto& terminal = simulator->Terminal();
            Seed(terminal.Model());
            terminal.Faults().Add(*fault);

            CHECK(call->second(pc) == TL_OK);
            CHECK(CountLines(terminal, std::string(1, command) + " " + termsim::NameOf(step) +
                                           " T->PC") >= 1);
            CHECK(CountLines(terminal, "fault " + termsim::DescribeFault(*fault)) == 1);
        }
    }
}
