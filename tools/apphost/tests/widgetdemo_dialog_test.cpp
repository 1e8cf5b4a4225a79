// The widget demo dialog driven by scripted input: how it ends, what it ignores, what it shows.
#include <doctest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include <sys/wait.h>

#include "fonts.h"
#include "toolkit_values.h"
#include "widget_state_text.h"
#include "widgetdemo_fixture.h"

namespace termlink::apphost {
namespace {

using testing::EntriesInside;
using testing::MessageCalls;
using testing::RunWidgetdemo;
using testing::ServiceCalls;

// Runs the widget demo image with a scripted input and then examines what the run left behind: the
// report, the trace, the window tree, the screen and the machine's memory. Trace checks first find
// a callback or service entry by message or name, then compare the entries directly inside it,
// which shows what the image did in answer to that one message. A run has to finish before its
// host is examined, and the host has to stay alive while references into it are used. The last
// case instead starts the apphost command as a separate process.
constexpr std::uint32_t kDesktop = WindowTree::kDesktopHandle;

// The dialog's frame window: the first window created on the desktop.
const Widget& DialogFrame(const AppHost& host) {
    const auto& windows = host.Windows().All();
    // Takes the first frame in the list, so a later frame window would not be found here. The
    // returned reference points into the host's windows.
    auto frame = std::find_if(windows.begin(), windows.end(), [](const auto& window) {
        return window->kind == WidgetKind::FrameWindow;
    });
    REQUIRE_MESSAGE(frame != windows.end(), "no dialog frame was created");
    return **frame;
}

// Searches all levels below the dialog frame by identifier, and fails the test instead of handing
// back null, so callers can use the result directly.
const Widget& DialogItem(AppHost& host, std::int32_t id) {
    const Widget* item = host.Windows().FindDescendant(DialogFrame(host).handle, id);
    REQUIRE_MESSAGE(item != nullptr, "no dialog item with id " << id);
    return *item;
}

// Keeps order and duplicates, so comparing the result with a list checks both the sequence and the
// number of calls.
std::vector<std::string> Names(const std::vector<TraceEntry>& trace,
                               const std::vector<size_t>& indexes) {
    std::vector<std::string> names;
    for (size_t index : indexes) {
        names.push_back(trace[index].name);
    }
    return names;
}

TEST_CASE("Enter ends the dialog with 0 and Escape with 1, on the press or on the release") {
    struct Case {
        const char* script;
        std::int32_t endValue;
    };
    // A key release on its own is enough to end the dialog, unlike the release of a button, which
    // needs a press before it.
    const Case cases[] = {
        {"keydown:enter", 0},  {"keyup:enter", 0},  {"enter", 0},
        {"keydown:escape", 1}, {"keyup:escape", 1}, {"escape", 1},
    };
    for (const Case& testCase : cases) {
        const std::string caseScript = testCase.script;
        CAPTURE(caseScript);
        const testing::DemoRun run = RunWidgetdemo(testCase.script);
        // Once the dialog has ended, the demo runs on to its reset of the terminal, so this
        // outcome marks a complete run and not a failure.
        CHECK(run.report.outcome == RunReport::Outcome::TerminalReset);
        CHECK(run.report.endValue == testCase.endValue);
        const auto& trace = run.host->Trace();
        const std::uint32_t frame = DialogFrame(*run.host).handle;
        // The first key message ends the dialog: the release of "enter" is never delivered.
        const auto keys = MessageCalls(trace, frame, kMessageKey);
        // Also guards keys.front() below against an empty list.
        REQUIRE(keys.size() == 1);
        const auto inside = EntriesInside(trace, keys.front());
        // The callback answers the key with this one service call and nothing else, so no default
        // handling and no second ending can slip in unnoticed.
        REQUIRE(Names(trace, inside) == std::vector<std::string>{"GUI_EndDialog"});
        CHECK(trace[inside.front()].arguments ==
              std::vector<std::uint32_t>{frame, static_cast<std::uint32_t>(testCase.endValue)});
    }
}

TEST_CASE("OK and Cancel end the dialog when released, not while pressed") {
    struct Case {
        const char* script;
        std::optional<std::int32_t> endValue;
    };
    // An empty endValue means the dialog must still be open when the script runs out. In the third
    // case OK is pressed but never released, so the release of Cancel decides and the result is 1.
    const Case cases[] = {
        {"click:ok", 0},
        {"click:cancel", 1},
        {"press:ok,press:cancel,release:cancel", 1},
        {"press:ok", std::nullopt},
        {"press:cancel", std::nullopt},
        {"release:ok", std::nullopt},  // a release without a press is no click
    };
    for (const Case& testCase : cases) {
        const std::string caseScript = testCase.script;
        CAPTURE(caseScript);
        const testing::DemoRun run = RunWidgetdemo(testCase.script);
        const auto& trace = run.host->Trace();
        const auto endCalls = ServiceCalls(trace, "GUI_EndDialog");
        // With no input left and the dialog still open, the host stops the run and says why; the
        // demo must not have asked to end the dialog.
        if (!testCase.endValue) {
            CHECK(run.report.outcome == RunReport::Outcome::Stopped);
            CHECK(run.report.message.find("input script ended while the dialog") !=
                  std::string::npos);
            CHECK(endCalls.empty());
            continue;
        }
        CHECK(run.report.outcome == RunReport::Outcome::TerminalReset);
        CHECK(run.report.endValue == *testCase.endValue);
        REQUIRE(endCalls.size() == 1);
        // Each notification asks for the sender's id; only the release of OK or Cancel ends.
        const std::uint32_t frame = DialogFrame(*run.host).handle;
        // For "click:cancel" the press gives a notification with WM_GetId alone, one entry, and
        // the release gives one with WM_GetId and GUI_EndDialog, two entries.
        for (size_t call : MessageCalls(trace, frame, kMessageNotifyParent)) {
            const auto inside = EntriesInside(trace, call);
            REQUIRE_FALSE(inside.empty());
            CHECK(trace[inside.front()].name == "WM_GetId");
            // Looks for the one ending call by its trace index, which ties it to this notification
            // and not just to its name.
            const bool ends =
                std::find(inside.begin(), inside.end(), endCalls.front()) != inside.end();
            CHECK(inside.size() == (ends ? 2u : 1u));
        }
        // Argument 0 is the dialog's handle and argument 1 the end value, compared unsigned
        // because the trace holds raw 32-bit words.
        CHECK(trace[endCalls.front()].arguments[1] ==
              static_cast<std::uint32_t>(*testCase.endValue));
    }
}

TEST_CASE("other keys and notifications are consumed without default handling") {
    // The closing "enter" is needed to end the dialog; without it the run would stop with the
    // dialog open and give no end value to check.
    const testing::DemoRun run =
        RunWidgetdemo("key:65,key:9,keydown:0x100,click:0x120,click:0x121,click:0x130,enter");
    CHECK(run.report.endValue == 0);
    const auto& trace = run.host->Trace();
    const std::uint32_t frame = DialogFrame(*run.host).handle;

    const auto keys = MessageCalls(trace, frame, kMessageKey);
    REQUIRE(keys.size() == 6);  // 65 and 9 pressed and released, 0x100 pressed, then enter
    // Leaves out the last key, which is the Enter that ends the dialog. Writing index + 1 avoids
    // subtracting from an unsigned size.
    for (size_t index = 0; index + 1 < keys.size(); ++index) {
        CHECK(EntriesInside(trace, keys[index]).empty());
    }
    CHECK(Names(trace, EntriesInside(trace, keys.back())) ==
          std::vector<std::string>{"GUI_EndDialog"});

    // Check box 0 and slider 0: clicked, released (and the check box's value changed), each only
    // asking for the sender's id. Check box 1 is disabled and gets no notification at all.
    const auto notifications = MessageCalls(trace, frame, kMessageNotifyParent);
    CHECK(notifications.size() == 5);
    for (size_t call : notifications) {
        CHECK(Names(trace, EntriesInside(trace, call)) == std::vector<std::string>{"WM_GetId"});
    }
    CHECK(ServiceCalls(trace, "WM_DefaultProc").size() == 1);  // the frame's own paint only
    // The press on the disabled check box leaves no notification, so the note in the trace is the
    // evidence that the script word was reached and dropped.
    CHECK(std::any_of(trace.begin(), trace.end(), [](const TraceEntry& entry) {
        return entry.details.find("click:0x121 (pressed) ignored: the widget is disabled") !=
               std::string::npos;
    }));
    // WM_INIT_DIALOG leaves both check boxes at state 1, so 0 here proves one toggle, while the
    // disabled box keeps its 1.
    CHECK(DialogItem(*run.host, 0x120).checkState == 0);  // toggled by the click
    CHECK(DialogItem(*run.host, 0x121).checkState == 1);
}

TEST_CASE("the dialog is built by calling each table row's create function in the image") {
    const testing::DemoRun run = RunWidgetdemo("enter");
    const auto& trace = run.host->Trace();
    const auto exec = ServiceCalls(trace, "GUI_ExecDialogBox");
    REQUIRE(exec.size() == 1);
    const std::vector<std::uint32_t>& arguments = trace[exec.front()].arguments;
    const SymbolTable symbols = testing::LoadWidgetdemoSymbols();
    // The arguments are the address of the row table, its 19 rows, the dialog callback and three
    // zeros.
    CHECK(arguments == std::vector<std::uint32_t>{testing::Symbol(symbols, "_aDialogCreate"), 19,
                                                  testing::Symbol(symbols, "_cbCallback"), 0, 0,
                                                  0});
    // The create service slot of each table row, in row order; rows of the same kind of widget
    // share a slot, as the check boxes in rows 12 and 13 do if rows are counted from 0.
    const std::uint32_t slots[] = {800, 276, 276, 739, 739, 359, 359, 739, 359, 739,
                                   359, 506, 306, 306, 725, 725, 334, 334, 555};
    size_t row = 0;
    for (size_t index : EntriesInside(trace, exec.front())) {
        const TraceEntry& call = trace[index];
        // Messages delivered during the dialog are calls too, but they carry a message id. An id
        // of -1 picks out the plain function calls, which are the create functions.
        if (call.kind != TraceEntry::Kind::Call || call.messageId != -1) {
            continue;
        }
        // A twentieth create call fails here instead of reading past the end of slots.
        REQUIRE(row < std::size(slots));
        CAPTURE(row);
        // The row's create function is the veneer of its create service: the call enters that slot.
        CHECK(call.address == (testing::VeneerAddress(symbols, slots[row]) | 1));
        // The veneer passes straight on to the service, so one service entry, with the same slot
        // number, must sit inside the call.
        const auto inside = EntriesInside(trace, index);
        REQUIRE(inside.size() == 1);
        CHECK(trace[inside.front()].slot == slots[row]);
        // Each create function gets the address of its own row first. Rows lie 28 bytes apart, so
        // row 2 is expected at the table address plus 56.
        CHECK(trace[inside.front()].arguments.at(0) == arguments[0] + 28 * row);
        ++row;
    }
    // The check in the loop catches too many rows; this one catches too few.
    CHECK(row == 19);
}

TEST_CASE("WM_INIT_DIALOG fills the widgets in the demo's order") {
    const testing::DemoRun run = RunWidgetdemo("enter");
    const auto& trace = run.host->Trace();
    const auto inits = MessageCalls(trace, DialogFrame(*run.host).handle, kMessageInitDialog);
    REQUIRE(inits.size() == 1);
    // The whole sequence is compared, so an added, missing or moved call fails. Names alone do not
    // show which widget was fetched, which is why the identifiers are checked separately below.
    const std::vector<std::string> expected = {
        "WM_GetDialogItem",
        "WM_GetDialogItem",
        "WM_GetDialogItem",
        "WM_GetDialogItem",
        "WM_GetDialogItem",
        "WM_GetDialogItem",
        "WM_GetDialogItem",
        "WM_GetDialogItem",
        "EDIT_SetText",
        "EDIT_SetText",
        "EDIT_SetTextAlign",
        "EDIT_SetHexMode",
        "GUI_GetFontAddress",
        "EDIT_SetFont",
        "EDIT_SetBinMode",
        "GUI_GetFontAddress",
        "EDIT_SetFont",
        "LISTBOX_SetText",
        "WM_GetDialogItem",
        "WM_DisableWindow",
        "WM_GetDialogItem",
        "CHECKBOX_SetState",
        "WM_GetDialogItem",
        "CHECKBOX_SetState",
        "WM_GetDialogItem",
        "SLIDER_SetWidth",
        "WM_GetDialogItem",
        "SLIDER_SetValue",
        "SCROLLBAR_CreateAttached",
        "DROPDOWN_AddString",
        "DROPDOWN_AddString",
        "DROPDOWN_AddString",
        "DROPDOWN_AddString",
        "DROPDOWN_AddString",
        "DROPDOWN_AddString",
        "DROPDOWN_AddString",
        "DROPDOWN_AddString",
        "LISTVIEW_AddColumn",
        "LISTVIEW_AddColumn",
        "LISTVIEW_AddColumn",
        "LISTVIEW_AddRow",
    };
    const auto inside = EntriesInside(trace, inits.front());
    CHECK(Names(trace, inside) == expected);
    // The item lookups, by identifier, in the demo's order.
    std::vector<std::uint32_t> lookedUp;
    // Collects argument 1, the identifier, of the 13 lookups. 0x121 comes twice after the first
    // eight: once before WM_DisableWindow and once before its CHECKBOX_SetState.
    for (size_t index : inside) {
        if (trace[index].name == "WM_GetDialogItem") {
            lookedUp.push_back(trace[index].arguments.at(1));
        }
    }
    CHECK(lookedUp == std::vector<std::uint32_t>{0x100, 0x101, 0x102, 0x103, 0x110, 0x180, 0x181,
                                                 0x200, 0x121, 0x120, 0x121, 0x130, 0x131});
}

TEST_CASE("after WM_INIT_DIALOG the widgets hold the demo's content") {
    // The widgets are read after the run has ended. Enter goes to the dialog callback, which just
    // ends the dialog, so the content is still what WM_INIT_DIALOG left.
    testing::DemoRun run = RunWidgetdemo("enter");
    AppHost& host = *run.host;
    const SymbolTable symbols = testing::LoadWidgetdemoSymbols();
    const std::uint32_t font12 = *FontAddress(12);

    const Widget& frame = DialogFrame(host);
    CHECK(frame.text == "Dialog");
    CHECK(frame.callback == testing::Symbol(symbols, "_cbCallback"));
    // The desktop has a callback of its own, separate from the dialog's; it does the background
    // painting.
    CHECK(host.Windows().Find(kDesktop)->callback == testing::Symbol(symbols, "_cbBkWindow"));
    CHECK(DialogItem(host, 1).text == "OK");
    CHECK(DialogItem(host, 2).text == "Cancel");

    struct Label {
        std::string text;
        std::uint32_t alignment;
    };
    std::vector<Label> labels;
    // The labels are picked out by kind and compared in the order in which ChildrenOf lists them.
    for (const Widget* child : host.Windows().ChildrenOf(frame.handle)) {
        if (child->kind == WidgetKind::Text) {
            labels.push_back({child->text, child->alignment});
        }
    }
    // Four labels are required before the loop, which indexes expectedLabels by the size of
    // labels.
    REQUIRE(labels.size() == 4);
    const Label expectedLabels[] = {
        {"LText", kAlignLeft}, {"RText", kAlignRight}, {"Hex", kAlignRight}, {"Bin", kAlignRight}};
    for (size_t index = 0; index < labels.size(); ++index) {
        CHECK(labels[index].text == expectedLabels[index].text);
        CHECK(labels[index].alignment == expectedLabels[index].alignment);
    }

    const Widget& edit0 = DialogItem(host, 0x100);
    CHECK(edit0.editMode == EditMode::Text);
    CHECK(edit0.text == "EDIT widget 0");
    const Widget& edit1 = DialogItem(host, 0x101);
    CHECK(edit1.text == "EDIT widget 1");
    CHECK(edit1.alignment == kAlignLeft);

    struct Number {
        std::int32_t id;
        EditMode mode;
        std::uint32_t maximum;
    };
    // Both fields hold the same value, 0x1234, and differ in mode and upper bound: 0xFFFFFF allows
    // six hex digits, 0xFFFF sixteen binary digits.
    for (const Number& number : {Number{0x102, EditMode::Hexadecimal, 0xFFFFFF},
                                 Number{0x103, EditMode::Binary, 0xFFFF}}) {
        CAPTURE(number.id);
        const Widget& edit = DialogItem(host, number.id);
        CHECK(edit.editMode == number.mode);
        CHECK(edit.value == 0x1234);
        CHECK(edit.minimum == 0);
        CHECK(edit.maximum == number.maximum);
        CHECK(edit.font == font12);
    }
    CHECK(DialogItem(host, 0x102).maxLength == 6);

    const Widget& listBox = DialogItem(host, 0x110);
    CHECK(listBox.items ==
          std::vector<std::string>{"English", "Deutsch", "Francais", "Japanese", "Italiano"});
    // The attached scroll bar is a child of the list box, not of the dialog frame, so it is looked
    // up under the list box's handle.
    const auto attached = host.Windows().ChildrenOf(listBox.handle);
    REQUIRE(attached.size() == 1);
    CHECK(attached.front()->kind == WidgetKind::ScrollBar);
    CHECK(attached.front()->scrollFlags == 8);

    // Both boxes end up checked although 0x121 is disabled before its state is set: disabling
    // blocks input, not calls from the program.
    CHECK(DialogItem(host, 0x120).checkState == 1);
    CHECK_FALSE(DialogItem(host, 0x120).disabled);
    CHECK(DialogItem(host, 0x121).checkState == 1);
    CHECK(DialogItem(host, 0x121).disabled);
    CHECK(DialogItem(host, 0x130).knobWidth == 5);
    CHECK(DialogItem(host, 0x131).sliderValue == 50);

    CHECK(DialogItem(host, 0x180).items == std::vector<std::string>{"Item 0", "Item 1", "Item 2"});
    CHECK(DialogItem(host, 0x181).items ==
          std::vector<std::string>{"Item 0", "Item 1", "Item 2", "Item 3", "Item 4"});

    const Widget& listView = DialogItem(host, 0x200);
    // Exactly three columns are required, since the loop below indexes both lists up to 2.
    REQUIRE(listView.columns.size() == 3);
    // Titles and cells are held as the GBK bytes the image passed, so the expected strings are GBK
    // as well and not UTF-8.
    const ListViewColumn expectedColumns[] = {
        {40, "\xCA\xB1\xBC\xE4", 2}, {80, "\xBD\xF0\xC7\xAE", 2}, {80, "\xB3\xC9\xB1\xBE", 2}};
    for (size_t index = 0; index < 3; ++index) {
        CHECK(listView.columns[index].width == expectedColumns[index].width);
        CHECK(listView.columns[index].title == expectedColumns[index].title);
        CHECK(listView.columns[index].alignment == expectedColumns[index].alignment);
    }
    CHECK(listView.rows ==
          std::vector<std::vector<std::string>>{{"20\xB7\xD6", "100\xD4\xAA", "2000"}});

    // The report shows the texts decoded.
    const std::string state = FormatWidgetState(host.Windows());
    // The same cells now appear as UTF-8: B7 D6 in the widget becomes E5 88 86 in the report.
    CHECK(state.find("1 rows [\"20\xE5\x88\x86\", \"100\xE5\x85\x83\", \"2000\"]") !=
          std::string::npos);
    CHECK(state.find("hex value 0x1234 in 0x0..0xFFFFFF") != std::string::npos);
}

TEST_CASE("each desktop repaint clears it to red and centres the caption in white") {
    const testing::DemoRun run = RunWidgetdemo("repaint,repaint,enter");
    const auto& trace = run.host->Trace();
    Machine& machine = run.host->GetMachine();
    const auto paints = MessageCalls(trace, kDesktop, kMessagePaint);
    // One paint when the demo starts and one for each of the two "repaint" words.
    REQUIRE(paints.size() == 3);
    const std::uint32_t font24 = *FontAddress(24);
    struct Call {
        std::string name;
        std::vector<std::uint32_t> arguments;
    };
    for (size_t paint : paints) {
        const auto inside = EntriesInside(trace, paint);
        REQUIRE(inside.size() == 6);
        // The colour arguments carry red in the low byte, so red is 0x000000FF here, while the
        // screen's pixels below carry it in the high byte as 0xFF0000. The caption's arguments are
        // left empty because its text address is not fixed.
        const Call expected[] = {
            {"GUI_SetBkColor", {0x000000FF}}, {"GUI_Clear", {}},
            {"GUI_SetColor", {0x00FFFFFF}},   {"GUI_GetFontAddress", {24}},
            {"GUI_SetFont", {font24}},        {"GUI_DispStringHCenterAt", {}},
        };
        // Stops before the sixth call, the caption, whose arguments are checked one by one below.
        for (size_t index = 0; index < 5; ++index) {
            CHECK(trace[inside[index]].name == expected[index].name);
            CHECK(trace[inside[index]].arguments == expected[index].arguments);
        }
        const TraceEntry& caption = trace[inside[5]];
        CHECK(caption.name == "GUI_DispStringHCenterAt");
        REQUIRE(caption.arguments.size() == 3);
        // The caption has 19 characters, so 20 bytes take in the terminating zero, and the
        // comparison proves that the string ends there.
        char text[20] = {};
        REQUIRE(machine.ReadMemory(caption.arguments[0], text, sizeof text));
        CHECK(std::string(text, sizeof text) == std::string("DIALOG_All - Sample", sizeof text));
        // The text is centred on x 160 with its top at y 5.
        CHECK(caption.arguments[1] == 160);
        CHECK(caption.arguments[2] == 5);
    }
    // The dialog is painted again over each repainted desktop.
    CHECK(MessageCalls(trace, DialogFrame(*run.host).handle, kMessagePaint).size() == 3);

    // Beside the dialog the desktop is red, with the end of the white caption in the top band.
    const Canvas& screen = run.host->Screen();
    CHECK(screen.Pixel(300, 300) == 0xFF0000);
    CHECK(screen.Pixel(250, 150) == 0xFF0000);
    int white = 0;
    // Rows 5 to 28 are the 24 rows below the caption's top, matching the size of font 24, and x
    // from 241 keeps to the right of the dialog.
    for (int y = 5; y < 29; ++y) {
        for (int x = 241; x < screen.Width(); ++x) {
            white += screen.Pixel(x, y) == 0xFFFFFF;
            // Pixels may be pure white or pure red; a blended edge or part of another window in
            // this band would fail.
            CHECK((screen.Pixel(x, y) == 0xFFFFFF || screen.Pixel(x, y) == 0xFF0000));
        }
    }
    // Without a minimum of white, a band left entirely red would pass the loop above.
    CHECK(white > 20);
}

#ifdef APPHOST_EXECUTABLE
struct CommandResult {
    // Stays -1 unless the command exits by itself, so it cannot be mistaken for an exit code.
    int status = -1;
    std::string output;
};

// Runs the command through the shell with its error output merged into the normal output, so
// messages can be found whichever stream they went to. Arguments that hold blanks have to be
// quoted by the caller.
CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    REQUIRE(pipe != nullptr);
    char buffer[4096];
    size_t read = 0;
    // Reads until the command closes its output before waiting for it; a command with more output
    // than the pipe holds would otherwise block.
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, read);
    }
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code, so the code is unpacked here; a command ended
    // by a signal reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST_CASE("the apphost command runs the demo, reports it and writes its picture") {
    const std::string png = "apphost_test_picture.png";
    // Removes a picture left by an earlier run, so the signature check below can pass only on one
    // written now.
    std::remove(png.c_str());
    const std::string command =
        std::string(APPHOST_EXECUTABLE) + " '" + testing::WidgetdemoBinPath() + "'";
    const CommandResult ran =
        RunCommand(command + " --keys click:cancel --png " + png + " --state --trace");
    CAPTURE(ran.output);
    CHECK(ran.status == 0);
    CHECK(ran.output.find("end value: 1\n") != std::string::npos);
    CHECK(ran.output.find("ended: terminal reset by SystemReset") != std::string::npos);
    CHECK(ran.output.find("LISTVIEW_AddRow(hWin 20, {\"20\xE5\x88\x86\"") != std::string::npos);
    CHECK(ran.output.find("window 15 check box id 0x121") != std::string::npos);
    std::ifstream picture(png, std::ios::binary);
    char signature[8] = {};
    // If the picture is missing, the read leaves the zeros in place and the comparison fails.
    picture.read(signature, sizeof signature);
    // The eight bytes that open each PNG file, compared by length and not as a zero-terminated
    // string.
    CHECK(std::string(signature, 8) == "\x89PNG\r\n\x1A\n");
    std::remove(png.c_str());

    struct Refusal {
        std::string arguments;
        int status;
        const char* message;
    };
    // Status 2 stands for arguments or an image refused at the start, 1 for a run that began but
    // was stopped, and 0 for the complete run above.
    const Refusal refusals[] = {
        {" --keys jump", 2, "'jump' is not an event"},
        {" --screen 12", 2, "--screen wants WIDTHxHEIGHT"},
        {" --keys press:ok", 1, "stopped: the input script ended while the dialog"},
    };
    for (const Refusal& refusal : refusals) {
        const CommandResult refused = RunCommand(command + refusal.arguments);
        CAPTURE(refused.output);
        CHECK(refused.status == refusal.status);
        CHECK(refused.output.find(refusal.message) != std::string::npos);
    }
    const CommandResult missing =
        RunCommand(std::string(APPHOST_EXECUTABLE) + " /nonexistent/widgetdemo.bin");
    CHECK(missing.status == 2);
    CHECK(missing.output.find("cannot open image file") != std::string::npos);
}
#endif

}  // namespace
}  // namespace termlink::apphost
