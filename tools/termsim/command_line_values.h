// Values given on termsim's command line: the clock and information item settings.
#pragma once

#include <optional>
#include <string>

#include "terminal_model.h"

namespace termlink::termsim {

// "fixed", "now" or "YYYY-MM-DD HH:MM:SS" (years 2000 to 2099).
bool ParseClock(const std::string& text, ClockSetting* clock, std::string* error);

struct ItemSetting {
    ItemSet set;
    std::uint8_t item;
    Bytes value;
};

// "N=TEXT", "N=u32:NUMBER" (4 bytes little-endian) or "N=hex:00AA11"; N is 0 to 255.
std::optional<ItemSetting> ParseItemSetting(const std::string& text, ItemSet set,
                                            std::string* error);

}  // namespace termlink::termsim
