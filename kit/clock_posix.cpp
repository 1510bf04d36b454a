// The local time on POSIX systems, through the C library's time zone.
#include <ctime>

#include "kit/clock.h"

namespace kit {

local_time get_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  local_time t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.weekday = parts.tm_wday;
  return t;
}

}  // namespace kit
