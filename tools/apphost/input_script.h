// Scripted user input for the modal dialog: keys and button presses, fed one at a time.
//
// A script is a list of events separated by commas or blanks:
//   enter, escape (or esc)       press and release of that key
//   key:CODE                     press and release of key CODE (decimal, 0x.. hex, or a key name)
//   keydown:CODE, keyup:CODE     only the press, only the release
//   click:TARGET                 press and release of a widget
//   press:TARGET, release:TARGET only the press, only the release
//   repaint                      the desktop window is invalidated and painted again
// TARGET is ok, cancel, or a widget identifier (decimal or 0x.. hex).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expected.h"

namespace termlink::apphost {

struct InputEvent {
    enum class Kind { KeyPress, KeyRelease, WidgetPress, WidgetRelease, Repaint };
    Kind kind = Kind::Repaint;
    std::int32_t code = 0;  // key code, or widget identifier
    std::string source;     // the script word it came from, for reports

    bool operator==(const InputEvent& other) const {
        return kind == other.kind && code == other.code;
    }
};

Expected<std::vector<InputEvent>> ParseInputScript(const std::string& script);

constexpr std::int32_t kKeyEnter = 13;
constexpr std::int32_t kKeyEscape = 27;
constexpr std::int32_t kIdOk = 1;
constexpr std::int32_t kIdCancel = 2;

}  // namespace termlink::apphost
