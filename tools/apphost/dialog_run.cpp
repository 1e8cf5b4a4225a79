// The modal run of a dialog: scripted input fed to the dialog until GUI_EndDialog.
#include <algorithm>

#include "app_host.h"
#include "toolkit_values.h"

namespace termlink::apphost {

// Each pass paints, then feeds one scripted event, until a callback in the image has set the
// frame's end value or the run stops. An end value is returned only if the run has not stopped,
// even when the dialog was ended before the stop.
std::optional<std::int32_t> AppHost::ExecuteDialog(std::uint32_t frame) {
    Widget* dialog = windows_.Find(frame);
    if (dialog == nullptr) {
        Fail("GUI_ExecDialogBox: the dialog's frame window was not created");
        return std::nullopt;
    }
    openDialogs_.push_back(frame);
    while (!stopped_ && !dialog->endValue) {
        PaintInvalidWindows();
        // Painting runs image callbacks, which may end the dialog or stop the run. Without this
        // second test a finished dialog would consume another event, or fail because the script is
        // used up.
        if (stopped_ || dialog->endValue) {
            break;
        }
        if (nextInput_ >= options_.input.size()) {
            // The code after the loop relies on this failure having set stopped_, because endValue
            // is still empty here.
            Fail("the input script ended while the dialog (window " + std::to_string(frame) +
                 ") was still open; end it with enter, escape, click:ok or click:cancel");
            break;
        }
        // The index moves on before delivery, so a dialog opened from within this event's callback
        // continues with the next event instead of repeating this one.
        DeliverInput(frame, options_.input[nextInput_++]);
    }
    openDialogs_.erase(std::remove(openDialogs_.begin(), openDialogs_.end(), frame),
                       openDialogs_.end());
    if (stopped_) {
        return std::nullopt;
    }
    lastEndValue_ = *dialog->endValue;
    return dialog->endValue;
}

bool AppHost::EndDialog(std::uint32_t window, std::int32_t value) {
    // The frame itself, or a window inside it, names the dialog.
    for (std::uint32_t frame : openDialogs_) {
        if (window == frame || windows_.IsDescendant(window, frame)) {
            Widget* dialog = windows_.Find(frame);
            // The first end value wins: a second call for the same dialog still returns true but
            // leaves the value alone.
            if (!dialog->endValue) {
                dialog->endValue = value;
            }
            return true;
        }
    }
    return false;
}

void AppHost::DeliverInput(std::uint32_t frame, const InputEvent& event) {
    TraceEntry note;
    note.depth = depth_;
    note.details = "input " + event.source;
    switch (event.kind) {
    case InputEvent::Kind::Repaint:
        AddTrace(std::move(note));
        // This only marks the desktop; the painting happens at the start of the next pass in
        // ExecuteDialog.
        windows_.Desktop().invalid = true;
        return;
    case InputEvent::Kind::KeyPress:
    case InputEvent::Kind::KeyRelease: {
        note.details +=
            event.kind == InputEvent::Kind::KeyPress ? " (key pressed)" : " (key released)";
        AddTrace(std::move(note));
        // Keys go to the dialog, with the key record next to the message.
        const std::uint32_t scratchMark = machine_->ScratchMark();
        auto record = machine_->AllocateScratch(kKeyInfoBytes);
        if (!record) {
            Fail("no scratch memory left for a key record");
            return;
        }
        // The record is two words, the key code and then 1 for a press or 0 for a release.
        const std::uint32_t words[2] = {static_cast<std::uint32_t>(event.code),
                                        event.kind == InputEvent::Kind::KeyPress ? 1u : 0u};
        machine_->WriteMemory(*record, words, sizeof words);
        SendMessage(frame, kMessageKey, 0, *record);
        // The record lives only as long as the message. It is released after SendMessage returns,
        // because the callback reads it through the address passed as data.
        machine_->ReleaseScratch(scratchMark);
        return;
    }
    case InputEvent::Kind::WidgetPress:
    case InputEvent::Kind::WidgetRelease: DeliverWidgetInput(frame, event); return;
    }
}

// Plays a press or release on a widget by updating its state and then notifying its parent. An
// unknown identifier fails the run, while a disabled widget or a release without a press is only
// noted in the trace.
void AppHost::DeliverWidgetInput(std::uint32_t frame, const InputEvent& event) {
    Widget* widget = windows_.FindDescendant(frame, event.code);
    if (widget == nullptr) {
        Fail("input " + event.source + ": the dialog has no widget with identifier " +
             std::to_string(event.code));
        return;
    }
    const bool press = event.kind == InputEvent::Kind::WidgetPress;
    auto note = [&](const std::string& remark) {
        TraceEntry entry;
        entry.depth = depth_;
        entry.details = "input " + event.source + (press ? " (pressed)" : " (released)") + remark;
        AddTrace(std::move(entry));
    };
    if (widget->disabled) {
        note(" ignored: the widget is disabled");
        return;
    }
    if (!press && !widget->pressed) {
        note(" ignored: the widget was not pressed");
        return;
    }
    note("");
    // Handle and parent are copied first, since the callbacks run by SendMessage may change the
    // window tree; the widget itself is not touched after the first message.
    const std::uint32_t handle = widget->handle;
    const std::uint32_t parent = widget->parent;
    if (press) {
        widget->pressed = true;
        widget->invalid = true;
        SendMessage(parent, kMessageNotifyParent, handle, kNotificationClicked);
        return;
    }
    widget->pressed = false;
    widget->invalid = true;
    const bool toggles = widget->kind == WidgetKind::CheckBox;
    // The state flips before the parent hears of it, so a callback that asks for it sees the new
    // value. The release notification goes out first, then the value change.
    if (toggles) {
        widget->checkState = widget->checkState ? 0 : 1;
    }
    SendMessage(parent, kMessageNotifyParent, handle, kNotificationReleased);
    if (toggles) {
        SendMessage(parent, kMessageNotifyParent, handle, kNotificationValueChanged);
    }
}

}  // namespace termlink::apphost
