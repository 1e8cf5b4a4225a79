// error: what a result code means.
#include <cstdio>

#include "commands.h"

namespace termlink::cli {
namespace {

// The names programs use for the codes (include/termlink.h).
const char* CodeName(ResultCode code) {
    switch (code) {
        case TL_OK: return "Ok";
        case TL_INVALID_PARAMETER: return "InvalidParameter";
        case TL_FILE_FORMAT_ERROR: return "FileFormatError";
        case TL_TIMEOUT: return "Timeout";
        case TL_PROTOCOL_ERROR: return "ProtocolError";
        case TL_FILE_OPEN_ERROR: return "FileOpenError";
        case TL_PORT_INIT_ERROR: return "PortInitError";
        case TL_PORT_IN_USE: return "PortInUse";
        case TL_NO_DEVICE: return "NoDevice";
        case TL_WRITE_FAILED: return "WriteFailed";
        case TL_READ_FAILED: return "ReadFailed";
        case TL_LEGACY_UNAVAILABLE: return "LegacyUnavailable";
        default: return nullptr;
    }
}

Outcome RunError(ResultCode code) {
    std::string line = std::to_string(code);
    if (const char* name = CodeName(code)) {
        line += std::string(" ") + name;
    }
    line += ": " + LibraryMessage(code, stdout);
    std::printf("%s\n", line.c_str());
    return Success();
}

}  // namespace

void AddHelpCommands(CLI::App& app, Session& session) {
    CLI::App* error = app.add_subcommand(
        "error", "Show what a result code of the library means, e.g. `termlink error -107`.");
    error->group(kGroupHelp);
    error->footer("");
    auto code = std::make_shared<std::int32_t>(0);
    error->add_option("CODE", *code, "The result code, e.g. -102.")->required();
    error->callback([&session, code] { session.outcome = RunError(*code); });
}

}  // namespace termlink::cli
