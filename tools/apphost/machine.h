// The emulated Cortex-M4 that runs an application image: memory map, registers, and a run step
// that stops at the next OS service slot, at the host's return address, or at a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "expected.h"
#include "image_file.h"

struct uc_struct;

namespace termlink::apphost {

// The OS API slot table: slot k at kSlotTableAddress + 4k, entered in Thumb state.
constexpr std::uint32_t kSlotTableAddress = 0x08010230;
constexpr std::uint32_t kSlotCount = 1571;
// Host-owned memory. Calls into the image return to the trap address (below 0xF0000000, which
// M-profile cores treat as exception returns); records handed to the image live in scratch.
constexpr std::uint32_t kReturnTrapAddress = 0x0FFF0000;
constexpr std::uint32_t kScratchAddress = 0x0FFE0000;
constexpr std::uint32_t kScratchBytes = 0x10000;

enum class Register { R0, R1, R2, R3, R4, R12, Sp, Lr, Pc, Fpscr };

struct MachineStop {
    enum class Reason {
        ServiceSlot,  // the image entered slot `slot`; PC is the slot, LR the caller's return
        Returned,     // the image returned to the host's return address
        Fault,        // anything else: `fault` says what
    };
    Reason reason = Reason::Fault;
    std::uint32_t slot = 0;
    std::string fault;
};

struct MachineOptions {
    // Memory of the image area holds this byte before the loaded bytes are copied in, so that an
    // image relying on memory it did not initialise shows it.
    std::uint8_t fillByte = 0xA5;
    // Instructions allowed in one run; an image stuck in a loop stops with a fault.
    std::uint64_t instructionBudget = 50'000'000;
};

class Machine {
public:
    static Expected<std::unique_ptr<Machine>> Create(const ImageFile& image,
                                                     const MachineOptions& options);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Runs Thumb code from `address` (bit 0 is set here) until a slot, the trap or a fault.
    MachineStop Resume(std::uint32_t address);

    std::uint32_t Read(Register which) const;
    void Write(Register which, std::uint32_t value);

    bool ReadMemory(std::uint32_t address, void* out, size_t length) const;
    bool WriteMemory(std::uint32_t address, const void* data, size_t length);
    std::optional<std::uint32_t> ReadWord(std::uint32_t address) const;

    // Calls `probe` (from inside the run) whenever the instruction at `address` is about to run.
    void AddProbe(std::uint32_t address, std::function<void(const Machine&)> probe);

    // Scratch records: allocation is a bump of a mark that the caller restores afterwards.
    std::optional<std::uint32_t> AllocateScratch(size_t bytes);
    std::uint32_t ScratchMark() const { return scratchTop_; }
    void ReleaseScratch(std::uint32_t mark) { scratchTop_ = mark; }

    // Deepest stack use seen so far, measured from the image's stack top.
    std::uint32_t PeakStackBytes() const { return image_.endAddress - lowestStackAddress_; }
    std::uint64_t InstructionsExecuted() const { return instructionsExecuted_; }
    const ImageFile& Image() const { return image_; }

private:
    struct EngineCloser {
        void operator()(uc_struct* engine) const;
    };

    Machine(const ImageFile& image, const MachineOptions& options);
    Expected<bool> MapAndLoad();
    void Stop(MachineStop stop);
    void OnInstruction(std::uint32_t address);
    void OnWrite(std::uint32_t address);
    void NoteStackPointer();
    void OnInvalidAccess(int accessType, std::uint32_t address);
    std::string DescribeEngineError(int error) const;

    friend struct MachineHooks;

    ImageFile image_;
    MachineOptions options_;
    std::unique_ptr<uc_struct, EngineCloser> engine_;
    std::optional<MachineStop> stop_;
    std::optional<std::string> invalidAccess_;
    std::vector<std::pair<std::uint32_t, std::function<void(const Machine&)>>> probes_;
    std::uint64_t instructionsExecuted_ = 0;
    std::uint32_t lowestStackAddress_ = 0;
    bool stackEstablished_ = false;
    std::uint32_t scratchTop_ = kScratchAddress + kScratchBytes;
};

std::string HexWord(std::uint32_t value);

}  // namespace termlink::apphost
