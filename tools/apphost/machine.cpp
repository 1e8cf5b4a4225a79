/*
 * Runs an image on an emulated Cortex-M4 through the Unicorn engine and hands control back when
 * the host has to act. Create opens the engine, and MapAndLoad lays out memory, loads the image
 * and installs the hooks. Resume then runs the processor until a hook records a stop: a service
 * slot was reached, the image returned, or something went wrong. The first stop recorded in a run
 * is the one reported, and the next Resume clears it. The hooks also keep the instruction count
 * and the stack's low-water mark, which carry over from one Resume to the next.
 */
#include "machine.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>

namespace termlink::apphost {
namespace {

constexpr std::uint32_t kPageBytes = 0x1000;
// Mapping works in whole pages, so this is the start of the page that holds the table.
constexpr std::uint32_t kSlotPageAddress = kSlotTableAddress & ~(kPageBytes - 1);
constexpr std::uint32_t kSlotTableEnd = kSlotTableAddress + 4 * kSlotCount;
constexpr std::uint32_t kTrapPageBytes = kPageBytes;
// Thumb UDF #0: anything that runs host-owned code by mistake faults at once.
constexpr std::uint8_t kUndefinedInstruction[2] = {0x00, 0xDE};

// The alignment must be a power of two for the mask to work: 0x1234 aligned to 0x1000 gives
// 0x2000.
std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

int EngineRegister(Register which) {
    switch (which) {
    case Register::R0: return UC_ARM_REG_R0;
    case Register::R1: return UC_ARM_REG_R1;
    case Register::R2: return UC_ARM_REG_R2;
    case Register::R3: return UC_ARM_REG_R3;
    case Register::R4: return UC_ARM_REG_R4;
    case Register::R12: return UC_ARM_REG_R12;
    case Register::Sp: return UC_ARM_REG_SP;
    case Register::Lr: return UC_ARM_REG_LR;
    case Register::Pc: return UC_ARM_REG_PC;
    case Register::Fpscr: return UC_ARM_REG_FPSCR;
    }
    return UC_ARM_REG_INVALID;
}

// OnInvalidAccess puts the address right after this text, so each phrase has to read on into it.
const char* AccessName(int type) {
    switch (type) {
    case UC_MEM_READ_UNMAPPED: return "read from unmapped address";
    case UC_MEM_WRITE_UNMAPPED: return "write to unmapped address";
    case UC_MEM_FETCH_UNMAPPED: return "instruction fetch from unmapped address";
    case UC_MEM_WRITE_PROT: return "write to read-only address";
    case UC_MEM_READ_PROT: return "read from protected address";
    case UC_MEM_FETCH_PROT: return "instruction fetch from non-executable address";
    default: return "invalid memory access at";
    }
}

}  // namespace

std::string HexWord(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Trampolines from the engine's C hooks into the machine; no exception may pass through them.
struct MachineHooks {
    static void Code(uc_engine*, std::uint64_t address, std::uint32_t, void* self) {
        static_cast<Machine*>(self)->OnInstruction(static_cast<std::uint32_t>(address));
    }
    static void Write(uc_engine*, uc_mem_type, std::uint64_t address, int, std::int64_t,
                      void* self) {
        static_cast<Machine*>(self)->OnWrite(static_cast<std::uint32_t>(address));
    }
    static bool Invalid(uc_engine*, uc_mem_type type, std::uint64_t address, int, std::int64_t,
                        void* self) {
        static_cast<Machine*>(self)->OnInvalidAccess(type, static_cast<std::uint32_t>(address));
        return false;  // do not map anything: the run stops with the engine's error
    }
};

void Machine::EngineCloser::operator()(uc_struct* engine) const { uc_close(engine); }

// The low-water mark starts at the stack top, meaning nothing used, and only moves down.
Machine::Machine(const ImageFile& image, const MachineOptions& options)
    : image_(image), options_(options), lowestStackAddress_(image.endAddress) {}

Machine::~Machine() = default;

Expected<std::unique_ptr<Machine>> Machine::Create(const ImageFile& image,
                                                   const MachineOptions& options) {
    // The hooks keep this object's raw address. It lives on the heap, so that address stays the
    // same when the unique_ptr is moved to the caller.
    std::unique_ptr<Machine> machine(new Machine(image, options));
    uc_engine* engine = nullptr;
    // UC_MODE_MCLASS is left out on purpose: it would force a Cortex-M33 and ignore the model.
    uc_err error = uc_open(UC_ARCH_ARM, UC_MODE_THUMB, &engine);
    if (error != UC_ERR_OK) {
        return Error{std::string("cannot start the ARM emulator: ") + uc_strerror(error)};
    }
    // From here the machine owns the engine, so the error returns below close it as well.
    machine->engine_.reset(engine);
    // Unicorn accepts a CPU model only before the engine is initialised by other calls such as
    // mapping, so this comes before MapAndLoad.
    error = uc_ctl_set_cpu_model(engine, UC_CPU_ARM_CORTEX_M4);
    if (error != UC_ERR_OK) {
        return Error{std::string("cannot select the Cortex-M4 model: ") + uc_strerror(error)};
    }
    auto loaded = machine->MapAndLoad();
    if (!loaded) {
        return Error{loaded.ErrorMessage()};
    }
    return machine;
}

Expected<bool> Machine::MapAndLoad() {
    uc_engine* engine = engine_.get();
    // An end address of 0x68012400 makes 0x2400 bytes, mapped as 0x3000. The surplus up to the
    // page end is mapped too, so accesses there raise no engine fault.
    const std::uint32_t imageMapped = AlignUp(image_.endAddress - kImageLoadAddress, kPageBytes);
    const std::uint32_t slotMapped = AlignUp(kSlotTableEnd - kSlotPageAddress, kPageBytes);
    struct Area {
        std::uint32_t address;
        std::uint32_t bytes;
        const char* name;
    };
    const Area areas[] = {
        {kImageLoadAddress, imageMapped, "image"},
        {kSlotPageAddress, slotMapped, "OS API slot table"},
        {kReturnTrapAddress, kTrapPageBytes, "return trap"},
        {kScratchAddress, kScratchBytes, "scratch"},
    };
    for (const Area& area : areas) {
        // All areas start with full access. The host's own areas are narrowed further down; the
        // image keeps read, write and execute.
        uc_err error = uc_mem_map(engine, area.address, area.bytes, UC_PROT_ALL);
        if (error != UC_ERR_OK) {
            return Error{std::string("cannot map the ") + area.name +
                         " area: " + uc_strerror(error)};
        }
    }

    // Memory after the loaded bytes starts as fillByte, so whatever the image has not written
    // itself reads back as that value.
    std::vector<std::uint8_t> fill(imageMapped, options_.fillByte);
    std::copy(image_.loadedBytes.begin(), image_.loadedBytes.end(), fill.begin());
    // One buffer serves both host code areas, hence the larger of the two sizes.
    std::vector<std::uint8_t> undefined(std::max(slotMapped, kTrapPageBytes));
    for (size_t at = 0; at + 1 < undefined.size(); at += 2) {
        undefined[at] = kUndefinedInstruction[0];
        undefined[at + 1] = kUndefinedInstruction[1];
    }
    if (uc_mem_write(engine, kImageLoadAddress, fill.data(), fill.size()) != UC_ERR_OK ||
        uc_mem_write(engine, kSlotPageAddress, undefined.data(), slotMapped) != UC_ERR_OK ||
        uc_mem_write(engine, kReturnTrapAddress, undefined.data(), kTrapPageBytes) != UC_ERR_OK) {
        return Error{"cannot load the image into the emulator"};
    }
    // Host code areas are never written by the image, and host records never run as code.
    if (uc_mem_protect(engine, kSlotPageAddress, slotMapped, UC_PROT_READ | UC_PROT_EXEC) !=
            UC_ERR_OK ||
        uc_mem_protect(engine, kReturnTrapAddress, kTrapPageBytes, UC_PROT_READ | UC_PROT_EXEC) !=
            UC_ERR_OK ||
        uc_mem_protect(engine, kScratchAddress, kScratchBytes, UC_PROT_READ | UC_PROT_WRITE) !=
            UC_ERR_OK) {
        return Error{"cannot protect the host's areas in the emulator"};
    }

    uc_hook hook;
    // A range that begins at 1 and ends at 0 makes Unicorn call the hook for every address. The
    // write hook is limited to the image's memory, so writes to scratch never reach OnWrite.
    if (uc_hook_add(engine, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&MachineHooks::Code), this,
                    1, 0) != UC_ERR_OK ||
        uc_hook_add(engine, &hook, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(&MachineHooks::Write),
                    this, kImageLoadAddress, image_.endAddress - 1) != UC_ERR_OK ||
        uc_hook_add(engine, &hook, UC_HOOK_MEM_INVALID,
                    reinterpret_cast<void*>(&MachineHooks::Invalid), this, 1, 0) != UC_ERR_OK) {
        return Error{"cannot install the emulator hooks"};
    }
    // The OS hands over no stack; the image sets its own.
    Write(Register::Sp, 0);
    return true;
}

MachineStop Machine::Resume(std::uint32_t address) {
    stop_.reset();
    invalidAccess_.reset();
    // Setting bit 0 starts the processor in Thumb state. The last two zeros mean no time limit and
    // no instruction limit, so a runaway image is ended by the budget in OnInstruction.
    const uc_err error = uc_emu_start(engine_.get(), address | 1, 0, 0, 0);
    // A stop recorded by a hook outranks the engine's own result. Next comes the invalid access,
    // whose text names the address, and the general engine error is the fallback.
    if (stop_) {
        return *stop_;
    }
    MachineStop fault;
    if (invalidAccess_) {
        fault.fault = *invalidAccess_;
    } else if (error != UC_ERR_OK) {
        fault.fault = DescribeEngineError(error);
    } else {
        fault.fault = "the processor stopped at " + HexWord(Read(Register::Pc)) +
                      " without reaching a service, a return or a fault";
    }
    return fault;
}

std::string Machine::DescribeEngineError(int error) const {
    const std::string where = " at pc " + HexWord(Read(Register::Pc));
    if (error == UC_ERR_INSN_INVALID) {
        return "undefined instruction" + where;
    }
    if (error == UC_ERR_EXCEPTION) {
        return "processor exception (undefined instruction or fault)" + where;
    }
    return std::string("emulator error: ") + uc_strerror(static_cast<uc_err>(error)) + where;
}

void Machine::Stop(MachineStop stop) {
    // Later reasons are dropped, so a fault noted first is not overwritten by what follows from
    // it.
    if (!stop_) {
        stop_ = std::move(stop);
    }
    uc_emu_stop(engine_.get());
}

void Machine::OnInstruction(std::uint32_t address) {
    // Once a stop is recorded, further hook calls must neither count instructions nor run probes.
    if (stop_) {
        return;
    }
    // Resume does not reset the count, so the budget covers all runs of this machine together.
    // With a budget of 1000 the 1001st instruction is stopped before it executes.
    if (++instructionsExecuted_ > options_.instructionBudget) {
        Stop({MachineStop::Reason::Fault, 0,
              "more than " + std::to_string(options_.instructionBudget) +
                  " instructions executed: the image seems stuck (pc " + HexWord(address) + ")"});
        return;
    }
    // The hook fires before the instruction executes, so the undefined instruction in the slot is
    // not run and the registers are still as the caller left them. Slots are 4 bytes apart: offset
    // 8 is slot 2, while offset 10 is a fault.
    if (address >= kSlotTableAddress && address < kSlotTableEnd) {
        const std::uint32_t offset = address - kSlotTableAddress;
        if (offset % 4 != 0) {
            Stop({MachineStop::Reason::Fault, 0,
                  "jump into the middle of OS slot " + std::to_string(offset / 4) + " at " +
                      HexWord(address)});
            return;
        }
        // Must come before the Stop below: if the stack pointer has left the stack, that fault is
        // recorded first and the service request is dropped.
        NoteStackPointer();
        Stop({MachineStop::Reason::ServiceSlot, offset / 4, {}});
        return;
    }
    if (address == kReturnTrapAddress) {
        Stop({MachineStop::Reason::Returned, 0, {}});
        return;
    }
    // The image's memory is executable as a whole, so the engine would run the header, heap or
    // stack. This check limits execution to the loaded bytes after the 8-byte header.
    if (address < kImageLoadAddress + 8 || address >= image_.LoadedEnd()) {
        Stop({MachineStop::Reason::Fault, 0,
              "instruction fetch at " + HexWord(address) +
                  ", outside the image code and the OS slot table" + " (lr " +
                  HexWord(Read(Register::Lr)) + ")"});
        return;
    }
    // Probes run before the instruction at their address. Several may share one address and then
    // run in the order they were added.
    for (const auto& [probeAddress, probe] : probes_) {
        if (probeAddress == address) {
            try {
                probe(*this);
            } catch (...) {
                Stop({MachineStop::Reason::Fault, 0, "probe at " + HexWord(address) + " failed"});
                return;
            }
        }
    }
}

// Tracks the lowest stack pointer seen and faults when it leaves the stack after having been
// there. A value equal to endAddress is an empty stack and counts as inside. Called on writes to
// the image's memory and on service calls, so an excursion between those goes unnoticed.
void Machine::NoteStackPointer() {
    const std::uint32_t stackPointer = Read(Register::Sp);
    const bool inStack = stackPointer >= image_.StackLimit() && stackPointer <= image_.endAddress;
    if (inStack) {
        // The stack counts as set up once the image runs on it; the start-up's temporary stack
        // below Stack_Mem is not an overflow.
        stackEstablished_ = true;
        lowestStackAddress_ = std::min(lowestStackAddress_, stackPointer);
        return;
    }
    if (stackEstablished_) {
        const std::string what =
            stackPointer < image_.StackLimit() ? "below Stack_Mem " : "above the stack top ";
        Stop({MachineStop::Reason::Fault, 0,
              "stack pointer " + HexWord(stackPointer) + " went " + what +
                  HexWord(stackPointer < image_.StackLimit() ? image_.StackLimit()
                                                             : image_.endAddress) +
                  " (pc " + HexWord(Read(Register::Pc)) + "): stack overflow"});
    }
}

void Machine::OnWrite(std::uint32_t address) {
    if (stop_) {
        return;
    }
    NoteStackPointer();
    // Stack use counts once the image runs on its stack: the start-up's zero fill writes there too.
    const std::uint32_t stackPointer = Read(Register::Sp);
    // The stack pointer may equal the stack top, but a written address may not, because the top
    // lies just past the last stack byte. The address is counted as well since a store can land
    // below the current stack pointer.
    const bool onStack = stackPointer >= image_.StackLimit() && stackPointer <= image_.endAddress;
    if (onStack && address >= image_.StackLimit() && address < image_.endAddress) {
        lowestStackAddress_ = std::min(lowestStackAddress_, address);
    }
}

void Machine::OnInvalidAccess(int accessType, std::uint32_t address) {
    // Only the first invalid access of a run is described; Resume clears it beforehand.
    if (!invalidAccess_) {
        invalidAccess_ = std::string(AccessName(accessType)) + " " + HexWord(address) + " (pc " +
                         HexWord(Read(Register::Pc)) + ")";
    }
}

std::uint32_t Machine::Read(Register which) const {
    std::uint32_t value = 0;
    uc_reg_read(engine_.get(), EngineRegister(which), &value);
    return value;
}

void Machine::Write(Register which, std::uint32_t value) {
    uc_reg_write(engine_.get(), EngineRegister(which), &value);
}

bool Machine::ReadMemory(std::uint32_t address, void* out, size_t length) const {
    return uc_mem_read(engine_.get(), address, out, length) == UC_ERR_OK;
}

// Unicorn's memory hooks see only accesses made by emulated code, so host writes do not reach
// OnWrite or affect the stack figures.
bool Machine::WriteMemory(std::uint32_t address, const void* data, size_t length) {
    return uc_mem_write(engine_.get(), address, data, length) == UC_ERR_OK;
}

std::optional<std::uint32_t> Machine::ReadWord(std::uint32_t address) const {
    std::uint8_t bytes[4];
    if (!ReadMemory(address, bytes, sizeof bytes)) {
        return std::nullopt;
    }
    // Built byte by byte, so the result does not depend on the host's byte order and the address
    // need not be aligned.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void Machine::AddProbe(std::uint32_t address, std::function<void(const Machine&)> probe) {
    // The instruction hook reports addresses without the Thumb bit, so a function address such as
    // 0x68010101 is stored as 0x68010100 to match.
    probes_.emplace_back(address & ~1u, std::move(probe));
}

// Hands out scratch memory from the top down in multiples of 8, so 13 bytes take 16. Nothing here
// gives memory back. A request for 0 bytes returns the current top without moving it, so the
// address is not unique.
std::optional<std::uint32_t> Machine::AllocateScratch(size_t bytes) {
    const std::uint32_t rounded =
        AlignUp(static_cast<std::uint32_t>(std::min<size_t>(bytes, kScratchBytes)), 8);
    if (bytes > kScratchBytes || scratchTop_ - kScratchAddress < rounded) {
        return std::nullopt;
    }
    scratchTop_ -= rounded;
    return scratchTop_;
}

}  // namespace termlink::apphost
