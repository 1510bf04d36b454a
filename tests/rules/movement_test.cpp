// Movement orders and the walker: the party's formation walk through the demo race's doorway,
// the watchman's looping patrol, goals that cannot be stood on, combat steps and paths that
// come back from a save pointing nowhere.
#include "rules/movement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>
#include <string>

#include "rules/main_loop.h"
#include "rules/move_triggers.h"
#include "rules/pathfinding.h"
#include "rules/zones.h"
#include "render/markers.h"
#include "script/definition_files.h"
#include "support/demo_world.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/message_log.h"
#include "world/files.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

using namespace test_support;

bool anyone_moving(int16_t first, int16_t last) {
  for (int16_t n = first; n <= last; ++n)
    if (char_is_moving(creatures[n]) || char_is_walking(n)) return true;
  return false;
}

class DemoRace : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_demo_world(4));
    enter_zone(3, 1, 1);
    std::memset(explored_tiles, 1, sizeof explored_tiles);
  }
  void TearDown() override { unload_demo_world(); }
  fake_clock clock_;
};

TEST_F(DemoRace, ThePartyWalksInFormationThroughTheDoorway) {
  // The east court, beyond the wall at x = 20 whose doorway is at y = 12-13.
  const point goal{30 * 256, 13 * 256};
  order_party_move(goal);
  std::set<int16_t> ringed;
  for (const marker_record& m : marker_table)
    if (m.type == 2 && m.owner >= 0 && m.owner < 4) ringed.insert(m.owner);
  EXPECT_EQ(ringed.size(), 4u) << "a destination ring for each member";
  for (int16_t n = 0; n < 4; ++n) EXPECT_TRUE(char_is_moving(creatures[n])) << n;
  for (int k = 0; k < 60 && anyone_moving(0, 3); ++k) run_movement_steps(clock_, 32);
  for (int16_t n = 0; n < 4; ++n) {
    const creature_record& c = creatures[n];
    EXPECT_FALSE(char_is_moving(c)) << n;
    EXPECT_GT(c.body.position.x, 21 * 256) << "member " << n << " came through the doorway";
    EXPECT_LE(dist_max_axis(c.body.position.x, c.body.position.y, goal.x, goal.y), 4 * 256) << n;
  }
  // In formation: nobody shares a spot.
  std::set<std::pair<int, int>> spots;
  for (int16_t n = 0; n < 4; ++n) spots.insert({creatures[n].body.position.x, creatures[n].body.position.y});
  EXPECT_EQ(spots.size(), 4u);
}

// A box no game makes (a damaged save's): the click's search for a standable corner and the
// walker's boxes stop at the widest footprint, so the order neither loops for hours over the
// box's cells nor adds a position to it past the 32-bit range.
TEST_F(DemoRace, AHugeLeaderBoxIsTakenAsTheWidestFootprint) {
  int_rect& box = creatures[0].body.box;
  const point goal{30 * 256, 13 * 256};
  box.right = box.left + 256;
  box.bottom = box.top + 256;
  const bool widest_stands = char_can_stand_at(0, goal.x, goal.y);
  box.right = box.left + 131122 * 64;
  box.bottom = INT32_MAX;
  EXPECT_EQ(char_can_stand_at(0, goal.x, goal.y), widest_stands);
  order_party_move(goal);  // returns
}

