// Missiles in flight on the fake clock's ticks: launching, arriving and striking once, homing
// on a moving target (slot 0 included), the arc's peak, start delays, pacing by the frame rate,
// sprays, trails and a full pool.
#include "render/missiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "render/map_drawing.h"
#include "rules/main_loop.h"
#include "support/fake_clock.h"
#include "support/world_fixtures.h"
#include "world/coordinates.h"
#include "world/definitions.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

// Type numbers for the projectiles used below. SetUp gives arrow flight type 0, lob type 2, and
// spark and rock type 3, with speeds 100, 100, 10 and 20. All four draw from template 8.
constexpr int16_t arrow = 0, lob = 1, spark = 2, rock = 3;

class MissileTest : public ::testing::Test {
 protected:
  // Each test starts from a reset world with a 128 x 128 tile zone and a frame rate of 60.
  // loop_now is pinned to the fake clock, so timers move only when a test advances the clock.
  void SetUp() override {
    test_support::reset_world();
    current_zone_map().bounds = make_int_rect(0, 0, 127, 127);
    frames_last_second = 60;
    loop_now = clock_.now();
    // Template 8 is a 32 x 32 sheet with four icons on sheet 0, shared by every projectile type
    // set below.
    graphic_templates[8].icon_width = 32;
    graphic_templates[8].icon_height = 32;
    graphic_templates[8].num_icons[0] = 4;
    // The four types differ only in their flight type and speed.
    auto set = [](int16_t n, int16_t flight, int16_t speed) {
      projectile_type_record& p = projectile_types[n];
      p.graphic.template_num = 8;
      p.graphic.sheet = 0;
      p.flight_type = flight;
      p.speed = speed;
    };
    set(arrow, 0, 100);
    set(lob, 2, 100);
    set(spark, 3, 10);
    set(rock, 3, 20);
  }
  void TearDown() override { test_support::reset_world(); }

  // A creature standing at (x, y) on a 64 x 64 footprint, 96 pixels tall.
  static creature_record& stand(int16_t slot, int32_t x, int32_t y) {
    creature_record& c = test_support::make_creature(slot);
    c.health = c.max_health = 10;
    place_map_body(c.body, static_cast<int16_t>(x), static_cast<int16_t>(y), 64, 64, 64, 96);
    return c;
  }
  // Same footprint as stand, but the body belongs to no creature, for launches whose source is
  // only a place.
  static map_body body_at(int32_t x, int32_t y) {
    map_body b{};
    place_map_body(b, static_cast<int16_t>(x), static_cast<int16_t>(y), 64, 64, 64, 96);
    return b;
  }
  // Counts matching records over the whole table, so sparks sprayed by an impact are counted
  // wherever the pool puts them.
  static int in_use(int16_t type) {
    int n = 0;
    for (const missile_record& m : missile_table) n += m.type == type;
    return n;
  }
  // Ticks until the missile's record is freed (at most limit).
  int fly(missile_record& m, int limit, void (*between)(int tick) = nullptr) {
    // Each tick advances the fake clock 16 ms and republishes loop_now before move_missile, so the
    // missile's timers see the time pass. The result is the tick on which the record was freed (a
    // strike on the fourth tick returns 4), or -1 once limit ticks pass.
    for (int t = 1; t <= limit; ++t) {
      clock_.advance(16);
      loop_now = clock_.now();
      move_missile(m);
      if (!record_in_use(m)) return t;
      // between runs only while the missile still flies, so it can move the target before the next
      // tick.
      if (between) between(t);
    }
    return -1;
  }
  test_support::fake_clock clock_;
};

TEST_F(MissileTest, AMissileArrivesAfterItsDistanceOverItsSpeedAndStrikesOnce) {
  stand(1, 1000, 1000);
  stand(3, 3000, 1000);
  // The impact sprays four sparks: the spray shows that the missile struck, and how often.
  projectile_types[arrow].missile_nimbus = spark;
  projectile_types[arrow].missile_nimbus_num = 4;
  projectile_types[arrow].missile_nimbus_range = 1;
  missile_record& m = missile_table[0];
  // Creature 1 at x 1000 throws at x 3000 with creature 3 as the homing target.
  launch_missile(m, arrow, 3000, 1000, &creatures[1].body, 3, 0, 0);
  ASSERT_TRUE(record_in_use(m));
  EXPECT_EQ(m.direction, 6) << "launched toward +x";
  const int32_t start_x = m.body.position.x;
  // It strikes once its box has passed through the target's, 3064 + 64 units along.
  const int expected = (3064 - start_x + 99) / 100;
  const int ticks = fly(m, 100);
  // The tolerance of 1 lets the strike land one tick either side of that ceiling.
  EXPECT_NEAR(ticks, expected, 1);
  EXPECT_EQ(in_use(spark), 4) << "one spray";
  // The record is already free, so twenty more moves must not spray again.
  for (int i = 0; i < 20; ++i) move_missile(m);
  EXPECT_EQ(in_use(spark), 4) << "and only one";
}

