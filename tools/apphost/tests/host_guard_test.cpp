// The host's own checks: image headers it refuses, and runs it stops with a clear message.
#include <doctest.h>

#include "app_host.h"
#include "synthetic_image.h"

namespace termlink::apphost {
namespace {

using testing::kJumpToLiteral;
using testing::SlotEntry;
using testing::SyntheticImageBytes;

// Stores the word low byte first, the order the emulated core reads: 0x11223344 becomes 44 33 22
// 11. The vector must already reach offset + 3.
void PutWord(std::vector<std::uint8_t>& bytes, size_t offset, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes[offset + static_cast<size_t>(shift / 8)] = static_cast<std::uint8_t>(word >> shift);
    }
}

TEST_CASE("image headers that the host refuses") {
    // The whole program is 0x4770, bx lr. Each case below spoils one word of this good header: the
    // entry address at offset 0 or the end address at offset 4.
    const std::vector<std::uint8_t> valid = SyntheticImageBytes({0x4770});
    const std::uint32_t loadedEnd = kImageLoadAddress + static_cast<std::uint32_t>(valid.size());
    struct Case {
        const char* name;
        size_t wordOffset;
        std::uint32_t word;
        const char* expected;
    };
    // Each word is chosen to break a single rule where possible. An end 2044 bytes past the loaded
    // bytes leaves more than the 1024-byte minimum stack, so alignment is what fails. 1016 is a
    // multiple of 8 but just short of that minimum. The second entry has its Thumb bit set, so it
    // is refused for pointing at the header.
    const Case cases[] = {
        {"entry without the Thumb bit", 0, kImageLoadAddress + 8, "bit 0 clear"},
        {"entry on the header", 0, kImageLoadAddress + 1, "outside the image code"},
        {"entry past the loaded bytes", 0, loadedEnd | 1, "outside the image code"},
        {"end before the loaded bytes", 4, loadedEnd - 8, "before the end of the loaded bytes"},
        {"end not 8-aligned", 4, loadedEnd + 2044, "not 8-aligned"},
        {"no room for the stack", 4, loadedEnd + 1016, "less than 1024 bytes of stack"},
        {"end far beyond any image", 4, 0xFFFFFFF8, "larger than"},
    };
    for (const Case& testCase : cases) {
        const std::string caseName = testCase.name;
        CAPTURE(caseName);
        // A fresh copy per case keeps one patch from leaking into the next, and leaves valid
        // untouched for the check after the loop.
        std::vector<std::uint8_t> bytes = valid;
        PutWord(bytes, testCase.wordOffset, testCase.word);
        auto image = ParseImage(bytes);
        REQUIRE_FALSE(image.HasValue());
        CHECK(image.ErrorMessage().find(testCase.expected) != std::string::npos);
    }
    // The control: the unpatched image is accepted, so the refusals above come from the patched
    // words.
    CHECK(ParseImage(valid).HasValue());
    CHECK(ParseImage(std::vector<std::uint8_t>(6, 0)).ErrorMessage().find("too short") !=
          std::string::npos);
    // One byte over the maximum. The zero header would be refused too, as its entry has bit 0
    // clear, so the expected text also shows that the size is judged first.
    CHECK(ParseImage(std::vector<std::uint8_t>(kImageMaximumBytes + 1, 0))
              .ErrorMessage()
              .find("more than") != std::string::npos);
    CHECK(LoadImageFile("/nonexistent/widgetdemo.bin").ErrorMessage().find("cannot open") !=
          std::string::npos);
}

// The budget is far below the default of 50 million, so the endless-loop case stops quickly. The
// host is gone when this returns; only the report survives.
RunReport RunSynthetic(const std::vector<std::uint8_t>& bytes,
                       std::uint64_t instructionBudget = 100000) {
    auto image = ParseImage(bytes);
    REQUIRE_MESSAGE(image.HasValue(), image.ErrorMessage());
    HostOptions options;
    options.machine.instructionBudget = instructionBudget;
    auto host = AppHost::Create(*image, options);
    REQUIRE_MESSAGE(host.HasValue(), host.ErrorMessage());
    return (*host)->Run();
}

TEST_CASE("runs that the host stops, each with a message naming the cause") {
    // Some literals are addresses near the image's own end, which depends on its size. The end is
    // therefore worked out beforehand from the number of code halfwords and literal words, and the
    // counts must match the images below.
    const std::uint32_t jumpEnd = testing::SyntheticImageEnd(2, 1);
    const std::uint32_t pushEnd = testing::SyntheticImageEnd(4, 1);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
        std::vector<const char*> expected;
    };
    // Targets carry bit 0 for Thumb state, so 0x20000001 fetches from 0x20000000. 0x08010233 lands
    // on 0x08010232, two bytes into slot 0, which starts at 0x08010230. jumpEnd - 64 lies in the
    // image's stack, which is mapped but is not code. Each push of r0-r7 takes 32 bytes, so that
    // loop soon leaves the stack. 0xE7FE branches to itself, and 0xDE00 is a permanently undefined
    // instruction, reported at 0x68010008, right after the 8-byte header.
    const Case cases[] = {
        {"a slot the host does not serve",
         SyntheticImageBytes({kJumpToLiteral[0], kJumpToLiteral[1]}, {SlotEntry(5)}),
         {"slot 5", "DBF table access", "not served"}},
        {"a fetch from unmapped memory",
         SyntheticImageBytes({kJumpToLiteral[0], kJumpToLiteral[1]}, {0x20000001}),
         {"fetch", "0x20000000"}},
        {"a fetch from the stack",
         SyntheticImageBytes({kJumpToLiteral[0], kJumpToLiteral[1]}, {(jumpEnd - 64) | 1}),
         {"fetch", "outside the image code and the OS slot table"}},
        {"a jump between two slots",
         SyntheticImageBytes({kJumpToLiteral[0], kJumpToLiteral[1]}, {0x08010233}),
         {"middle of OS slot 0"}},
        // ldr r0, [pc, #4]; mov sp, r0; loop: push {r0-r7}; b loop; .word end
        {"a stack that grows below Stack_Mem",
         SyntheticImageBytes({0x4801, 0x4685, 0xB4FF, 0xE7FD}, {pushEnd}),
         {"below Stack_Mem", "stack overflow"}},
        {"a return to the OS", SyntheticImageBytes({0x4770}), {"returned to the OS"}},
        {"an endless loop", SyntheticImageBytes({0xE7FE}), {"instructions executed", "stuck"}},
        {"an undefined instruction",
         SyntheticImageBytes({0xDE00}),
         {"undefined instruction", "0x68010008"}},
    };
    for (const Case& testCase : cases) {
        const std::string caseName = testCase.name;
        CAPTURE(caseName);
        const RunReport report = RunSynthetic(testCase.image);
        CHECK(report.outcome == RunReport::Outcome::Stopped);
        // Every fragment has to appear in the message, so the cause and the detail are checked
        // separately from the exact wording.
        for (const char* expected : testCase.expected) {
            CHECK_MESSAGE(report.message.find(expected) != std::string::npos, report.message);
        }
    }
}

