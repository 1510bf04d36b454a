// The local time as the C library's time zone gives it, which only POSIX systems let a test set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "kit/clock.h"

namespace {

TEST(Clock, LocalTimeFollowsTheTimeZone) {
  const char* old_tz = std::getenv("TZ");
  std::string saved = old_tz ? old_tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  std::time_t before = std::time(nullptr);
  kit::local_time t = kit::get_local_time();
  std::time_t after = std::time(nullptr);
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();

  std::tm parts{};
  parts.tm_year = t.year - 1900;
  parts.tm_mon = t.month - 1;
  parts.tm_mday = t.day;
  parts.tm_hour = t.hour;
  parts.tm_min = t.minute;
  parts.tm_sec = t.second;
  std::time_t read = timegm(&parts);
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
  EXPECT_EQ(parts.tm_wday, t.weekday) << "timegm fills in the weekday of that date";
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
}

}  // namespace