TEST_F(MissileTest, AHomingMissileFollowsAMovingTargetIncludingSlotZero) {
  // Slot 0 is run beside slot 5 so that 0 is not taken for "no target". Each pass resets the world
  // and reruns SetUp, since the previous pass moved its target and left sparks in the pool.
  for (const int16_t target : {int16_t{0}, int16_t{5}}) {
    test_support::reset_world();
    SetUp();
    stand(7, 1000, 1000);
    stand(target, 3000, 1000);
    missile_record& m = missile_table[0];
    launch_missile(m, arrow, 3000, 1000, &creatures[7].body, target, 0, 0);
    EXPECT_EQ(m.homing_target, target) << "slot " << target << " is a target like any other";
    // fly takes a plain function pointer, so the lambda cannot capture; the slot reaches it
    // through this static.
    static int16_t moving;
    moving = target;
    // The target walks down the map 40 units a tick; the missile must turn after it.
    const int ticks = fly(m, 200, [](int) { move_map_body_by(creatures[moving].body, 0, 40); });
    ASSERT_GT(ticks, 0) << "slot " << target;
    const int32_t dy = m.body.position.y - creatures[target].body.position.y;
    // 200 units is about three of the target's 64-unit footprints.
    EXPECT_LT(std::abs(dy), 200) << "struck near the target, slot " << target;
    // Both start at y 1000, so ending past 1300 means the missile turned to follow the target.
    EXPECT_GT(m.body.position.y, 1300) << "it followed the target down, slot " << target;
  }
}

TEST_F(MissileTest, AnArcPeaksHalfWayAndLongFlightsDoNotOverflow) {
  const map_body from = body_at(1000, 5000);
  missile_record& m = missile_table[0];
  launch_missile(m, lob, 4000, 5032, &from, -1, 0, 0);
  const int32_t d = dist_exact(m.start_x, m.start_y, m.target_x, m.target_y);
  // The peak is expected half way along the distance less 128, with 128 as the least value before
  // halving. A distance of 3000 gives (3000 - 128) / 2 = 1436.
  const int32_t middle = std::max(d - 128, 128) / 2;
  int best = -1000, best_at = 0;
  // Records the highest height_change seen and how far from the start the missile was when it was
  // reached.
  for (int t = 0; t < 60 && record_in_use(m); ++t) {
    move_missile(m);
    if (m.height_change > best) {
      best = m.height_change;
      best_at = dist_approx(m.start_x, m.start_y, m.body.position.x, m.body.position.y);
    }
  }
  EXPECT_NEAR(best, 60, 1) << "a high arc rises 60 pixels";
  EXPECT_NEAR(best_at, middle, 110) << "at the middle of the flight";

  // Across most of the zone, (t - M)^2 x arc passes 32 bits: the arc must still start at 0.
  init_missile(m);
  const map_body far = body_at(500, 500);
  // From (500, 500) to (30000, 30000) is about 41700 units. A product that wrapped after one tick
  // would show as a height far outside -1 .. 6.
  launch_missile(m, lob, 30000, 30000, &far, -1, 0, 0);
  move_missile(m);
  EXPECT_GE(m.height_change, -1);
  EXPECT_LE(m.height_change, 6);
}

TEST_F(MissileTest, ADelayedMissileWaitsItsTicksAndShowsFrameZero) {
  const map_body from = body_at(1000, 1000);
  missile_record& m = missile_table[0];
  // The last argument delays the start by 5 ticks, held as a negative frame that counts up to 0.
  launch_missile(m, arrow, 3000, 1000, &from, -1, 0, 5);
  EXPECT_EQ(m.frame, -5);
  const int32_t x = m.body.position.x;
  for (int t = 0; t < 5; ++t) move_missile(m);
  EXPECT_EQ(m.frame, 0);
  EXPECT_EQ(m.body.position.x, x) << "nothing moved while waiting";
  // The first tick after the wait shows frame 0 and moves the missile.
  move_missile(m);
  EXPECT_EQ(m.frame, 0) << "the first frame shown is 0";
  EXPECT_GT(m.body.position.x, x);
}

TEST_F(MissileTest, SpeedIsPacedByTheFrameRate) {
  // The arrow's type speed is 100. Below 20 frames a second the launch gives 200, from 20 to 39 it
  // gives 150, and from 40 the type speed stands. The rows test both edges of each band.
  const struct { int16_t fps, speed; } cases[] = {{15, 200}, {19, 200}, {20, 150}, {39, 150}, {40, 100}, {45, 100}};
  const map_body from = body_at(1000, 1000);
  for (const auto& c : cases) {
    frames_last_second = c.fps;
    // A record outside the table, cleared by init_missile before each launch.
    missile_record m;
    init_missile(m);
    launch_missile(m, arrow, 3000, 1000, &from, -1, 0, 0);
    EXPECT_EQ(m.body.speed, c.speed) << c.fps << " frames a second";
  }
}

