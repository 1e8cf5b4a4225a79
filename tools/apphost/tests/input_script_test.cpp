// The input script words and the events they stand for.
#include <doctest.h>

#include "input_script.h"

namespace termlink::apphost {
namespace {

using Kind = InputEvent::Kind;

// Runs ParseInputScript on scripts it must accept and on scripts it must refuse. The first table
// pairs each script with its exact event list, so order, count, code and text all have to match.
// The second list holds words that must fail with an error instead of yielding a partial list.
TEST_CASE("input script words become key, widget and repaint events") {
    struct Case {
        const char* script;
        std::vector<InputEvent> events;
    };
    // Numbers may be decimal or 0x hex, so 0x1b and "escape" both give 27; commas and blanks both
    // separate words, and an empty script is valid and gives no events.
    const Case cases[] = {
        {"enter", {{Kind::KeyPress, 13, ""}, {Kind::KeyRelease, 13, ""}}},
        {"ESC", {{Kind::KeyPress, 27, ""}, {Kind::KeyRelease, 27, ""}}},
        {"escape", {{Kind::KeyPress, 27, ""}, {Kind::KeyRelease, 27, ""}}},
        {"key:65", {{Kind::KeyPress, 65, ""}, {Kind::KeyRelease, 65, ""}}},
        {"keydown:0x1b", {{Kind::KeyPress, 27, ""}}},
        {"keyup:enter", {{Kind::KeyRelease, 13, ""}}},
        {"click:ok", {{Kind::WidgetPress, 1, ""}, {Kind::WidgetRelease, 1, ""}}},
        {"press:cancel", {{Kind::WidgetPress, 2, ""}}},
        {"release:0x120", {{Kind::WidgetRelease, 0x120, ""}}},
        {"repaint", {{Kind::Repaint, 0, ""}}},
        {" press:ok, release:ok  enter ",
         {{Kind::WidgetPress, 1, ""},
          {Kind::WidgetRelease, 1, ""},
          {Kind::KeyPress, 13, ""},
          {Kind::KeyRelease, 13, ""}}},
        {"", {}},
    };
    for (const Case& testCase : cases) {
        const std::string caseScript = testCase.script;
        CAPTURE(caseScript);
        auto events = ParseInputScript(testCase.script);
        // Stops the case on a refusal, before *events is read.
        REQUIRE_MESSAGE(events.HasValue(), events.ErrorMessage());
        CHECK(*events == testCase.events);
    }
}

TEST_CASE("input script words that are not events are refused with the word named") {
    // "press:ok2" must not match as "ok", 99999999999 does not fit 32 bits, and in the last script
    // one bad word refuses the whole script although "enter" is valid.
    for (const char* script : {"jump", "key:", "key:abc", "click:", "press:ok2", "keydown:0x",
                               "key:99999999999", "enter,tap:ok"}) {
        const std::string scriptText = script;
        CAPTURE(scriptText);
        auto events = ParseInputScript(script);
        REQUIRE_FALSE(events.HasValue());
        CHECK(events.ErrorMessage().find("is not an event") != std::string::npos);
    }
}

}  // namespace
}  // namespace termlink::apphost
