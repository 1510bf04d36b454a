#pragma once
#include <cstdint>

namespace kit {

// Milliseconds since the kit started, as an unsigned 32-bit count that starts at a base of
// at least 16384 ms. Deadline checks treat very small times as impossible, so the base keeps
// the first seconds of a run from looking like a clock fault.
uint32_t tick_ms();

// Sleeps the calling thread for about `ms` milliseconds (0 yields).
void sleep_ms(uint32_t ms);

// Local wall-clock time, for save headers.
struct local_time {
  int year = 0, month = 0, day = 0;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 0 Sunday
};
local_time get_local_time();

}  // namespace kit
