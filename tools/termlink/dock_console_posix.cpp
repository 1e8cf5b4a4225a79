/*
 * The answer rests on IsTerminal alone, with no mode to switch on.
 */
#include "dock_console.h"

#include "host.h"

namespace termlink::cli {

bool CanDrawLiveTable(std::FILE* stream) { return IsTerminal(stream); }

}  // namespace termlink::cli