TEST_F(DemoRace, TheWatchmansPatrolRouteLoops) {
  const patrol_route& r = current_zone_map().routes[0];
  ASSERT_EQ(count_route_points(r), 8);
  creature_record& w = creatures[8];
  ASSERT_TRUE(char_ok(w));
  std::vector<int> reached;
  for (int second = 0; second < 300 && reached.size() < 10; ++second) {
    follow_path(8, 0, 1);
    for (int step = 0; step < 31; ++step) {
      run_movement_steps(clock_, 1);
      for (int k = 0; k < 8; ++k)
        if (dist_max_axis(w.body.position.x, w.body.position.y, r.points[k].x, r.points[k].y) <= 256 &&
            (reached.empty() || reached.back() != k))
          reached.push_back(k);
    }
  }
  std::string seen;
  for (int k : reached) seen += std::to_string(k);
  ASSERT_GE(reached.size(), 10u) << "the watchman got round the court and on: " << seen;
  for (size_t i = 1; i < reached.size(); ++i)
    EXPECT_EQ(reached[i], (reached[i - 1] + 1) % 8) << "the route is walked in order, and loops: " << seen;
}

TEST_F(DemoRace, OrdersToWallsOrOffTheLevelMoveNobody) {
  for (int16_t n = 1; n < 4; ++n) creatures[n].body.layer = 0;  // one mover
  order_party_move(point{20 * 256, 30 * 256});                  // inside the wall: not passable, nothing happens
  EXPECT_FALSE(char_is_moving(creatures[0]));
  order_party_move(point{100 * 256, 100 * 256});  // off the level
  EXPECT_FALSE(char_is_moving(creatures[0]));
}

// The refusal of a walk answers the player's click: with the console hidden (as a game starts)
// it must reach the message box, or the click seems to do nothing at all.
TEST_F(DemoRace, AnUnreachableGoalIsRefusedWhereThePlayerSeesIt) {
  for (int16_t n = 1; n < 4; ++n) creatures[n].body.layer = 0;  // one mover
  const int layer = party.current_layer;
  const int16_t wall = current_zone_map().terrain[20][30];
  // Open ground in the east court, walled in on every side.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx != 0 || dy != 0) set_terrain(layer, 30 + dx, 13 + dy, wall);
  const char* refusal = "Move: Can't get there from where you are.";
  for (int16_t shown : {int16_t{0}, int16_t{1}}) {
    SCOPED_TRACE(shown);
    party.console_shown = shown;
    terrain_string[0] = 0;
    order_party_move(point{30 * 256 + 64, 13 * 256 + 64});
    EXPECT_FALSE(char_is_moving(creatures[0]));
    if (shown == 0) {
      EXPECT_STREQ(terrain_string, refusal) << "the message box tells the player";
    } else {
      EXPECT_EQ(newest_log_line(), refusal);
      EXPECT_EQ(newest_log_kind(), log_kind_red);
    }
  }
}

// ---- small fixtures ---------------------------------------------------------------------------

class Walker : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_world();
    game_mode = game_mode_exploring;
    party.current_layer = 0;
    current_zone_map().bounds = int_rect{0, 0, 127, 127};
    loop_now = 100000;
    creature_record& c = make_creature(0, 0);
    place_map_body(c.body, 4096, 4096, 128, 128, 40, 60);
    c.walk_speed = 20;
    clear_blockage();
    rebuild_blockage(zone_world_area);
  }
  void TearDown() override { reset_world(); }
  // A tile of stone: movement and sight blocked.
  static void wall_tile(int x, int y) {
    terrain_types[4].block_rect1 = int_rect{0, 0, 256, 256};
    terrain_types[4].blockage_type1 = blockage_both;
    current_zone_map().terrain[x][y] = 4;
    mark_blockage_dirty(get_tile_rect(x, y));
    refresh_dirty_blockage();
  }
  fake_clock clock_;
};

TEST_F(Walker, ABlockedGoalWithAllowNearbyTakesTheNearestStandableNeighbour) {
  wall_tile(20, 16);
  const point goal{20 * 256, 16 * 256};
  EXPECT_FALSE(start_move_to_loc(0, goal.x, goal.y, 0, 1, 1, -1)) << "no nearby spot allowed";
  ASSERT_TRUE(start_move_to_loc(0, goal.x, goal.y, 1, 1, 1, -1));
  const creature_record& c = creatures[0];
  // The walker comes from the upper left: the neighbour one width up-left of the goal is the
  // nearest standable one.
  const point want = offset_loc_by_dir(goal.x, goal.y, 1, 128);
  EXPECT_EQ(c.step_goal.x, want.x);
  EXPECT_EQ(c.step_goal.y, want.y);
}

