// The app host: runs an application image in the emulator and plays the terminal OS for it,
// serving the OS services the image calls with a small window and widget model.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas.h"
#include "expected.h"
#include "glyph_source.h"
#include "image_file.h"
#include "input_script.h"
#include "machine.h"
#include "service_registry.h"
#include "trace.h"
#include "window_model.h"

namespace termlink::apphost {

struct HostOptions {
    MachineOptions machine;
    std::vector<InputEvent> input;
    int screenWidth = 320;
    int screenHeight = 320;
    // Glyphs for texts on the screen; without them texts are drawn as boxes.
    std::shared_ptr<const GlyphSource> glyphs;
};

struct RunReport {
    enum class Outcome {
        TerminalReset,  // the image ended through SystemReset
        Stopped,        // the host stopped the run: `message` says why
    };
    Outcome outcome = Outcome::Stopped;
    std::string message;
    std::optional<std::int32_t> endValue;  // what the last GUI_ExecDialogBox returned
    std::uint32_t peakStackBytes = 0;
    std::uint64_t instructions = 0;
};

// Drawing state of the toolkit: colours (0x00BBGGRR), font, and the window being drawn in.
struct DrawingState {
    std::uint32_t color = 0x00FFFFFF;
    std::uint32_t backgroundColor = 0x00000000;
    std::uint32_t font = 0;
    std::uint32_t target = WindowTree::kDesktopHandle;
};

class AppHost {
public:
    static Expected<std::unique_ptr<AppHost>> Create(const ImageFile& image, HostOptions options);
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    // Enters the image at its header's entry address and runs it until SystemReset or a stop.
    RunReport Run();

    Machine& GetMachine() { return *machine_; }
    const WindowTree& Windows() const { return windows_; }
    WindowTree& Windows() { return windows_; }
    const std::vector<TraceEntry>& Trace() const { return trace_; }
    const Canvas& Screen() const { return screen_; }
    Canvas& Screen() { return screen_; }
    DrawingState& Drawing() { return drawing_; }

    // --- For the services ---

    // Calls image code at `address` with AAPCS arguments (r0..r3, then the stack) and serves the
    // services it calls; the result is r0, or nothing when the run stopped meanwhile.
    std::optional<std::uint32_t> CallImage(std::uint32_t address,
                                           const std::vector<std::uint32_t>& arguments,
                                           TraceEntry call);

    // Delivers a message to a window: to its callback in the image, else to the default handling.
    void SendMessage(std::uint32_t window, std::int32_t messageId, std::uint32_t source,
                     std::uint32_t data);
    // The toolkit's own handling of a message (WM_DefaultProc): windows paint themselves.
    void DefaultProcedure(std::uint32_t window, std::int32_t messageId);
    // Paints every window that needs it, in creation order (parents before children).
    void PaintInvalidWindows();

    // Runs a modal dialog on the scripted input until GUI_EndDialog; nothing when the run stopped.
    std::optional<std::int32_t> ExecuteDialog(std::uint32_t frame);
    // GUI_EndDialog: false when `window` is not an open dialog.
    bool EndDialog(std::uint32_t window, std::int32_t value);

    void Fail(const std::string& message);
    void ResetTerminal();
    bool Stopped() const { return stopped_; }

    size_t AddTrace(TraceEntry entry);
    TraceEntry& TraceAt(size_t index) { return trace_[index]; }
    int Depth() const { return depth_; }

private:
    AppHost(const ImageFile& image, HostOptions options, std::unique_ptr<Machine> machine);

    std::optional<std::uint32_t> RunUntilReturn(std::uint32_t address);
    void ServeSlot(std::uint32_t slot);
    void DeliverInput(std::uint32_t frame, const InputEvent& event);
    void DeliverWidgetInput(std::uint32_t frame, const InputEvent& event);

    ImageFile image_;
    HostOptions options_;
    std::unique_ptr<Machine> machine_;
    ServiceRegistry services_;
    WindowTree windows_;
    Canvas screen_;
    DrawingState drawing_;
    std::vector<TraceEntry> trace_;
    std::vector<std::uint32_t> openDialogs_;
    size_t nextInput_ = 0;
    int depth_ = 0;
    bool stopped_ = false;
    bool terminalReset_ = false;
    std::string stopMessage_;
    std::optional<std::int32_t> lastEndValue_;
};

}  // namespace termlink::apphost
