#include "kit/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

TEST(Clock, StartsAtItsBaseAndNeverRunsBackward) {
  uint32_t first = kit::tick_ms();
  // The deadline guard treats times up to 8192 as a fault; the clock starts well above.
  EXPECT_GE(first, 16384u);
  EXPECT_LT(first, 16384u + 5000u) << "the base is counted from the kit's first reading";
  uint32_t last = first;
  for (int i = 0; i < 100000; ++i) {
    uint32_t now = kit::tick_ms();
    ASSERT_GE(now, last);
    last = now;
  }
}

TEST(Clock, SleepAndBusyWaitLetTimePass) {
  uint32_t start = kit::tick_ms();
  kit::sleep_ms(30);
  EXPECT_GE(kit::tick_ms() - start, 30u);
  kit::sleep_ms(0);  // only yields

  // A busy wait, the way the game's short waits read the clock until enough has passed.
  start = kit::tick_ms();
  uint64_t reads = 0;
  while (kit::tick_ms() - start < 15u) ++reads;
  uint32_t waited = kit::tick_ms() - start;
  EXPECT_GE(waited, 15u);
  EXPECT_LT(waited, 1000u);
  EXPECT_GT(reads, 0u);
}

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
