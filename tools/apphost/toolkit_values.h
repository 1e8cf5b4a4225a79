// Message, notification, key and identifier values of the terminal's GUI toolkit, and the layout
// of the records that the host hands to the image.
#pragma once

#include <cstdint>

namespace termlink::apphost {

constexpr std::int32_t kMessageKey = 14;
constexpr std::int32_t kMessagePaint = 0x000F;
constexpr std::int32_t kMessageInitDialog = 29;
constexpr std::int32_t kMessageNotifyParent = 38;

constexpr std::int32_t kNotificationClicked = 1;
constexpr std::int32_t kNotificationReleased = 2;
constexpr std::int32_t kNotificationValueChanged = 5;

// WM_MESSAGE: MsgId, hWin, hWinSrc, Data (pointer or value), 4 bytes each.
constexpr std::uint32_t kMessageBytes = 16;
// WM_KEY_INFO: Key, PressedCnt.
constexpr std::uint32_t kKeyInfoBytes = 8;
// GUI_WIDGET_CREATE_INFO: pfCreateIndirect, pName, Id, x0, y0, xSize, ySize (16-bit), Flags
// (16-bit), Para, NumExtraBytes.
constexpr std::uint32_t kCreateInfoBytes = 28;

// Scroll bars attached with this flag stand upright along the right edge of their parent.
constexpr std::uint32_t kScrollBarVertical = 8;

}  // namespace termlink::apphost
