// Which terminals are docked now: the USB terminals that tlGetMachListMul lists, and the
// serial ports named on the command line where a terminal answers.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "dock_job.h"

namespace termlink::cli {

std::string UsbKey(std::int32_t selector);  // "usb:2903"

// serialPorts: the ports to look at. A serial port in `busy` (a job holds it, and a COM port
// opens only once) counts as docked without asking; every other one is asked for the
// terminal's number, which takes a moment when nothing answers.
std::vector<DockLink> DockedTerminals(const std::vector<std::int32_t>& serialPorts,
                                      const std::set<std::string>& busy);

}  // namespace termlink::cli
