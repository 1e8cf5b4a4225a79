// The PC's local date and time of day, to the second: the one clock that dates DBF tables and
// sets terminals' clocks. Threads: any thread.
#pragma once

namespace termlink::platform {

struct LocalDateTime {
    int year;    // e.g. 2010
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;    // 0 to 23
    int minute;  // 0 to 59
    int second;  // 0 to 59 (60 in a leap second, where the system reports one)
};

LocalDateTime LocalClock();

}  // namespace termlink::platform
