// Attached effects and particles: an effect circling its creature and leaving with it, the
// repeats of motion 0, the bounds of a wanderer, particle bursts that expire, shrinking
// particles that end at their origin, and a full pool.
#include "world/attached_effects.h"

#include <gtest/gtest.h>

#include "render/effect_drawing.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "support/fake_clock.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

class AttachedEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    loop_now = 50000;
  }
  void TearDown() override { test_support::reset_world(); }
  // One 32-ms step later.
  static void step(attached_effect_record& e) {
    // An effect ticks only once it is due, so the clock moves before each call; the wanderer test
    // shows a tick without it doing nothing.
    loop_now += 32;
    tick_attached_effects(e);
  }
  static int particles_in_use() {
    int n = 0;
    // record_in_use converts to 0 or 1 here, so the sum counts the live slots.
    for (const particle_record& p : particle_table) n += record_in_use(p);
    return n;
  }
};

TEST_F(AttachedEffectTest, AnEffectCirclesItsCreatureAndGoesWithItWhenItDies) {
  creature_record& c = test_support::make_creature(20);
  c.health = c.max_health = 10;
  place_map_body(c.body, 3000, 3000, 64, 64, 64, 96);
  attached_effect_record& e = c.effects[0];
  // Angle 350 and turning 20 are stored tenfold, as 3500 and 200 on a circle of 0 to 3599.
  set_attached_effect(e, 3, 350, 10, 20, 0, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(e.angle, 3500);
  EXPECT_EQ(e.turning_speed, 200);
  for (int n = 0; n < 3; ++n) step(e);
  // 3500 + 600 = 4100 wraps to 500.
  EXPECT_EQ(e.angle, (3500 + 3 * 200) % 3600) << "wrapped into 0-3599";
  EXPECT_EQ(e.height, 100);
  // The creature dies and its slot is freed: its effects go with it.
  kill_char(20, true);
  for (const attached_effect_record& a : creatures[20].effects) EXPECT_FALSE(record_in_use(a));
}

TEST_F(AttachedEffectTest, MotionZeroRunsThreeCyclesOfTwentyOneStepsWithTwoRepeats) {
  attached_effect_record e;
  init_attached_effect(e);
  // Motion 0 with 2 repeats: each cycle takes 21 steps, so three cycles end after 63 steps.
  set_attached_effect(e, 1, 0, 0, 0, 1, 20, 0, 2, 0, 0, 0);
  int steps = 0, restarts = 0;
  int16_t last_height = e.height;
  while (record_in_use(e) && steps < 200) {
    step(e);
    ++steps;
    // A restart shows as a drop in height while the record is still in use; the final cycle ends
    // by freeing the record and is not counted.
    if (record_in_use(e) && e.height < last_height) ++restarts;
    last_height = e.height;
  }
  EXPECT_EQ(steps, 63);
  EXPECT_EQ(restarts, 2) << "the height jumps back at each restart";
}

TEST_F(AttachedEffectTest, AWandererStaysWithinItsBoundsAndNothingStepsBeforeItIsDue) {
  test_support::roll_source_guard rolls;
  // A fixed seed makes the 2000-step wander the same on every run.
  seed_rolls(3);
  attached_effect_record e;
  init_attached_effect(e);
  set_attached_effect(e, 1003, 0, 10, 0, 0, 0, 0, 0, 1, 0, 0);
  // Called at once, with no clock advance, so nothing is due yet.
  tick_attached_effects(e);
  EXPECT_EQ(e.count, 0) << "not due before 32 ms";
  int16_t low = 32767, high = -32768;
  for (int n = 0; n < 2000; ++n) {
    step(e);
    low = std::min(low, e.height);
    high = std::max(high, e.height);
    ASSERT_GE(e.angle, 0);
    ASSERT_LT(e.angle, 3600);
  }
  EXPECT_GT(low, -200);
  EXPECT_LT(high, 700);
  EXPECT_TRUE(record_in_use(e)) << "a wanderer never expires by itself";
}

TEST_F(AttachedEffectTest, ParticlesBurstAndExpire) {
  clear_particles();
  short_rect r;
  set_rect(r, 100, 100, 200, 150);
  // Thirty particles spread over x 100-200 and y 100-150, each starting at distance 0.
  spawn_particles_in_rect(r, 5, 10, 10, 40, 0, 30, 0);
  EXPECT_EQ(particles_in_use(), 30);
  for (const particle_record& p : particle_table) {
    if (!record_in_use(p)) continue;
    EXPECT_GE(p.x, 100);
    EXPECT_LE(p.x, 200);
    EXPECT_GE(p.y, 100);
    EXPECT_LE(p.y, 150);
    EXPECT_EQ(p.distance, 0);
  }
  for (int n = 0; n < 40; ++n) update_particles();
  EXPECT_EQ(particles_in_use(), 30) << "alive through their lifetime";
  // After 40 updates every particle is still alive and particle 0 has flown 40 × 10 = 400.
  EXPECT_EQ(particle_table[0].distance, 400) << "flown out 10 a step";
  // The 41st update is past the lifetime and frees all thirty.
  update_particles();
  EXPECT_EQ(particles_in_use(), 0) << "expired past it";
}

TEST_F(AttachedEffectTest, AShrinkingParticleEndsAtItsOriginAndDelaysWait) {
  clear_particles();
  spawn_particles_at(50, 50, 100, 3, -5, 0, 500, 0, 1, 0);
  // Starting 100 out and shrinking 5 a step reaches the origin after 100 / 5 = 20 steps, so the
  // requested lifetime of 500 is cut to 20.
  EXPECT_EQ(particle_table[0].lifetime, 20) << "cut to distance / -growth";
  int steps = 0;
  while (record_in_use(particle_table[0]) && steps < 100) {
    update_particles();
    ++steps;
  }
  EXPECT_LE(steps, 20);
  // With a delay of 6, each new particle's count starts between -6 and 0, and it waits there
  // before moving.
  spawn_particles_at(50, 50, 0, 3, 2, 0, 10, 6, 20, 0);
  for (const particle_record& p : particle_table)
    if (record_in_use(p)) {
      EXPECT_LE(p.count, 0);
      EXPECT_GE(p.count, -6);
    }
}

TEST_F(AttachedEffectTest, AFullParticlePoolDropsFurtherBursts) {
  clear_particles();
  spawn_particles_at(10, 10, 0, 1, 1, 0, 100, 0, particle_slots, 0);
  EXPECT_EQ(particles_in_use(), particle_slots);
  // The pool is already full from the first burst, so these five find no slot and are dropped.
  spawn_particles_at(10, 10, 0, 1, 1, 0, 100, 0, 5, 0);
  EXPECT_EQ(particles_in_use(), particle_slots);
  clear_particles();
  EXPECT_EQ(particles_in_use(), 0);
}

}  // namespace
