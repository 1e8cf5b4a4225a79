// apphost: runs the widgetdemo terminal image (or another image for the same OS) on the PC.
//
//   apphost IMAGE [--keys SCRIPT] [--png FILE] [--trace] [--state] [--font FILE] [--screen WxH]
//
// Prints the dialog's end value and how the run ended; --trace adds every service call, --state
// the widgets as they were left, --png writes the screen as a picture. The exit status is 0 when
// the image ended by resetting the terminal, 1 when the host had to stop it, 2 for usage errors.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "app_host.h"
#include "png_file.h"
#include "widget_state_text.h"

namespace apphost = termlink::apphost;

namespace {

constexpr int kExitReset = 0;
constexpr int kExitStopped = 1;
constexpr int kExitUsage = 2;

// The defaults here are what a run uses when an option is absent. main binds CLI11 options to
// these fields by reference, so the object has to outlive the parse. fillByte is an int that
// main's Range(0, 255) check bounds, so the cast to a byte in Run loses nothing.
struct CommandLine {
    std::string image;
    std::string input;
    std::string png;
    std::string font = apphost::kDefaultGlyphFile;
    std::string screen = "320x320";
    bool trace = false;
    bool state = false;
    int fillByte = 0xA5;
};

// The result has to be exactly three conversions. The fourth one, extra, exists only to catch
// trailing characters: "320x240" fills three and passes, "320x" fills two, and "320x240p" fills
// all four and is refused. width and height may already be overwritten when this returns false, so
// a caller must not use them then.
bool ParseScreen(const std::string& text, int& width, int& height) {
    char separator = 0;
    char extra = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &width, &separator, &height, &extra) == 3 &&
           (separator == 'x' || separator == 'X');
}

// Everything that can be refused (image, script, screen size) is checked before a host exists, and
// each refusal returns kExitUsage with nothing printed to standard output. Results go to std::cout
// and complaints to std::cerr, so the report can be piped cleanly.
int Run(const CommandLine& options) {
    auto image = apphost::LoadImageFile(options.image);
    if (!image) {
        std::cerr << "apphost: " << image.ErrorMessage() << "\n";
        return kExitUsage;
    }
    auto input = apphost::ParseInputScript(options.input);
    if (!input) {
        std::cerr << "apphost: " << input.ErrorMessage() << "\n";
        return kExitUsage;
    }
    apphost::HostOptions host;
    host.input = std::move(*input);
    host.machine.fillByte = static_cast<std::uint8_t>(options.fillByte);
    if (!ParseScreen(options.screen, host.screenWidth, host.screenHeight)) {
        std::cerr << "apphost: --screen wants WIDTHxHEIGHT, not '" << options.screen << "'\n";
        return kExitUsage;
    }
    // Glyphs matter only for the picture, so the font file is not touched without --png. A font
    // that cannot be loaded is only a warning: host.glyphs keeps its default and the run goes
    // ahead.
    if (!options.png.empty()) {
        auto glyphs = apphost::GlyphSource::Load(options.font);
        if (glyphs) {
            host.glyphs = std::make_shared<const apphost::GlyphSource>(std::move(*glyphs));
        } else {
            std::cerr << "apphost: " << glyphs.ErrorMessage() << "; texts are drawn as boxes\n";
        }
    }
    // host is moved from here, so later steps read what they need from options or from appHost.
    auto created = apphost::AppHost::Create(*image, std::move(host));
    if (!created) {
        std::cerr << "apphost: " << created.ErrorMessage() << "\n";
        return kExitUsage;
    }
    apphost::AppHost& appHost = **created;
    // The run has to finish before the trace, widgets and screen are read below. They are then
    // printed for a stopped run as well as for one that ended in a reset.
    const apphost::RunReport report = appHost.Run();

    if (options.trace) {
        std::cout << "--- service calls\n" << apphost::FormatTrace(appHost.Trace());
    }
    if (options.state) {
        std::cout << "--- widgets\n" << apphost::FormatWidgetState(appHost.Windows());
    }
    // The test is for presence, not for the value, so an end value of 0 prints as "0" and only a
    // missing one as "none".
    std::cout << "end value: " << (report.endValue ? std::to_string(*report.endValue) : "none")
              << "\n";
    std::cout << "peak stack: " << report.peakStackBytes << " of " << apphost::kImageStackBytes
              << " bytes\n";
    std::cout << (report.outcome == apphost::RunReport::Outcome::TerminalReset ? "ended: "
                                                                               : "stopped: ")
              << report.message << "\n";
    // The picture is written whatever the outcome. If it cannot be written the status is 1, even
    // when the image itself ended with a reset.
    if (!options.png.empty()) {
        auto written = apphost::WritePng(options.png, appHost.Screen());
        if (!written) {
            std::cerr << "apphost: " << written.ErrorMessage() << "\n";
            return kExitStopped;
        }
        std::cout << "picture: " << options.png << "\n";
    }
    return report.outcome == apphost::RunReport::Outcome::TerminalReset ? kExitReset : kExitStopped;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Runs a terminal application image in an emulated Cortex-M4 and plays the terminal OS for "
        "it."};
    CommandLine options;
    app.add_option("image", options.image, "application image (.bin, the loaded bytes)")
        ->required();
    app.add_option(
        "-k,--keys,--input", options.input,
        "input script: enter, escape, key:N, keydown:N, keyup:N, click:ID, press:ID, release:ID, "
        "repaint (ID: ok, cancel or a number), separated by commas");
    app.add_option("--png", options.png, "write the screen to this PNG file");
    app.add_flag("-t,--trace", options.trace, "print every service call and call into the image");
    app.add_flag("-s,--state", options.state, "print the widgets as the run left them");
    app.add_option("--font", options.font, "GNU Unifont .hex file for screen texts")
        ->capture_default_str();
    app.add_option("--screen", options.screen, "screen size WIDTHxHEIGHT")->capture_default_str();
    app.add_option("--fill", options.fillByte, "byte that memory holds before the image is loaded")
        ->check(CLI::Range(0, 255))
        ->capture_default_str();
    // CLI11 reports --help through the same exception as real mistakes. app.exit prints the
    // fitting text and returns 0 for help, while its other codes are folded into 2 so that scripts
    // see only the three documented statuses.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : kExitUsage;
    }
    // Last resort for exceptions that leave Run. They count as a stopped run, not as a usage
    // error.
    try {
        return Run(options);
    } catch (const std::exception& error) {
        std::cerr << "apphost: " << error.what() << "\n";
        return kExitStopped;
    }
}
