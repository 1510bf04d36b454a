// The local time on Windows, from the system, beside the C runtime's reading of the same moment.
#include <gtest/gtest.h>

#include <ctime>

#include "kit/clock.h"

namespace {

// Both read the player's time zone; they agree to the minute (a reading that straddles a minute
// is read again).
TEST(Clock, LocalTimeIsTheSystemsOwn) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::time_t now = std::time(nullptr);
    const kit::local_time t = kit::get_local_time();
    const std::tm* parts = std::localtime(&now);
    ASSERT_NE(parts, nullptr);
    if (parts->tm_min != t.minute && attempt < 2) continue;
    EXPECT_EQ(t.year, parts->tm_year + 1900);
    EXPECT_EQ(t.month, parts->tm_mon + 1);
    EXPECT_EQ(t.day, parts->tm_mday);
    EXPECT_EQ(t.hour, parts->tm_hour);
    EXPECT_EQ(t.minute, parts->tm_min);
    EXPECT_EQ(t.weekday, parts->tm_wday);
    break;
  }
}

}  // namespace
