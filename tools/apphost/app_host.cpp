/*
 * Runs an application image on a machine and serves the OS calls it makes. Run enters the image;
 * RunUntilReturn resumes the machine until the code reaches the host's trap, faults or asks for a
 * service slot, which ServeSlot passes to its handler. Handlers can call back into the image
 * through CallImage, so these loops nest, with depth_ counting the levels. SendMessage takes that
 * way to bring window messages to widget callbacks. The first Fail or ResetTerminal sets stopped_,
 * after which the nested loops unwind without resuming the image.
 */
#include "app_host.h"

#include <array>

#include "service_call.h"
#include "toolkit_values.h"
#include "widget_painter.h"

namespace termlink::apphost {
namespace {

// Calls into the image nest inside services (callbacks inside GUI_ExecDialogBox and so on); an
// image that recurses through the host without end is stopped here.
constexpr int kMaximumDepth = 32;

// The registers a call from the host changes for its own purposes, put back afterwards so that the
// service that made the call returns to its caller as if nothing had run (the image's functions
// keep r4..r11 themselves).
constexpr std::array<Register, 2> kSavedAroundCalls = {Register::Sp, Register::Lr};

}  // namespace

// The windows and the screen are sized from options_, not from the parameter, which has been moved
// from by then; options_ must therefore be declared before them in the class.
AppHost::AppHost(const ImageFile& image, HostOptions options, std::unique_ptr<Machine> machine)
    : image_(image),
      options_(std::move(options)),
      machine_(std::move(machine)),
      services_(HostServices()),
      windows_(Rect{0, 0, options_.screenWidth, options_.screenHeight}),
      screen_(options_.screenWidth, options_.screenHeight, options_.glyphs.get()) {}

Expected<std::unique_ptr<AppHost>> AppHost::Create(const ImageFile& image, HostOptions options) {
    // The limits themselves are allowed: 16 and 4096 pass, 15 and 4097 do not.
    if (options.screenWidth < 16 || options.screenHeight < 16 || options.screenWidth > 4096 ||
        options.screenHeight > 4096) {
        return Error{"screen size must lie between 16x16 and 4096x4096"};
    }
    auto machine = Machine::Create(image, options.machine);
    if (!machine) {
        return Error{machine.ErrorMessage()};
    }
    return std::unique_ptr<AppHost>(new AppHost(image, std::move(options), std::move(*machine)));
}

RunReport AppHost::Run() {
    // A return from the entry lands on the trap and is reported: the image must reset instead.
    machine_->Write(Register::Lr, kReturnTrapAddress | 1);
    auto returned = RunUntilReturn(image_.entryAddress);
    // A value means the entry function came back to the trap. After a fault or a reset the result
    // is empty and the reason is already recorded.
    if (returned && !stopped_) {
        Fail("the image returned to the OS (r0 " + HexWord(*returned) +
             ") instead of resetting the terminal");
    }
    RunReport report;
    report.outcome =
        terminalReset_ ? RunReport::Outcome::TerminalReset : RunReport::Outcome::Stopped;
    report.message = terminalReset_ ? "terminal reset by SystemReset (slot 1047)" : stopMessage_;
    report.endValue = lastEndValue_;
    report.peakStackBytes = machine_->PeakStackBytes();
    report.instructions = machine_->InstructionsExecuted();
    return report;
}

// Gives r0 when the code returns to the trap, or nothing once the host has stopped. Nested calls
// each run their own loop with their own pc on the one shared machine.
std::optional<std::uint32_t> AppHost::RunUntilReturn(std::uint32_t address) {
    std::uint32_t pc = address;
    // Checked again after each service, so a handler that fails or resets the terminal keeps the
    // image from going on.
    while (!stopped_) {
        const MachineStop stop = machine_->Resume(pc);
        switch (stop.reason) {
        case MachineStop::Reason::Returned: return machine_->Read(Register::R0);
        case MachineStop::Reason::Fault: Fail(stop.fault); return std::nullopt;
        case MachineStop::Reason::ServiceSlot: {
            // The service returns to the caller's LR; a callback that tail-called the service thus
            // returns straight to the host's trap, which ends the call above.
            const std::uint32_t returnAddress = machine_->Read(Register::Lr);
            ServeSlot(stop.slot);
            pc = returnAddress;
            break;
        }
        }
    }
    return std::nullopt;
}

void AppHost::ServeSlot(std::uint32_t slot) {
    const ServiceDescriptor* service = services_.Find(slot);
    if (service == nullptr) {
        Fail("OS service slot " + std::to_string(slot) + " (" + SlotFamily(slot) +
             ") is not served by the host; called from " +
             HexWord(machine_->Read(Register::Lr) & ~1u));
        return;
    }
    // AAPCS: the first four argument words in r0..r3, the rest on the caller's stack.
    const Register argumentRegisters[] = {Register::R0, Register::R1, Register::R2, Register::R3};
    const std::uint32_t stackPointer = machine_->Read(Register::Sp);
    std::vector<std::uint32_t> arguments;
    for (size_t index = 0; index < service->arguments.size(); ++index) {
        if (index < 4) {
            arguments.push_back(machine_->Read(argumentRegisters[index]));
            continue;
        }
        // Argument 4 lies at sp + 0, argument 5 at sp + 4; this holds because the stack pointer is
        // still the caller's.
        auto word = machine_->ReadWord(stackPointer + static_cast<std::uint32_t>(4 * (index - 4)));
        if (!word) {
            Fail(service->name + ": stack argument at " + HexWord(stackPointer) + " is unreadable");
            return;
        }
        arguments.push_back(*word);
    }

    TraceEntry entry;
    entry.kind = TraceEntry::Kind::Service;
    entry.depth = depth_;
    entry.slot = slot;
    entry.name = service->name;
    entry.arguments = arguments;
    // Formatted before the handler runs, so the trace shows the memory behind the arguments as it
    // was at the call. It must also come before the arguments are moved into the call.
    entry.details = FormatArguments(*machine_, *service, arguments);
    // An index and not a reference: calls nested in the handler add entries, and the vector may
    // move its storage.
    const size_t traceIndex = AddTrace(std::move(entry));

    ++depth_;
    ServiceCall call(*this, *service, std::move(arguments), traceIndex);
    const std::uint32_t result = service->handler(call);
    --depth_;
    if (stopped_) {
        return;
    }
    // A service without a value leaves the trace entry's result unset, though r0 is written in
    // both cases.
    if (service->returnsValue) {
        trace_[traceIndex].result = result;
    }
    machine_->Write(Register::R0, result);
    machine_->Write(Register::Sp, stackPointer);
}

std::optional<std::uint32_t> AppHost::CallImage(std::uint32_t address,
                                                const std::vector<std::uint32_t>& arguments,
                                                TraceEntry call) {
    if (stopped_) {
        return std::nullopt;
    }
    // Services and calls into the image both raise depth_, so a callback inside a service costs
    // two levels: 16 such pairs fit in 32, and the next call fails.
    if (depth_ >= kMaximumDepth) {
        Fail("calls between host and image nested more than " + std::to_string(kMaximumDepth) +
             " deep");
        return std::nullopt;
    }
    std::array<std::uint32_t, kSavedAroundCalls.size()> saved{};
    for (size_t index = 0; index < saved.size(); ++index) {
        saved[index] = machine_->Read(kSavedAroundCalls[index]);
    }

    // Arguments beyond four go on the image's stack, kept 8-aligned as AAPCS wants at a call.
    std::uint32_t stackPointer = saved[0] & ~7u;
    const size_t stackWords = arguments.size() > 4 ? arguments.size() - 4 : 0;
    // Rounded up to whole 8-byte steps: five arguments put one word on the stack and take 8 bytes,
    // seven put three words there and take 16.
    stackPointer -= static_cast<std::uint32_t>((stackWords * 4 + 7) & ~size_t{7});
    for (size_t index = 0; index < stackWords; ++index) {
        const std::uint32_t word = arguments[4 + index];
        machine_->WriteMemory(stackPointer + static_cast<std::uint32_t>(4 * index), &word, 4);
    }
    const Register argumentRegisters[] = {Register::R0, Register::R1, Register::R2, Register::R3};
    for (size_t index = 0; index < 4; ++index) {
        // Registers without an argument are zeroed, so the image does not see leftovers of the
        // interrupted service.
        machine_->Write(argumentRegisters[index], index < arguments.size() ? arguments[index] : 0);
    }
    machine_->Write(Register::Sp, stackPointer);
    // The set low bit marks Thumb code, as ARM wants in a return address.
    machine_->Write(Register::Lr, kReturnTrapAddress | 1);

    call.kind = TraceEntry::Kind::Call;
    call.depth = depth_;
    call.address = address;
    const size_t traceIndex = AddTrace(std::move(call));
    ++depth_;
    auto result = RunUntilReturn(address);
    --depth_;
    if (result) {
        trace_[traceIndex].result = *result;
    }
    // Also done after a stop, so the registers are put back on both ways out.
    for (size_t index = 0; index < saved.size(); ++index) {
        machine_->Write(kSavedAroundCalls[index], saved[index]);
    }
    return result;
}

// Messages to unknown handles, or sent after a stop, are dropped without an error. A widget
// without a callback gets the default handling directly.
void AppHost::SendMessage(std::uint32_t window, std::int32_t messageId, std::uint32_t source,
                          std::uint32_t data) {
    Widget* target = windows_.Find(window);
    if (target == nullptr || stopped_) {
        return;
    }
    if (target->callback == 0) {
        DefaultProcedure(window, messageId);
        return;
    }
    // Messages nest, so scratch memory is used like a stack: each call releases down to its own
    // mark and leaves the records of outer messages alone.
    const std::uint32_t scratchMark = machine_->ScratchMark();
    auto record = machine_->AllocateScratch(kMessageBytes);
    if (!record) {
        Fail("no scratch memory left for a message");
        return;
    }
    // The record the callback receives: message id, window, source and data, one word each in this
    // order.
    const std::uint32_t words[4] = {static_cast<std::uint32_t>(messageId), window, source, data};
    machine_->WriteMemory(*record, words, sizeof words);

    // While a window paints, drawing goes to that window.
    const std::uint32_t previousTarget = drawing_.target;
    if (messageId == kMessagePaint) {
        drawing_.target = window;
    }
    TraceEntry call;
    call.name =
        "callback of " + std::string(WidgetKindName(target->kind)) + " " + std::to_string(window);
    call.details = MessageName(messageId);
    if (messageId == kMessageNotifyParent) {
        call.details += " from window " + std::to_string(source) + ", code " + std::to_string(data);
    }
    call.window = window;
    call.messageId = messageId;
    // target is not used after this call, since the callback may change the set of windows.
    // Restoring the drawing target lets an outer paint go on in its own window.
    CallImage(target->callback, {*record}, std::move(call));
    drawing_.target = previousTarget;
    machine_->ReleaseScratch(scratchMark);
}

void AppHost::DefaultProcedure(std::uint32_t window, std::int32_t messageId) {
    const Widget* target = windows_.Find(window);
    if (target != nullptr && messageId == kMessagePaint) {
        PaintWindow(*target, windows_, screen_);
    }
}

void AppHost::PaintInvalidWindows() {
    // Everything lies on the desktop: painting it covers every other window, which then paints
    // again on top.
    if (windows_.Desktop().invalid) {
        windows_.InvalidateAll();
    }
    // The size and the element are read anew in each round because a paint callback may add or
    // remove windows.
    for (size_t index = 0; index < windows_.All().size() && !stopped_; ++index) {
        Widget& window = *windows_.All()[index];
        if (!window.invalid) {
            continue;
        }
        // Cleared before the paint, not after, so a callback that marks its window invalid again
        // is not overruled and the window is painted at the next call.
        window.invalid = false;
        SendMessage(window.handle, kMessagePaint, 0, 0);
    }
}

// Only the first reason is kept; failures that follow while the nested calls unwind do not hide
// it.
void AppHost::Fail(const std::string& message) {
    if (!stopped_) {
        stopped_ = true;
        stopMessage_ = message;
    }
}

// Does nothing after a failure, so a report is either a reset or an error message, never a mix.
void AppHost::ResetTerminal() {
    if (!stopped_) {
        stopped_ = true;
        terminalReset_ = true;
    }
}

size_t AppHost::AddTrace(TraceEntry entry) {
    trace_.push_back(std::move(entry));
    return trace_.size() - 1;
}

}  // namespace termlink::apphost