TEST_CASE("service arguments that cannot be right stop the run, or are ignored with a note") {
    // The two bad pointers differ in kind: reading the first fails, while the second is readable
    // host memory whose zeros look like an empty record, such as a dialog row with a null create
    // function.
    constexpr std::uint32_t kUnmapped = 0x20000000;
    constexpr std::uint32_t kZeroedScratch = kScratchAddress;
    struct Case {
        const char* name;
        std::uint32_t slot;
        std::uint32_t r0;
        std::uint32_t r1;
        const char* message;  // of the stop
        const char* note;     // in the service's trace entry, or null
    };
    // The last two cases expect "returned to the OS", which shows that the ignored call let the
    // image run on to its end. A row count of 0xFFFFFFFF is read as signed and reported as -1.
    const Case cases[] = {
        {"text at an unmapped address", 816, kUnmapped, 0,
         "GUI_DispStringHCenterAt: the text at 0x20000000 is unreadable", nullptr},
        {"message at an unmapped address", 190, kUnmapped, 0,
         "WM_DefaultProc: the message at 0x20000000 is unreadable", nullptr},
        {"dialog table of 1000 rows", 753, kZeroedScratch, 1000, "1000 rows is not a dialog table",
         nullptr},
        {"dialog table of -1 rows", 753, kZeroedScratch, 0xFFFFFFFF,
         "-1 rows is not a dialog table", nullptr},
        {"dialog row without create function", 753, kZeroedScratch, 1,
         "row 0 at 0x0FFE0000 names no create function", nullptr},
        {"list for a window that is no list box", 834, 99, kZeroedScratch, "returned to the OS",
         "ignored: handle 99 is not a list box"},
        {"dialog end outside any dialog", 754, 1, 0, "returned to the OS",
         "ignored: window 1 is not in an open dialog"},
    };
    for (const Case& testCase : cases) {
        const std::string caseName = testCase.name;
        CAPTURE(caseName);
        auto image =
            ParseImage(testing::ServiceCallImageBytes(testCase.slot, testCase.r0, testCase.r1));
        REQUIRE(image.HasValue());
        auto host = AppHost::Create(*image, {});
        REQUIRE(host.HasValue());
        const RunReport report = (*host)->Run();
        // Holds for the ignored calls too, because an image that returns to the OS also counts as
        // stopped.
        CHECK(report.outcome == RunReport::Outcome::Stopped);
        CHECK_MESSAGE(report.message.find(testCase.message) != std::string::npos, report.message);
        // REQUIRE ends the test case here on an empty trace, since front() on it would be
        // undefined.
        REQUIRE_FALSE((*host)->Trace().empty());
        CHECK((*host)->Trace().front().slot == testCase.slot);
        if (testCase.note != nullptr) {
            CHECK_MESSAGE((*host)->Trace().front().details.find(testCase.note) != std::string::npos,
                          (*host)->Trace().front().details);
        }
    }
}

TEST_CASE("the SystemReset slot ends the run as a terminal reset, with nothing after it") {
    auto image =
        ParseImage(SyntheticImageBytes({kJumpToLiteral[0], kJumpToLiteral[1]}, {SlotEntry(1047)}));
    REQUIRE(image.HasValue());
    auto host = AppHost::Create(*image, {});
    REQUIRE(host.HasValue());
    const RunReport report = (*host)->Run();
    CHECK(report.outcome == RunReport::Outcome::TerminalReset);
    // The single entry shows that no further service was called after the reset, although the
    // handler itself returns normally.
    REQUIRE((*host)->Trace().size() == 1);
    CHECK((*host)->Trace().front().name == "SystemReset");
}

}  // namespace
}  // namespace termlink::apphost
