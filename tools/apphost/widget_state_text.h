// The windows and widgets as text: one line per window with what its kind holds.
#pragma once

#include <string>

#include "window_model.h"

namespace termlink::apphost {

std::string FormatWidgetState(const WindowTree& windows);

}  // namespace termlink::apphost