TEST_F(MissileTest, AFallingMissileWithNoHeightShowsFrameZero) {
  missile_record& m = missile_table[0];
  // A falling type with no source body and no homing target; the launch leaves it with no height.
  launch_missile(m, rock, 2000, 2000, nullptr, -1, 0, 0);
  EXPECT_EQ(m.height, 0);
  move_missile(m);  // an odd tick: the frame is computed before the missile lands
  EXPECT_EQ(m.frame, 0);
  EXPECT_FALSE(record_in_use(m)) << "with no height it lands at once";
}

TEST_F(MissileTest, ASprayOfEightLaunchesEightTheFirstWithoutDelay) {
  // Seeding the rolls makes the spray's start delays the same on each run.
  test_support::roll_source_guard rolls;
  seed_rolls(7);
  spray_missiles(point{4000, 4000}, arrow, 8, 3, nullptr);
  EXPECT_EQ(in_use(arrow), 8);
  // The spray fills records from slot 0. The first starts at once and the others at frame 0 or a
  // negative delay.
  EXPECT_EQ(missile_table[0].frame, 0);
  for (int i = 1; i < 8; ++i) EXPECT_LE(missile_table[i].frame, 0);
}

TEST_F(MissileTest, TrailsNeedAFallingOrTurningTypeAndAFlyingSource) {
  const map_body from = body_at(1000, 1000);
  launch_missile(missile_table[0], arrow, 3000, 1000, &from, -1, 0, 0);
  // Arguments: the trail's record, the source's slot, then the trail's type.
  spawn_missile_trail(missile_table[1], 0, lob);
  EXPECT_FALSE(record_in_use(missile_table[1])) << "a flight type 2 never trails";
  spawn_missile_trail(missile_table[1], 5, spark);
  EXPECT_FALSE(record_in_use(missile_table[1])) << "no source flies in slot 5";
  // A trail takes no homing target and starts at the source missile's current position.
  spawn_missile_trail(missile_table[1], 0, spark);
  ASSERT_TRUE(record_in_use(missile_table[1]));
  EXPECT_EQ(missile_table[1].homing_target, -1);
  EXPECT_LE(missile_table[1].frame, 0);
  EXPECT_EQ(missile_table[1].start_x, missile_table[0].body.position.x);
}

TEST_F(MissileTest, AFullPoolDropsNewMissilesSilently) {
  const map_body from = body_at(1000, 1000);
  // Every record is taken, so first_free_missile has nothing to return.
  for (missile_record& m : missile_table) launch_missile(m, arrow, 3000, 1000, &from, -1, 0, 0);
  EXPECT_EQ(first_free_missile(), nullptr);
  spray_missiles(point{4000, 4000}, spark, 8, 3, nullptr);
  rain_missiles(4000, 4000, 5, spark, -1, 2);
  launch_spiral_missile(4000, 4000, spark, -1, 3, 0);
  // Spray, rain and spiral all find no free record: no spark is made and no arrow is displaced.
  EXPECT_EQ(in_use(spark), 0);
  EXPECT_EQ(in_use(arrow), missile_slots);
}

TEST_F(MissileTest, MissilesEndAfterFiveSecondsOrOffTheLayer) {
  const map_body from = body_at(1000, 1000);
  missile_record& m = missile_table[0];
  launch_missile(m, arrow, 30000, 1000, &from, -1, 0, 0);
  // Speed 1 in both the type and the body keeps the missile far from x 30000, so only the time
  // limit can end it.
  projectile_types[arrow].speed = 1;
  set_map_body_speed(m.body, 1);
  // A single jump of 5000 ms, so the limit is met on the next move.
  clock_.advance(5000);
  loop_now = clock_.now();
  move_missile(m);
  EXPECT_FALSE(record_in_use(m)) << "5000 ms after its launch";
  launch_missile(m, arrow, 3000, 1000, &from, -1, 0, 0);
  // Layer 1 is not the current layer the reset left.
  m.body.layer = 1;
  move_missile(m);
  EXPECT_FALSE(record_in_use(m)) << "off the current layer";
}

TEST(MissileDirections, SixtyFourDirectionsFoldIntoEight) {
  const struct {
    int16_t d, eight;
  } cases[] = {{0, 0},  {4, 0},  {5, 1},  {11, 1}, {12, 2}, {20, 2}, {21, 3}, {27, 3}, {28, 4},
               {36, 4}, {37, 5}, {43, 5}, {44, 6}, {52, 6}, {53, 7}, {59, 7}, {60, 0}, {63, 0}};
  // Bands of 9 directions fold to even eighths and bands of 7 to odd ones. For example 12 .. 20
  // folds to 2 and 21 .. 27 folds to 3, and 60 .. 63 wraps round with 0 .. 4 to 0.
  for (const auto& c : cases) EXPECT_EQ(direction_to_eight(c.d), c.eight) << c.d;
}

}  // namespace
