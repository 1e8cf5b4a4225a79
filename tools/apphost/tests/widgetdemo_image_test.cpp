// The widgetdemo image as the terminal OS meets it: header, layout, slot binding, start-up, exit.
#include <doctest.h>

#include <algorithm>
#include <cstring>

#include "fonts.h"
#include "widgetdemo_fixture.h"

namespace termlink::apphost {
namespace {

using testing::LoadWidgetdemo;
using testing::LoadWidgetdemoSymbols;
using testing::Symbol;
using testing::VeneerAddress;

// Checks the linked widgetdemo image on two levels. The earlier cases read stored words and texts
// at addresses looked up in the symbol table, through LoadedWord and LoadedText. Others execute
// single routines on a bare Machine, and the last two run the whole program under a scripted host
// and judge its probes, report and trace. Each case loads what it needs itself, so the cases share
// no state and can run in any order. Together with kImageStackBytes, the run-time data and heap
// sizes below must add up to the gap between LoadedEnd and endAddress.
constexpr std::uint32_t kMemoryBudget = 19296;
constexpr std::uint32_t kLibspaceBytes = 96;
constexpr std::uint32_t kHeapBytes = 512;

// Reads only what the image stores: an address in the zero-initialised region lies past
// loadedBytes, so the REQUIRE ends the test case there. Copying with memcpy keeps the read valid
// whatever alignment the byte buffer has at that offset.
std::uint32_t LoadedWord(const ImageFile& image, std::uint32_t address) {
    const size_t offset = address - kImageLoadAddress;
    REQUIRE(offset + 4 <= image.loadedBytes.size());
    std::uint32_t word = 0;
    std::memcpy(&word, image.loadedBytes.data() + offset,
                4);  // the host is little-endian like the image
    return word;
}

// Returns the raw bytes up to the terminator without converting their encoding. If no terminator
// follows, strnlen stops at the last loaded byte, so the read never leaves the buffer.
std::string LoadedText(const ImageFile& image, std::uint32_t address) {
    // The lower bound is tested first because the subtraction in the next check is unsigned and
    // would wrap for a smaller address.
    REQUIRE(address >= kImageLoadAddress);
    REQUIRE(address - kImageLoadAddress < image.loadedBytes.size());
    const char* text =
        reinterpret_cast<const char*>(image.loadedBytes.data() + (address - kImageLoadAddress));
    return std::string(text,
                       strnlen(text, image.loadedBytes.size() - (address - kImageLoadAddress)));
}

TEST_CASE(
    "the header holds the entry address in Thumb state, then the end of the image in memory") {
    const ImageFile image = LoadWidgetdemo();
    const SymbolTable symbols = LoadWidgetdemoSymbols();
    CHECK(LoadedWord(image, kImageLoadAddress) == Symbol(symbols, "Reset_Handler"));
    // Bit 0 of a branch target selects Thumb state on ARM, so the stored entry address is odd
    // although the code itself starts at an even address.
    CHECK((image.entryAddress & 1) == 1);
    CHECK(LoadedWord(image, kImageLoadAddress + 4) ==
          Symbol(symbols, "Stack_Mem") + kImageStackBytes);
    // The loader reading the header the processor's way round would take the end for an entry.
    CHECK(image.endAddress % 8 == 0);
    CHECK((image.endAddress & 1) == 0);
}

// Each symbol is pinned to the loaded end plus the sizes of everything before it, so padding or a
// new object between two parts fails here. Heap_Mem, for example, must start exactly 96 bytes
// after the last loaded byte, and Stack_Mem 96 + 512 = 608 bytes after it.
TEST_CASE("the zero-initialised region follows the loaded bytes: run-time data, heap, stack") {
    const ImageFile image = LoadWidgetdemo();
    const SymbolTable symbols = LoadWidgetdemoSymbols();
    const std::uint32_t loadedEnd = image.LoadedEnd();
    CHECK(Symbol(symbols, "__libspace_start") == loadedEnd);
    CHECK(Symbol(symbols, "Heap_Mem") == loadedEnd + kLibspaceBytes);
    CHECK(Symbol(symbols, "Stack_Mem") == loadedEnd + kLibspaceBytes + kHeapBytes);
    CHECK(image.endAddress == loadedEnd + kLibspaceBytes + kHeapBytes + kImageStackBytes);
    // This counts the stored bytes plus the run-time data, heap and stack, since endAddress is the
    // top of the stack. It is therefore larger than the loaded size by the whole zero-initialised
    // region.
    const std::uint32_t inMemory = image.endAddress - kImageLoadAddress;
    MESSAGE("widgetdemo: " << image.loadedBytes.size() << " loaded bytes, " << inMemory
                           << " bytes in memory");
    CHECK(inMemory <= kMemoryBudget);
}

// Runs every veneer on one machine and looks at where it stops. The registers are set again for
// each slot, because the previous veneer has left the program counter and possibly others changed.
TEST_CASE("service veneer k enters the OS slot at 0x08010231 + 4k, for every slot") {
    const ImageFile image = LoadWidgetdemo();
    const SymbolTable symbols = LoadWidgetdemoSymbols();
    auto created = Machine::Create(image, {});
    REQUIRE(created.HasValue());
    Machine& machine = **created;
    int failures = 0;
    // The loop gives up after five failures, so a shifted table yields a few readable messages
    // instead of one for each slot.
    for (std::uint32_t slot = 0; slot < kSlotCount && failures < 5; ++slot) {
        const std::uint32_t veneer = VeneerAddress(symbols, slot);
        // LDR.W PC, [PC, #imm12]: imm12 4092 in the first block, 2184 in the second.
        const std::uint32_t expectedInstruction = slot < 1024 ? 0xFFFCF8DF : 0xF888F8DF;
        // R0 carries a value that differs for each slot, so the later comparison shows that a
        // veneer leaves the first argument register alone.
        machine.Write(Register::R0, slot);
        machine.Write(Register::Sp, image.endAddress);
        // A veneer is a jump, not a call: LR must still hold this address at the slot, so that the
        // service returns straight to the image code that called the veneer.
        machine.Write(Register::Lr, kReturnTrapAddress | 1);
        const MachineStop stop = machine.Resume(veneer);
        // Stopping at the right slot is not enough. The instruction word, the program counter and
        // the untouched LR and R0 must agree as well; for slot 17 the program counter has to be
        // kSlotTableAddress + 68.
        const bool entered = LoadedWord(image, veneer) == expectedInstruction &&
                             stop.reason == MachineStop::Reason::ServiceSlot && stop.slot == slot &&
                             machine.Read(Register::Pc) == kSlotTableAddress + 4 * slot &&
                             machine.Read(Register::Lr) == (kReturnTrapAddress | 1) &&
                             machine.Read(Register::R0) == slot;
        if (!entered) {
            ++failures;
            FAIL_CHECK("veneer of slot "
                       << slot << " at " << HexWord(veneer) << " stopped at slot " << stop.slot
                       << " pc " << HexWord(machine.Read(Register::Pc)) << " " << stop.fault);
        }
    }
    CHECK(failures == 0);
}

TEST_CASE("the veneers carry the service names; five slots are bound without a name") {
    const SymbolTable symbols = LoadWidgetdemoSymbols();
    struct Named {
        std::uint32_t slot;
        const char* name;
    };
    // This is a sample, not the full list; slots 2 to 16, for instance, are absent. Many early
    // rows are neighbours, such as 17 and 18 or 272 and 273, so names that slip by one slot
    // between them are noticed on one side.
    const Named named[] = {
        {0, "DbfRecordDelete"},
        {17, "DbfFieldInfo"},
        {18, "FileDelete"},
        {28, "FileGetType"},
        {29, "Input"},
        {40, "KeyTimeWait"},
        {41, "LcdDisplayIcon"},
        {55, "MenuGraphMain"},
        {56, "DelayMicrosecond"},
        {67, "UartPrintf"},
        {68, "LcdClear"},
        {119, "LcdGetColor"},
        {120, "GUI_DispDec"},
        {272, "WM_GetScrollPosH"},
        {273, "BUTTON_Create"},
        {756, "MESSAGEBOX_Create"},
        {757, "GUI_PID_GetState"},
        {882, "PowerGetFlag"},
        {883, "OSStatTaskCPUUsageInit"},
        {952, "OSTmrStop"},
        {953, "UsbMain"},
        {971, "FatMount"},
        {1000, "FatError"},
        {1047, "SystemReset"},
        {1051, "GUI_QR_Create"},
        {1570, "WINDOW_Callback"},
        {190, "WM_DefaultProc"},
        {193, "WM_DisableWindow"},
        {202, "WM_GetDesktopWindow"},
        {204, "WM_GetDialogItem"},
        {246, "WM_SetCallback"},
        {269, "WM_GetId"},
        {276, "BUTTON_CreateIndirect"},
        {306, "CHECKBOX_CreateIndirect"},
        {326, "CHECKBOX_SetState"},
        {330, "DROPDOWN_AddString"},
        {334, "DROPDOWN_CreateIndirect"},
        {359, "EDIT_CreateIndirect"},
        {370, "EDIT_SetBinMode"},
        {381, "EDIT_SetFont"},
        {382, "EDIT_SetHexMode"},
        {387, "EDIT_SetText"},
        {388, "EDIT_SetTextAlign"},
        {506, "LISTBOX_CreateIndirect"},
        {548, "LISTVIEW_AddColumn"},
        {549, "LISTVIEW_AddRow"},
        {555, "LISTVIEW_CreateIndirect"},
        {708, "SCROLLBAR_CreateAttached"},
        {725, "SLIDER_CreateIndirect"},
        {734, "SLIDER_SetValue"},
        {735, "SLIDER_SetWidth"},
        {739, "TEXT_CreateIndirect"},
        {753, "GUI_ExecDialogBox"},
        {754, "GUI_EndDialog"},
        {767, "GUI_SetFont"},
        {783, "GUI_SetBkColor"},
        {785, "GUI_SetColor"},
        {799, "GUI_GetFontAddress"},
        {800, "FRAMEWIN_CreateIndirect"},
        {816, "GUI_DispStringHCenterAt"},
        {832, "GUI_Clear"},
        {834, "LISTBOX_SetText"},
        {1, "OsSlot_0001"},
        {1046, "OsSlot_1046"},
    };
    for (const Named& entry : named) {
        const std::string entryName = entry.name;
        CAPTURE(entryName);
        // Function symbols carry the Thumb bit while VeneerAddress yields the plain address, hence
        // the `| 1`.
        CHECK(Symbol(symbols, entry.name) == (VeneerAddress(symbols, entry.slot) | 1));
    }
    // The search goes by value, not by name, so a symbol of any name on one of these veneers fails
    // the check.
    for (std::uint32_t slot : {808u, 1039u, 1048u, 1049u, 1050u}) {
        CAPTURE(slot);
        const std::uint32_t veneer = VeneerAddress(symbols, slot) | 1;
        CHECK(std::none_of(symbols.begin(), symbols.end(),
                           [&](const auto& symbol) { return symbol.second == veneer; }));
    }
}

// Walks the dialog table record by record and compares each field with the expected row, then
// follows the two text arrays through their pointers. Both steps read stored bytes only, so
// nothing has to run first.
TEST_CASE("the dialog table, list box texts and list view row are constant data in the image") {
    const ImageFile image = LoadWidgetdemo();
    const SymbolTable symbols = LoadWidgetdemoSymbols();
    // `slot` stands for the first word of a record: the create function is stored as the address
    // of that slot's veneer, not as a slot number.
    struct Row {
        std::uint32_t slot;
        const char* name;  // null: no text
        std::int16_t id, x0, y0, xSize, ySize;
        std::uint16_t flags;
        std::int32_t para;
    };
    const Row rows[] = {
        {800, "Dialog", 0, 0, 5, 240, 300, 0x10, 0},
        {276, "OK", 1, 100, 5, 60, 20, 0, 0},
        {276, "Cancel", 2, 100, 30, 60, 20, 0, 0},
        {739, "LText", 0, 10, 55, 48, 15, 0, 0},
        {739, "RText", 0, 10, 80, 48, 15, 1, 0},
        {359, nullptr, 0x100, 60, 55, 100, 15, 0, 50},
        {359, nullptr, 0x101, 60, 80, 100, 15, 0, 50},
        {739, "Hex", 0, 10, 100, 48, 15, 1, 0},
        {359, nullptr, 0x102, 60, 100, 100, 15, 0, 6},
        {739, "Bin", 0, 10, 120, 48, 15, 1, 0},
        {359, nullptr, 0x103, 60, 120, 100, 15, 0, 0},
        {506, nullptr, 0x110, 10, 10, 60, 40, 0, 0},
        {306, nullptr, 0x120, 10, 140, 0, 0, 0, 0},
        {306, nullptr, 0x121, 30, 140, 0, 0, 0, 0},
        {725, nullptr, 0x130, 60, 140, 160, 20, 0, 0},
        {725, nullptr, 0x131, 10, 170, 210, 30, 0, 0},
        {334, nullptr, 0x180, 170, 10, 60, 60, 0, 3},
        {334, nullptr, 0x181, 170, 60, 60, 60, 0, 3},
        {555, nullptr, 0x200, 0, 210, 240, 60, 0, 3},
    };
    const std::uint32_t table = Symbol(symbols, "_aDialogCreate");
    for (size_t index = 0; index < std::size(rows); ++index) {
        CAPTURE(index);
        const Row& row = rows[index];
        // Records are 28 bytes long, the size that toolkit_values.h calls kCreateInfoBytes, so row
        // 3 ("LText") starts at table + 84.
        const std::uint32_t at = table + static_cast<std::uint32_t>(28 * index);
        CHECK(LoadedWord(image, at) == (VeneerAddress(symbols, row.slot) | 1));
        const std::uint32_t name = LoadedWord(image, at + 4);
        if (row.name == nullptr) {
            CHECK(name == 0);
        } else {
            CHECK(LoadedText(image, name) == row.name);
        }
        // Two 16-bit fields share each of these words, the earlier one in the low half. For the
        // "OK" row the word is 0x00640001: the low half gives id 1 and the high half 0x64 = 100
        // for x0. The casts to int16_t restore the sign.
        const std::uint32_t idAndX = LoadedWord(image, at + 8);
        const std::uint32_t yAndWidth = LoadedWord(image, at + 12);
        const std::uint32_t heightAndFlags = LoadedWord(image, at + 16);
        CHECK(static_cast<std::int16_t>(idAndX) == row.id);
        CHECK(static_cast<std::int16_t>(idAndX >> 16) == row.x0);
        CHECK(static_cast<std::int16_t>(yAndWidth) == row.y0);
        CHECK(static_cast<std::int16_t>(yAndWidth >> 16) == row.xSize);
        CHECK(static_cast<std::int16_t>(heightAndFlags) == row.ySize);
        CHECK(static_cast<std::uint16_t>(heightAndFlags >> 16) == row.flags);
        CHECK(static_cast<std::int32_t>(LoadedWord(image, at + 20)) == row.para);
        // The last word of a record is the number of extra bytes, which is zero in all the
        // expected rows.
        CHECK(LoadedWord(image, at + 24) == 0);
    }

    struct TextArray {
        const char* symbol;
        std::vector<std::string> texts;
    };
    // Bytes above 0x7F are compared exactly as stored, with no conversion to the host's encoding.
    const TextArray arrays[] = {
        {"_apListBox", {"English", "Deutsch", "Francais", "Japanese", "Italiano"}},
        {"_apListView", {"20\xB7\xD6", "100\xD4\xAA", "2000"}},
    };
    for (const TextArray& array : arrays) {
        const std::string arraySymbol = array.symbol;
        CAPTURE(arraySymbol);
        const std::uint32_t at = Symbol(symbols, array.symbol);
        for (size_t index = 0; index < array.texts.size(); ++index) {
            CHECK(LoadedText(image, LoadedWord(image, at + static_cast<std::uint32_t>(
                                                               4 * index))) == array.texts[index]);
        }
        // A null pointer ends each array, right after the last text: at byte 20 for the five list
        // box entries and at byte 12 for the three cells.
        CHECK(LoadedWord(image, at + static_cast<std::uint32_t>(4 * array.texts.size())) == 0);
    }
}

// Checks the table entry as data first, then calls two start-up routines directly on a machine
// that has not run Reset_Handler, so each must work from the registers set here alone.
TEST_CASE(
    "start-up pieces: one zero-fill region entry, the stack and heap values, the exit to "
    "SystemReset") {
    const ImageFile image = LoadWidgetdemo();
    const SymbolTable symbols = LoadWidgetdemoSymbols();
    const std::uint32_t tableStart = Symbol(symbols, "__region_table_start");
    // One entry is 8 bytes, an address and a length. REQUIRE stops the case if there are more or
    // fewer, since the two reads below assume exactly one.
    REQUIRE(Symbol(symbols, "__region_table_end") == tableStart + 8);
    CHECK(LoadedWord(image, tableStart) == image.LoadedEnd());
    // The length reaches to endAddress, so the fill covers the heap and the stack as well as the
    // run-time data.
    CHECK(LoadedWord(image, tableStart + 4) == image.endAddress - image.LoadedEnd());

    auto created = Machine::Create(image, {});
    REQUIRE(created.HasValue());
    Machine& machine = **created;
    const std::uint32_t heap = Symbol(symbols, "Heap_Mem");
    const std::uint32_t stack = Symbol(symbols, "Stack_Mem");

    // Called on the temporary stack at the top of the 96 bytes of run-time data.
    machine.Write(Register::Sp, Symbol(symbols, "__libspace_start") + kLibspaceBytes);
    // Returning to the trap address is what makes Resume stop with Reason::Returned.
    machine.Write(Register::Lr, kReturnTrapAddress | 1);
    MachineStop stop = machine.Resume(Symbol(symbols, "__user_initial_stackheap"));
    REQUIRE(stop.reason == MachineStop::Reason::Returned);
    CHECK(machine.Read(Register::R0) == heap);                      // heap base
    CHECK(machine.Read(Register::R1) == stack + kImageStackBytes);  // stack top
    // The heap limit and the stack limit are the same address here, because Stack_Mem follows the
    // 512 heap bytes directly.
    CHECK(machine.Read(Register::R2) == heap + kHeapBytes);         // heap limit
    CHECK(machine.Read(Register::R3) == stack);                     // stack limit

    // _sys_exit goes to SystemReset with whatever result main had.
    machine.Write(Register::R0, 7);
    // The stack pointer moves from the temporary stack to the real stack top before the exit path
    // is entered.
    machine.Write(Register::Sp, image.endAddress);
    stop = machine.Resume(Symbol(symbols, "_sys_exit"));
    CHECK(stop.reason == MachineStop::Reason::ServiceSlot);
    // Slot 1047 is the one that the name table above lists as SystemReset.
    CHECK(stop.slot == 1047);
}

TEST_CASE(
    "start-up: zeroed region, stack top and FPSCR 0x03000000 when main starts, whatever memory "
    "held") {
    const SymbolTable symbols = LoadWidgetdemoSymbols();
    // None of the fill values is zero, so a zero byte seen at main must have been written by the
    // start-up and cannot be left over.
    for (std::uint8_t fill : {std::uint8_t{0xA5}, std::uint8_t{0xFF}, std::uint8_t{0x5A}}) {
        CAPTURE(static_cast<int>(fill));
        HostOptions options;
        options.machine.fillByte = fill;
        auto host = testing::CreateWidgetdemoHost("enter", options);
        const ImageFile& image = host->GetMachine().Image();
        const std::uint32_t zeroStart = image.LoadedEnd();
        const size_t zeroBytes = image.endAddress - zeroStart;

        struct Snapshot {
            int hits = 0;
            std::vector<std::uint8_t> region;
            std::uint32_t fpscr = 0;
            std::uint32_t stackPointer = 0;
        };
        Snapshot atEntry;
        Snapshot atMain;
        // Builds a probe that writes into the given snapshot by reference, so both snapshots have
        // to stay alive until Run has returned. The address and size are copied into the probe.
        auto take = [&](Snapshot& snapshot) {
            return [&snapshot, zeroStart, zeroBytes](const Machine& machine) {
                ++snapshot.hits;
                snapshot.region.resize(zeroBytes);
                machine.ReadMemory(zeroStart, snapshot.region.data(), zeroBytes);
                snapshot.fpscr = machine.Read(Register::Fpscr);
                snapshot.stackPointer = machine.Read(Register::Sp);
            };
        };
        // Both probes have to be in place before Run, which goes through Reset_Handler and main in
        // one go.
        host->GetMachine().AddProbe(Symbol(symbols, "Reset_Handler"), take(atEntry));
        host->GetMachine().AddProbe(Symbol(symbols, "main"), take(atMain));
        const RunReport report = host->Run();
        CHECK(report.outcome == RunReport::Outcome::TerminalReset);

        // Without a hit the region would stay empty, and all_of on an empty range is true, so the
        // hit count has to be required first.
        REQUIRE(atEntry.hits == 1);
        CHECK(std::all_of(atEntry.region.begin(), atEntry.region.end(),
                          [&](std::uint8_t byte) { return byte == fill; }));
        // FPSCR must differ on entry; otherwise the same value at main would prove nothing.
        // 0x03000000 sets bits 24 and 25, flush-to-zero and default NaN.
        CHECK(atEntry.fpscr != 0x03000000);

        REQUIRE(atMain.hits == 1);
        const auto firstNonZero = std::find_if(atMain.region.begin(), atMain.region.end(),
                                               [](std::uint8_t b) { return b; });
        CHECK_MESSAGE(
            firstNonZero == atMain.region.end(),
            "non-zero byte at " << HexWord(
                zeroStart + static_cast<std::uint32_t>(firstNonZero - atMain.region.begin())));
        CHECK(atMain.fpscr == 0x03000000);  // the start-up's floating-point instruction ran
        // Equality means that the start-up leaves nothing on the stack, so main has all of it.
        CHECK(atMain.stackPointer == image.endAddress);
    }
}

// Runs the demo to its end through several input scripts and expects the same outer sequence of
// services each time, whichever way the dialog is closed.
TEST_CASE(
    "main's result goes to SystemReset; nothing runs after it; the stack stays within 1024 bytes") {
    const char* scripts[] = {
        "enter",
        "escape",
        "repaint,key:65,click:0x120,click:0x130,press:ok,release:ok",
        "press:cancel,keyup:0x41,release:cancel",
    };
    for (const char* script : scripts) {
        const std::string scriptText = script;
        CAPTURE(scriptText);
        const testing::DemoRun run = testing::RunWidgetdemo(script);
        CHECK(run.report.outcome == RunReport::Outcome::TerminalReset);
        const auto& trace = run.host->Trace();
        std::vector<std::string> topLevel;
        // Services called from window callbacks are nested inside GUI_ExecDialogBox and have a
        // larger depth, so depth 0 leaves just the calls made by the main flow.
        for (const TraceEntry& entry : trace) {
            if (entry.depth == 0) {
                topLevel.push_back(entry.name);
            }
        }
        CHECK(topLevel == std::vector<std::string>{"WM_GetDesktopWindow", "WM_SetCallback",
                                                   "GUI_ExecDialogBox", "SystemReset"});
        // Calling back() on an empty vector is undefined, so this has to stop the case and not
        // merely report.
        REQUIRE_FALSE(trace.empty());
        CHECK(trace.back().name == "SystemReset");
        CHECK(trace.back().kind == TraceEntry::Kind::Service);
        // A peak of zero would satisfy the upper limit without any stack use having been measured.
        CHECK(run.report.peakStackBytes > 0);
        CHECK(run.report.peakStackBytes <= kImageStackBytes);
    }
}

}  // namespace
}  // namespace termlink::apphost
