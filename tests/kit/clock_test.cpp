#include "kit/clock.h"

#include <gtest/gtest.h>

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

}  // namespace
