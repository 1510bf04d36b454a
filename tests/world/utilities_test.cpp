/*
 * Tests the world utility helpers: dice and percent rolls drawn from a switchable roll source
 * (minimum, maximum, queued, seeded or random), small integer helpers for clamping, signs, powers
 * and rounding, predicates over the global game_mode and ui_mode words, and the millisecond clock
 * with its deadline check, stopwatch and waits. Every fixture test rebuilds the global tables in
 * SetUp and holds a roll_source_guard member while it runs. Expected values are worked out by hand
 * from the rules each case states, so a changed rule shows up as a failing case.
 */
#include "world/utilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "ui/message_log.h"
#include "script/global_tables.h"
#include "world/message_log.h"

using test_support::fake_clock;
using test_support::newest_log_kind;
using test_support::newest_log_line;
using test_support::roll_source_guard;

namespace {

class Utilities : public ::testing::Test {
 protected:
  // Rebuilding the global tables resets the mode words and the message log, as the construction
  // and broken-time tests rely on, so every case starts from the same state.
  void SetUp() override { construct_global_tables(); }
  // Held for the whole test while the cases switch between minimum, maximum, queued, seeded and
  // random rolls.
  roll_source_guard rolls_;
};

// ---- dice -----------------------------------------------------------------------------------

struct ran_case {
  // n is the number of dice and low..high the faces of each die.
  int16_t n, low, high;
  // Expected sums when every die shows its lowest face and when every die shows its highest.
  int16_t at_minimum, at_maximum;
};

TEST_F(Utilities, GetRanSumsDiceBetweenTheirFaces) {
  // A count of zero or less, or a low face above the high one, sums to 0. For 2d(20000..20000) the
  // sum is 40000, which held in 16 bits reads 40000 - 65536 = -25536.
  const ran_case cases[] = {
      {0, 1, 6, 0, 0},
      {-2, 1, 6, 0, 0},  // no dice
      {3, 1, 1, 3, 3},   // one-faced dice
      {2, 5, 4, 0, 0},   // empty range
      {2, 10, 2, 0, 0},  // reversed range: empty too
      {3, 1, 6, 3, 18},
      {1, -5, 5, -5, 5},
      {2, 20000, 20000, -25536, -25536},  // the sum is cut to 16 bits
      {1, -32768, 32767, -32768, 32767},  // the widest die
  };
  for (const ran_case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << "d(" << c.low << ".." << c.high << ")");
    // Each case is rolled twice, once with every die at its lowest face and once with every die at
    // its highest.
    use_minimum_rolls();
    EXPECT_EQ(get_ran(c.n, c.low, c.high), c.at_minimum);
    use_maximum_rolls();
    EXPECT_EQ(get_ran(c.n, c.low, c.high), c.at_maximum);
  }
}

TEST_F(Utilities, RandomDiceStayInRangeAndShowEveryFace) {
  // With a fixed seed the run is repeatable: 2000 rolls of a six-face die must stay in 3..8 and
  // show all six faces.
  seed_rolls(1234);
  std::set<int> faces;
  for (int i = 0; i < 2000; ++i) {
    int16_t r = get_ran(1, 3, 8);
    ASSERT_GE(r, 3);
    ASSERT_LE(r, 8);
    faces.insert(r);
  }
  EXPECT_EQ(faces.size(), 6u);
}

TEST_F(Utilities, QueuedRollsComeInOrderThenFallToTheMinimum) {
  // The queue feeds one value per die: 2d6 takes 4 + 6 = 10, then 1, then 9 wraps as (9 - 1) mod 6
  // + 1 = 3. Once the queue is empty, 2d6 falls to its minimum of 2, and the source kind still
  // reads as queue.
  use_queued_rolls({4, 6, 1, 9});
  EXPECT_EQ(get_ran(2, 1, 6), 10);
  EXPECT_EQ(get_ran(1, 1, 6), 1);
  // 9 is outside a d6: counted from the low face it wraps to 3, as a generator value would.
  EXPECT_EQ(get_ran(1, 1, 6), 3);
  EXPECT_EQ(queued_rolls_left(), 0);
  EXPECT_EQ(get_ran(2, 1, 6), 2);
  EXPECT_EQ(get_roll_source_kind(), roll_source_kind::queue);
}

