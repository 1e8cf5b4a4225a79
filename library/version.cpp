// tlGetVersion: the version this library was built as, from the header it was built with.
#include <cstdint>

#include "termlink.h"

extern "C" TL_EXPORT std::int32_t TL_API tlGetVersion() { return TL_VERSION; }
