// The local time on Windows: the system's own, in the time zone the player set.
#include <windows.h>

#include "kit/clock.h"

namespace kit {

local_time get_local_time() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  local_time t;
  t.year = now.wYear;
  t.month = now.wMonth;
  t.day = now.wDay;
  t.hour = now.wHour;
  t.minute = now.wMinute;
  t.second = now.wSecond;
  t.weekday = now.wDayOfWeek;  // 0 Sunday, as the C library counts
  return t;
}

}  // namespace kit