TEST_F(Utilities, PercentRolls) {
  // An amount of 5 at 100% stays 5 and at 0% becomes 0, and the negative amount -3 comes back
  // unchanged at 50%.
  EXPECT_EQ(roll_percent_of(5, 100), 5);
  EXPECT_EQ(roll_percent_of(5, 0), 0);
  EXPECT_EQ(roll_percent_of(-3, 50), -3);
  // With four units at 50%, two of the queued rolls (50 and 1) are at most 50, which gives 2.
  use_queued_rolls({50, 51, 1, 100});
  EXPECT_EQ(roll_percent_of(4, 50), 2);

  // A change of 0 leaves the amount alone, +100 doubles it, and -100 or less takes it to 0.
  EXPECT_EQ(roll_percent_change(10, 0), 10);
  EXPECT_EQ(roll_percent_change(10, 100), 20);
  EXPECT_EQ(roll_percent_change(10, -100), 0);
  EXPECT_EQ(roll_percent_change(10, -150), 0);
  use_minimum_rolls();  // every unit survives its roll
  // A change of +250 on 10 adds two whole copies (30) for certain, and the remaining 50% is rolled
  // per unit: minimum rolls keep all 10 extra units, giving 40, while maximum rolls keep none,
  // giving 30.
  EXPECT_EQ(roll_percent_change(10, 250), 40);
  EXPECT_EQ(roll_percent_change(10, -50), 10);
  use_maximum_rolls();  // a roll of 100 beats any chance below 100
  // The same +250 with maximum rolls gives 30, and -50 with maximum rolls removes every unit.
  EXPECT_EQ(roll_percent_change(10, 250), 30);
  EXPECT_EQ(roll_percent_change(10, -50), 0);
  // Whole copies of a large amount are held at the 16-bit limit instead of wrapping.
  EXPECT_EQ(roll_percent_change(30000, 300), 32767);

  use_random_rolls();
  // Random rolls must land between the two bounds found above, 30 and 40.
  for (int i = 0; i < 50; ++i) {
    int16_t r = roll_percent_change(10, 250);
    ASSERT_GE(r, 30);
    ASSERT_LE(r, 40);
  }
}

TEST_F(Utilities, PercentReductionRollsZeroToHundred) {
  // An amount of 0 stays 0, a percent of 0 leaves the amount alone, and any percent over 100 gives
  // 0 for negative and positive amounts alike.
  EXPECT_EQ(roll_percent_reduction(0, 50), 0);
  EXPECT_EQ(roll_percent_reduction(-10, 0), -10);
  EXPECT_EQ(roll_percent_reduction(-10, 101), 0);
  EXPECT_EQ(roll_percent_reduction(10, 101), 0);
  // The 0-100 roll has 101 faces: a 0 is removed by any positive percent, a 100 by none.
  use_queued_rolls({0, 100, 49, 50});
  EXPECT_EQ(roll_percent_reduction(-4, 50), -2);
  use_maximum_rolls();
  // A maximum roll of 100 is not below 100, so no unit is removed, even from the 16-bit minimum.
  EXPECT_EQ(roll_percent_reduction(-32768, 100), -32768);
}

// ---- numbers --------------------------------------------------------------------------------

