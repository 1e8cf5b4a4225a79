// The Windows half of the wine end-to-end test: every export of the family through
// termlink.dll against the simulated terminal that the native half serves behind COM4.
// Not a test of its own: wine_termsim_test (native build) starts it and checks the terminal.
#include <doctest.h>

#include "termsim_session.h"

using namespace termlink;
using namespace termlink::testing;

TEST_CASE("every export over a COM port to the simulator") {
    constexpr int kSimulatorPort = 4;
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    RunSession(kSimulatorPort, 0, folder.Root());
}
