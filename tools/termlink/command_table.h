// The whole command line: global options (-p, -d) and every subcommand group.
#pragma once

#include <CLI/CLI.hpp>

#include "commands.h"

namespace termlink::cli {

void BuildCommandLine(CLI::App& app, Session& session);

}  // namespace termlink::cli