TEST_F(Utilities, ClampsSignsAndSteps) {
  // Arguments are low bound, high bound, then the value.
  EXPECT_EQ(clamp_short(0, 10, -1), 0);
  EXPECT_EQ(clamp_short(0, 10, 11), 10);
  EXPECT_EQ(clamp_short(0, 10, 7), 7);
  EXPECT_EQ(clamp_int(-100000, 100000, INT_MIN), -100000);
  EXPECT_EQ(clamp_int(-100000, 100000, 99999), 99999);
  // step_toward_zero moves one step toward zero from either side and leaves 0 alone.
  EXPECT_EQ(step_toward_zero(-3), -2);
  EXPECT_EQ(step_toward_zero(3), 2);
  EXPECT_EQ(step_toward_zero(0), 0);
  EXPECT_EQ(abs_short(-7), 7);
  // +32768 does not fit 16 bits, so the magnitude is held at 32767.
  EXPECT_EQ(abs_short(-32768), 32767);
  EXPECT_EQ(sign_short(-9), -1);
  EXPECT_EQ(sign_short(0), 0);
  EXPECT_EQ(sign_short(9), 1);
  int32_t a = 1, b = 2;
  swap_ints(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

TEST_F(Utilities, IntPowTakesTheWholePartAndHoldsAtTheLimits) {
  // A negative exponent keeps only the whole part, so 2^-1 = 0.5 gives 0. Results beyond 32 bits
  // are held at INT32_MAX or INT32_MIN by sign, and 0^-1 gives INT32_MAX.
  EXPECT_EQ(int_pow(2, 10), 1024);
  EXPECT_EQ(int_pow(-2, 3), -8);
  EXPECT_EQ(int_pow(2, -1), 0);
  EXPECT_EQ(int_pow(7, 0), 1);
  EXPECT_EQ(int_pow(10, 12), INT32_MAX);
  EXPECT_EQ(int_pow(-10, 11), INT32_MIN);
  EXPECT_EQ(int_pow(0, -1), INT32_MAX);
}

TEST_F(Utilities, RoundHalfUp) {
  const struct {
    double x;
    int32_t rounded;
  } cases[] = {{2.5, 3}, {-2.5, -2}, {-0.4, 0},   {-0.6, -1}, {0.49, 0},
               {0.5, 1}, {-0.5, 0},  {-3.51, -4}, {7.0, 7},   {1e12, INT32_MAX}};
  // Halves round toward plus infinity, so -2.5 gives -2 and -0.5 gives 0. A value beyond 32 bits
  // is held at INT32_MAX.
  for (const auto& c : cases) EXPECT_EQ(round_half_up(c.x), c.rounded) << c.x;
}

// ---- mode tests -----------------------------------------------------------------------------

TEST_F(Utilities, ModeTests) {
  // combat, exploring, talking, world idle, modal open
  const struct {
    // A pair of mode words and the five answers expected for them. Only game mode 10 reads as
    // exploring and only 15 as combat. Idle needs ui mode 0 together with one of those two, and
    // only (10, 18) reads as talking.
    int16_t game, ui;
    bool combat, exploring, talking, idle, modal;
  } cases[] = {
      {0, 0, false, false, false, false, false},  {0, 9, false, false, false, false, false},
      {0, 10, false, false, false, false, true},  {0, 31, false, false, false, false, true},
      {10, 0, false, true, false, true, false},   {10, 3, false, true, false, false, false},
      {10, 18, false, true, true, false, true},   {10, 31, false, true, false, false, false},
      {10, 32, false, true, false, false, false}, {10, 33, false, true, false, false, true},
      {15, 0, true, false, false, true, false},   {15, 7, true, false, false, false, false},
      {15, 12, true, false, false, false, true},  {15, 32, true, false, false, false, false},
      {20, 0, false, false, false, false, true},  {20, 31, false, false, false, false, true},
      {5, 12, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "game_mode " << c.game << " ui_mode " << c.ui);
    // The predicates read these globals directly, so setting them is all a case needs.
    game_mode = c.game;
    ui_mode = c.ui;
    EXPECT_EQ(is_combat(), c.combat);
    EXPECT_EQ(is_exploring(), c.exploring);
    EXPECT_EQ(is_talking(), c.talking);
    EXPECT_EQ(is_world_ui_idle(), c.idle);
    EXPECT_EQ(is_modal_window_open(), c.modal);
  }
}

TEST_F(Utilities, ConstructionResetsTheModeWords) {
  // Nonzero values for all three words, which construction must set back to 0.
  game_mode = game_mode_combat;
  ui_mode = 18;
  quit_flag = 1;
  construct_global_tables();
  EXPECT_EQ(game_mode, 0);
  EXPECT_EQ(ui_mode, 0);
  EXPECT_EQ(quit_flag, 0);
}

// ---- clock ----------------------------------------------------------------------------------

TEST_F(Utilities, TimeReachedBranches) {
  fake_clock clock(5000);
  const struct {
    uint32_t now, deadline;
    bool reached;
  } quiet[] = {
      {0, deadline_always_due, true},
      {5000, deadline_always_due, true},
      {20000, 30000, true},   // more than 8192 ahead: fired at once
      {20000, 28192, false},  // exactly 8192 ahead: waits
      {20000, 20000, true},
      {20000, 20001, false},
      {20000, 100, true},
      {5000, 5000, true},
      {5000, 14000, false},  // within 10000: an ordinary wait
      {9000, 1000, true},
  };
  // No case may write to the message log: log_next_line must stay where it was.
  for (const auto& c : quiet) {
    SCOPED_TRACE(::testing::Message() << c.now << " against " << c.deadline);
    int16_t before = log_next_line;
    EXPECT_EQ(time_reached(c.now, c.deadline), c.reached);
    EXPECT_EQ(log_next_line, before);
  }
}

TEST_F(Utilities, TimeReachedReportsBrokenTimes) {
  for (uint32_t now : {5000u, 8192u}) {
    construct_global_tables();
    EXPECT_FALSE(time_reached(now, now + 15000));
    EXPECT_EQ(log_next_line, 2);
    EXPECT_EQ(newest_log_line(1), "ERROR: Just had to reset times because they seemed messed");
    EXPECT_EQ(newest_log_line(0), "  up. Report this message and say what was going on.");
    EXPECT_EQ(newest_log_kind(0), 1);
    EXPECT_EQ(newest_log_kind(1), 1);
  }
}

TEST_F(Utilities, StopwatchAndWaitsFollowTheClock) {
  // The clock starts 256 ms before the 32-bit wrap. After 0x200 ms the unsigned difference still
  // reads 0x200.
  fake_clock clock(0xFFFFFF00u);
  start_stopwatch();
  clock.advance(0x200);  // across the 32-bit wrap
  EXPECT_EQ(get_stopwatch_ms(), 0x200u);

  // A wait of zero or less sleeps nothing, and a request above 32767 ms is held at 32767.
  const struct {
    int32_t asked;
    uint32_t waited;
  } waits[] = {{500, 500}, {2000, 2000}, {0, 0}, {-1, 0}, {-32768, 0}, {32767, 32767}, {INT32_MAX, 32767}};
  for (const auto& w : waits) {
    uint32_t before = clock.slept();
    wait_ms(w.asked);
    EXPECT_EQ(clock.slept() - before, w.waited) << w.asked;
  }
}

TEST(UtilitiesKitClock, StartsAboveTheGuardAndWaitsForReal) {
  // Without a fixture or fake clock, clearing the clock source puts the real clock back. Its time
  // must start at 16384 or more, and wait_ms(5) must really let at least 5 ms pass.
  set_clock_source(nullptr);
  uint32_t start = get_time_ms();
  EXPECT_GE(start, 16384u);
  wait_ms(5);
  EXPECT_GE(get_time_ms() - start, 5u);
}

}  // namespace
