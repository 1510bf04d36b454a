/*
 * Checks the animation record and the fade record on their own, then the driver that steps
 * creatures through update_animations. Animation steps take an explicit time, while fades and the
 * driver read the global loop_now, so those tests move loop_now before each call. The first
 * fixture only resets that clock. The driver fixture builds a world with creatures 0 and 9 placed
 * 200 units apart, and restores the ability engine and the fast-animation setting before resetting
 * the world again.
 */
#include "world/animation.h"

#include <gtest/gtest.h>

#include "rules/ability_engine.h"
#include "rules/animation_step.h"
#include "rules/main_loop.h"
#include "world/attached_effects.h"
#include "render/sfx.h"
#include "support/world_fixtures.h"
#include "world/settings.h"
#include "world/creatures.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"

namespace {
// Base time for every test; expected step times below are written as offsets from it, such as t0 +
// 120.
constexpr uint32_t t0 = 100000;

class AnimationTest : public ::testing::Test {
 protected:
  // Fades advance only as loop_now moves, so resetting it keeps one test's clock advances out of
  // the next.
  void SetUp() override { loop_now = t0; }
};

TEST_F(AnimationTest, AFreshRecordStepsAtOnce) {
  anim_record a;
  init_anim(a);
  EXPECT_EQ(a.next_step_time, 0xFFFFFFFEu);
  EXPECT_EQ(a.ended, 1);
  // With four frames the first advance is due at t0 itself, moves to frame 1 and schedules the
  // next step 120 ms later.
  a.frame_count = 4;
  EXPECT_FALSE(advance_anim(a, t0));
  EXPECT_EQ(a.frame, 1);
  EXPECT_EQ(a.next_step_time, t0 + 120);
}

TEST_F(AnimationTest, AnInterruptedWalkFinishesToAStandingFrame) {
  anim_record a;
  init_anim(a);
  start_anim(a, t0, 1, 8, 0, 0, 100);
  a.frame = 3;
  // Starting type 0 while the walk sits on frame 3 does not replace the frame; it sets finishing
  // and lets the walk settle first.
  start_anim(a, t0, 0, 1000, 0, 0, 120);
  EXPECT_EQ(a.finishing, 1);
  // Nothing moves at 49 ms; the first finishing step falls due at 50 ms.
  EXPECT_FALSE(advance_anim(a, t0 + 49));
  EXPECT_EQ(a.finishing_frame, 3);
  EXPECT_FALSE(advance_anim(a, t0 + 50));
  EXPECT_EQ(a.finishing_frame, 4) << "3 mod 4 = 3 > 2: forward";
  EXPECT_FALSE(advance_anim(a, t0 + 110));
  EXPECT_EQ(a.finishing, 0) << "frame 4 is half the cycle: finished";

  // Frame 1 lies before the middle of its half-cycle, so finishing steps it back to 0 instead of
  // forward.
  start_anim(a, t0, 1, 8, 0, 0, 100);
  a.frame = 1;
  start_anim(a, t0, 0, 1000, 0, 0, 120);
  advance_anim(a, t0 + 50);
  EXPECT_EQ(a.finishing_frame, 0) << "frame 1 goes back";
}

TEST_F(AnimationTest, OneShotEndings) {
  anim_record a;
  init_anim(a);
  start_anim(a, t0, 3, 6, 0, 1, 10);
  uint32_t now = t0;
  int steps = 0;
  // steps caps the loop at 100; advance_anim returns true only on the call that ends the
  // animation.
  while (!advance_anim(a, now) && steps < 100) {
    now += 10;
    ++steps;
  }
  EXPECT_EQ(a.frame, 11) << "mode 1 runs to 2 x 6 - 1";
  EXPECT_EQ(a.ended, 1);

  // Type 5 is the death animation in these tests; thirty calls 10 ms apart run well past its 10
  // frames.
  start_anim(a, t0, 5, 10, 0, 0, 10);
  int ends = 0;
  for (uint32_t t = t0; t < t0 + 300; t += 10) ends += advance_anim(a, t);
  EXPECT_EQ(ends, 1) << "a death ends once and stays on its last frame";
  EXPECT_EQ(a.frame, 10);
}

TEST_F(AnimationTest, FadesRunEightStepsOrGiveUpAfterEightSeconds) {
  fade_record f;
  init_fade(f);
  int16_t code = -1;
  EXPECT_FALSE(advance_fade(f, code));
  start_fade(f, 2, 64);
  int steps = 0;
  bool ended = false;
  while (!ended && steps < 20) {
    loop_now += 64;
    ++steps;
    ended = advance_fade(f, code);
    if (steps == 2) {
      EXPECT_FLOAT_EQ(get_fade_alpha(f), 0.75f);
    }
  }
  EXPECT_EQ(steps, 8) << "512 ms";
  EXPECT_EQ(code, 1);
  EXPECT_EQ(f.kind, 0);

  // Kind 1 runs the other way: two steps of 64 ms give alpha 2/8 = 0.25 where kind 2 gave 1 - 2/8
  // = 0.75.
  start_fade(f, 1, 64);
  for (int i = 0; i < 2; ++i) {
    loop_now += 64;
    advance_fade(f, code);
  }
  EXPECT_FLOAT_EQ(get_fade_alpha(f), 0.25f);
  // With 128 ms already spent, the jump of 8000 ms passes the eight-second limit, so the fade ends
  // with code 0 rather than the 1 of a completed run.
  loop_now += 8000;
  EXPECT_TRUE(advance_fade(f, code));
  EXPECT_EQ(code, 0) << "a stalled fade ends at once";
}

TEST_F(AnimationTest, AnAnimationOfNoFramesStepsWithoutDividingByZero) {
  for (const int16_t mode : {int16_t{0}, int16_t{1}}) {
    anim_record a;
    init_anim(a);
    // A frame_count of 0 in each mode; the test passes only if five steps run without trouble and
    // leave the frame at 0.
    start_anim(a, t0, 2, 0, 0, mode, 10);
    for (int i = 1; i <= 5; ++i) advance_anim(a, t0 + 10 * i);
    EXPECT_EQ(a.frame, 0) << "mode " << mode;
  }
}

// The driver on whole creatures: a strike frame launches the ability once, at double speed as
// well, and the end of a death animation frees the creature.
class AnimationDriverTest : public ::testing::Test {
 protected:
  // Both creatures get health 10; only creature 9 is animated below, and creature 0 fills slot 0.
  void SetUp() override {
    test_support::reset_world();
    loop_now = t0;
    creature_record& pc = test_support::make_creature(0);
    pc.health = pc.max_health = 10;
    place_map_body(pc.body, 2000, 2000, 64, 64, 64, 96);
    creature_record& c = test_support::make_creature(9);
    c.health = c.max_health = 10;
    place_map_body(c.body, 2200, 2000, 64, 64, 64, 96);
  }
  // The ability engine and settings are global, so a held item use or fast animations would
  // otherwise carry into later tests.
  void TearDown() override {
    abil_set_lock(false);
    abil_reset();
    settings.words[sw_fast_animations] = 0;
    test_support::reset_world();
  }
  // Runs the 32-ms step until the animation is over (at most 100 steps); the steps taken.
  static int run_until_idle(creature_record& c) {
    for (int n = 1; n <= 100; ++n) {
      loop_now += 32;
      update_animations(loop_now);
      if (c.anim.type != 3) return n;
    }
    // -1 after 100 steps (3200 ms) still on type 3, which fails the EXPECT_GT below.
    return -1;
  }
};

TEST_F(AnimationDriverTest, AStrikeFrameLaunchesItsAbilityOnceAtEitherSpeed) {
  struct speed_case {
    int16_t fast;
    int steps_at_most;
  };
  // At 32 ms a step, 6 frames of 100 ms fit well inside 40 steps (1280 ms); fast animations must
  // finish within 20 steps (640 ms).
  for (const speed_case k : {speed_case{0, 40}, speed_case{1, 20}}) {
    settings.words[sw_fast_animations] = k.fast;
    creature_record& c = creatures[9];
    // An item use held in the engine launches at the strike frame; each launch spends one
    // of the item's charges.
    c.items[0].type = 1;
    c.items[0].amount = 5;
    // The lock is cleared before the reset and set again only after the user, ability, item and
    // slot are filled in.
    abil_set_lock(false);
    abil_reset();
    abil_set_user(9);
    abil_set_abil_num(0);
    abil_set_item(c.items[0]);
    abil_set_item_slot(0);
    abil_set_lock(true);
    ASSERT_FALSE(abil_has_no_item());
    start_anim(c.anim, loop_now, 3, 6, 2, 0, 100);
    const int steps = run_until_idle(c);
    // 5 charges down to 4 means one launch over the whole animation, not one per step spent on or
    // after the strike frame.
    EXPECT_EQ(c.items[0].amount, 4) << "launched once, fast " << k.fast;
    EXPECT_GT(steps, 0);
    EXPECT_LE(steps, k.steps_at_most) << "fast " << k.fast;
  }
}

TEST_F(AnimationDriverTest, TheEndOfADeathAnimationFreesTheCreatureAndItsEffects) {
  creature_record& c = creatures[9];
  set_attached_effect(c.effects[0], 2, 90, 10, 5, 0, 50, 0, 0, 0, 0, 0);
  start_anim(c.anim, loop_now, 5, 4, 5, 0, 100);
  // Stops as soon as the creature's type turns negative, after at most 30 steps (960 ms) against 4
  // frames of 100 ms.
  for (int n = 0; n < 30 && c.type >= 0; ++n) {
    loop_now += 32;
    update_animations(loop_now);
  }
  EXPECT_EQ(c.type, -1) << "killed at the last frame";
  EXPECT_FALSE(record_in_use(c.effects[0])) << "its attached effects went with it";
}

TEST_F(AnimationDriverTest, AttachedEffectsAndSpecialEffectsStepWithTheDriver) {
  creature_record& c = creatures[9];
  set_attached_effect(c.effects[0], 2, 90, 10, 5, 0, 50, 0, 0, 0, 0, 0);
  make_sfx(sfx_table[0], 1001, 9, 2200, 2000, 0, "Hit!", 15, 1);
  loop_now += 32;
  update_animations(loop_now);
  // The effect was set with angle 90 and turning 5, stored tenfold as 900 and 50, so one step
  // gives 900 + 50 = 950.
  EXPECT_EQ(c.effects[0].count, 1);
  EXPECT_EQ(c.effects[0].angle, 950);
  EXPECT_EQ(sfx_table[0].count, 1);
  EXPECT_EQ(sfx_table[0].rise, 16);
}

}  // namespace