TEST_F(Walker, AnOrderDuringAnAttackWaitsForItsEnd) {
  creature_record& c = creatures[0];
  start_anim(c.anim, loop_now, 3, 5, 0, 0, 100);
  ASSERT_TRUE(start_move_to_loc(0, 5000, 4096, 0, 1, 1, -1));
  EXPECT_EQ(c.action, 13);
  EXPECT_EQ(c.destinations[0].x, 5000);
}

TEST_F(Walker, AWalkAroundAWallFollowsItsSmoothedPath) {
  for (int y = 12; y <= 20; ++y) wall_tile(20, y);
  const point goal{22 * 256, 16 * 256};
  creature_record& c = creatures[0];
  move_map_body_to(c.body, 18 * 256, 16 * 256);
  ASSERT_TRUE(start_move_to_loc(0, goal.x, goal.y, 0, 1, 1, -1));
  EXPECT_EQ(c.action, 2) << "a path, not a straight step";
  for (int k = 0; k < 40 && char_is_moving(c); ++k) run_movement_steps(clock_, 32);
  EXPECT_FALSE(char_is_moving(c));
  EXPECT_LE(dist_max_axis(c.body.position.x, c.body.position.y, goal.x, goal.y), 128);
}

TEST_F(Walker, APathIndexOrDestinationFromASaveOffItsTableEndsTheMove) {
  creature_record& c = creatures[0];
  struct bad_state {
    int16_t path_index;
    point destination;
  };
  const bad_state cases[] = {{300, {5000, 4096}}, {-5, {5000, 4096}}, {0, {5000, 40000}}, {0, {5000, -7}}};
  for (const bad_state& b : cases) {
    clear_message_log();
    ASSERT_TRUE(start_move_to_loc(0, 5000, 4096, 0, 1, 1, -1));
    c.action = 2;
    c.path_index = b.path_index;
    c.destinations[1] = b.destination;
    step_char_move(0);
    EXPECT_EQ(newest_log_line(), "Error: Bad path or destination. The move was ended.") << b.path_index;
    EXPECT_FALSE(char_is_moving(c));
    EXPECT_EQ(c.path_index, 0);
    EXPECT_EQ(c.destinations[1].x, -1);
  }
  // A straight step never reads the index: it walks on.
  ASSERT_TRUE(start_move_to_loc(0, 5000, 4096, 0, 1, 1, -1));
  c.path_index = -1;
  clear_message_log();
  step_char_move(0);
  EXPECT_TRUE(char_is_moving(c));
  EXPECT_EQ(newest_log_line(), "");
}

TEST_F(Walker, ACombatStepCostsAnActionPointAndStopsWhenTheyRunOut) {
  game_mode = game_mode_combat;
  creature_record& c = creatures[0];
  move_map_body_to(c.body, 30 * 128, 30 * 128);
  rebuild_cell_maps(zone_world_area);
  c.ap = 1500;
  c.arrival_facing = 3;
  ASSERT_TRUE(start_move_to_loc(0, 34 * 128, 30 * 128, 0, 2, 1, 3));
  EXPECT_EQ(c.action, 2);
  for (int k = 0; k < 100 && char_is_moving(c); ++k) run_movement_steps(clock_, 1);
  EXPECT_FALSE(char_is_moving(c));
  EXPECT_EQ(c.ap, 0) << "1500 pays one step and leaves too little for another";
  EXPECT_EQ(c.arrival_facing, -1);
  EXPECT_EQ(c.body.position.x, 31 * 128) << "stopped on the first point of the path";
  game_mode = game_mode_exploring;
}

}  // namespace
