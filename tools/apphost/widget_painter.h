// The toolkit model's own look of each kind of window, drawn when a window paints itself (a
// widget without an application callback, or WM_DefaultProc on WM_PAINT).
#pragma once

#include "canvas.h"
#include "window_model.h"

namespace termlink::apphost {

void PaintWindow(const Widget& window, const WindowTree& windows, Canvas& canvas);

}  // namespace termlink::apphost
