/*
 * Tests animation stepping and screen fades against a fixed clock. They check that a fresh record
 * steps at once, that an interrupted walk settles to a standing frame, that one-shot animations
 * end once, and that fades run eight steps or give up when stalled. Animations take the time as an
 * argument, while fades read loop_now.
 */
#include "render/animation.h"

#include <gtest/gtest.h>

#include "rules/main_loop.h"
#include "world/stand_ins.h"

namespace {

constexpr uint32_t t0 = 100000;

class AnimationTest : public ::testing::Test {
 protected:
  // Fades measure time from loop_now, so each test starts it at t0.
  void SetUp() override { loop_now = t0; }
};

TEST_F(AnimationTest, AFreshRecordStepsAtOnce) {
  anim_record a;
  init_anim(a);
  EXPECT_EQ(a.next_step_time, 0xFFFFFFFEu);
  EXPECT_EQ(a.ended, 1);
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
  start_anim(a, t0, 0, 1000, 0, 0, 120);
  EXPECT_EQ(a.finishing, 1);
  // The finishing step waits 50 ms from the start, so at t0 + 49 the frame still holds at 3.
  EXPECT_FALSE(advance_anim(a, t0 + 49));
  EXPECT_EQ(a.finishing_frame, 3);
  EXPECT_FALSE(advance_anim(a, t0 + 50));
  EXPECT_EQ(a.finishing_frame, 4) << "3 mod 4 = 3 > 2: forward";
  EXPECT_FALSE(advance_anim(a, t0 + 110));
  EXPECT_EQ(a.finishing, 0) << "frame 4 is half the cycle: finished";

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
  // The cap of 100 steps turns an animation that never ends into a failed check rather than a
  // hang.
  while (!advance_anim(a, now) && steps < 100) {
    now += 10;
    ++steps;
  }
  EXPECT_EQ(a.frame, 11) << "mode 1 runs to 2 x 6 - 1";
  EXPECT_EQ(a.ended, 1);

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
      // Kind 2 falls from full: after two of eight 64 ms steps, a quarter is gone.
      EXPECT_FLOAT_EQ(get_fade_alpha(f), 0.75f);
    }
  }
  EXPECT_EQ(steps, 8) << "512 ms";
  EXPECT_EQ(code, 1);
  EXPECT_EQ(f.kind, 0);

  start_fade(f, 1, 64);
  for (int i = 0; i < 2; ++i) {
    loop_now += 64;
    advance_fade(f, code);
  }
  EXPECT_FLOAT_EQ(get_fade_alpha(f), 0.25f);
  // Jumping 8000 ms past the last step makes the next advance report the end.
  loop_now += 8000;
  EXPECT_TRUE(advance_fade(f, code));
  EXPECT_EQ(code, 0) << "a stalled fade ends at once";
}

}  // namespace
