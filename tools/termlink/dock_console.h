// Whether the dock's live table can be drawn on a stream: an interactive terminal that
// understands the cursor movements it is redrawn with.
#pragma once

#include <cstdio>

namespace termlink::cli {

// POSIX: the stream is a terminal. Windows: it is a console, and one that takes the cursor
// sequences once asked to (Windows 10 and later); an older console gets the plain lines.
bool CanDrawLiveTable(std::FILE* stream);

}  // namespace termlink::cli
