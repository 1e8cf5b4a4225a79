// Writes the screen as a PNG picture.
#pragma once

#include <string>

#include "canvas.h"
#include "expected.h"

namespace termlink::apphost {

Expected<bool> WritePng(const std::string& path, const Canvas& canvas);

}  // namespace termlink::apphost
