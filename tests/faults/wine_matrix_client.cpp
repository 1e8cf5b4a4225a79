// The Windows half of the fault matrix under wine: the serial half of the matrix (every step
// of the fault table with every kind of fault) through termlink.dll, on every COM port whose
// simulated terminal the native half (wine_terminal_host.cpp) serves, one thread each. The
// Windows build reaches USB terminals only through the USB driver's device interfaces, which
// wine does not have: the USB half runs natively only. Not a test of its own.
#include <doctest.h>

#include <windows.h>

#include <memory>
#include <thread>

#include "checkpoints.h"
#include "fault_cases.h"
#include "process_holdings_win32.h"
#include "terminal_control_proxy_win32.h"

using namespace termlink;
using namespace termlink::testing;

TEST_CASE(
    "every fault at every answer step over COM ports: documented codes, files, closed "
    "ports, no handle left") {
    HostLink host;
    const std::vector<std::int32_t> ports = host.Ports();
    REQUIRE(!ports.empty());
    TemporaryFolder pc("termlink-faults-");
    REQUIRE(pc.Ready());
    Findings findings;
    // Counted while every thread is alive and has made its first call through the library (a
    // clock read), and again when all are done with their cases: the runtime sets some things
    // up once, when the threads first meet in it.
    std::string how;
    std::size_t handlesBefore = 0;
    std::size_t handlesAfter = 0;
    {
        CaseQueue cases(AllCases(false));
        Checkpoints checkpoints(static_cast<int>(ports.size()));
        std::vector<std::unique_ptr<TerminalControlProxy>> terminals;
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const std::string folder = pc.Path("serial-" + std::to_string(ports[i]));
            CreateDirectoryA(folder.c_str(), nullptr);
            terminals.push_back(std::make_unique<TerminalControlProxy>(host, ports[i]));
            threads.emplace_back([&, i, folder] {
                RunTarget target{*terminals[i], ports[i], 0, folder};
                command_runs::ReadClock(target, {});
                checkpoints.Reach();
                RunCases(target, cases, false, findings);
                checkpoints.Reach();
            });
        }
        checkpoints.MeasureWhenAllWait([&] { handlesBefore = HandlesHeld(&how); });
        checkpoints.MeasureWhenAllWait([&] { handlesAfter = HandlesHeld(&how); });
        for (auto& thread : threads)
            thread.join();
    }
    for (const std::string& problem : findings.problems)
        FAIL_CHECK(problem);
    MESSAGE("COM ports: " << ports.size() << ", cases run: " << findings.casesRun.load()
                          << ", faults survived: " << findings.survived.load()
                          << ", serial handshakes missed and run again: "
                          << findings.handshakesMissed.load()
                          << ", handles before: " << handlesBefore << ", after: " << handlesAfter
                          << " (counted by " << how << ")");
    CHECK(findings.casesRun == static_cast<int>(AllCases(false).size()));
    CHECK(handlesBefore != 0);
    // The threading runtime makes an event for a lock the first time two threads meet at it,
    // which may first happen late in the run: at most a few, one per lock, where a handle left
    // by the library would grow with the cases (306 of them, most failing on purpose).
    CHECK(handlesAfter <= handlesBefore + ports.size());
}
