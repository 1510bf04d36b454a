// The three searches against a plain, literal engine: two linear lists of 640 nodes, the least
// f taken first-on-ties, the last open node moved into the gap, the 10000 limit and the
// walk-back through the lists. The game's engine keeps its own bookkeeping; on demo zones and
// on generated fixtures it must give the same answer and the same route every time.
#include "rules/pathfinding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rules/zones.h"
#include "support/literal_paths.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/blockage.h"
#include "world/creatures.h"
#include "world/map_body.h"
#include "world/coordinates.h"
#include "world/definitions.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "script/definition_files.h"
#include "world/message_log.h"

namespace {

using namespace test_support;

// "This destination is too far away. Please try to move somewhere closer to where you are.",
// as the message log keeps it: its first 79 characters, without the space that ends them.
constexpr const char* too_far_logged = "This destination is too far away. Please try to move somewhere closer to where";

// Fewer pairs under the sanitizers, where the literal engine runs ten times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int pair_scale = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int pair_scale = 8;
#else
constexpr int pair_scale = 1;
#endif
#else
constexpr int pair_scale = 1;
#endif

std::vector<point> game_route() { return std::vector<point>(route_buffer, route_buffer + route_length); }

std::string describe(const std::vector<point>& r) {
  std::string s;
  for (const point& p : r) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

// ---- fixtures -------------------------------------------------------------------------------

class Pathfinding : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    game_mode = game_mode_exploring;
    party.current_layer = 0;
    current_zone_map().bounds = int_rect{0, 0, 127, 127};
  }
  void TearDown() override { test_support::reset_world(); }

  static void block_cell(int x, int y) { set_path_cell_blocked(x, y, false); }
  static void block_creature_cell(int x, int y) { set_path_cell_blocked(x, y, true); }

  // Path cells blocked at random with the density, within the square [x0, x0 + n).
  static void scatter(std::mt19937& rng, int x0, int y0, int n, double density, bool creatures) {
    std::bernoulli_distribution hit(density);
    for (int x = x0; x < x0 + n; ++x)
      for (int y = y0; y < y0 + n; ++y)
        if (hit(rng)) creatures ? block_creature_cell(x, y) : block_cell(x, y);
  }
  // A maze of corridors one or two cells wide: walls on a lattice with random gaps.
  static void maze(std::mt19937& rng, int x0, int y0, int n, int pitch) {
    std::uniform_int_distribution<int> coin(0, 3);
    for (int x = x0; x < x0 + n; ++x)
      for (int y = y0; y < y0 + n; ++y) {
        const bool wall_x = (x - x0) % pitch == 0, wall_y = (y - y0) % pitch == 0;
        if (wall_x && wall_y)
          block_cell(x, y);
        else if ((wall_x || wall_y) && coin(rng) != 0)
          block_cell(x, y);
      }
  }
  // A closed ring of path cells around (cx, cy) with the given half size.
  static void ring(int cx, int cy, int r) {
    for (int d = -r; d <= r; ++d) {
      block_cell(cx + d, cy - r);
      block_cell(cx + d, cy + r);
      block_cell(cx - r, cy + d);
      block_cell(cx + r, cy + d);
    }
  }

  int pairs_run_ = 0;
  int found_ = 0;
  int refused_ = 0;

  void compare_find_path(int32_t sx, int32_t sy, int32_t gx, int32_t gy, int w, int h, bool terrain_only) {
    std::vector<point> want;
    const bool expect = literal_find_path(sx, sy, gx, gy, w, h, terrain_only, want);
    const bool got = find_path(sx, sy, gx, gy, 64, static_cast<int16_t>(w), static_cast<int16_t>(h), terrain_only);
    ++pairs_run_;
    (expect ? found_ : refused_)++;
    ASSERT_EQ(got, expect) << "find_path (" << sx << "," << sy << ") to (" << gx << "," << gy << ") box " << w << "x"
                           << h << " terrain_only " << terrain_only;
    if (got) {
      ASSERT_EQ(describe(game_route()), describe(want))
          << "find_path (" << sx << "," << sy << ") to (" << gx << "," << gy << ")";
    }
  }
  void compare_combat(int32_t sx, int32_t sy, int32_t gx, int32_t gy, int avoid) {
    std::vector<point> want;
    const bool expect = literal_find_combat_path(sx, sy, gx, gy, avoid, want);
    const bool got = find_combat_path(sx, sy, gx, gy, static_cast<int16_t>(avoid));
    ++pairs_run_;
    (expect ? found_ : refused_)++;
    ASSERT_EQ(got, expect) << "find_combat_path (" << sx << "," << sy << ") to (" << gx << "," << gy << ") avoid "
                           << avoid;
    if (got) {
      ASSERT_EQ(describe(game_route()), describe(want));
    }
  }
  void compare_waypoints(int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool explored_only) {
    std::vector<point> want;
    bool too_far = false;
    const bool expect = literal_find_waypoint_route(sx, sy, gx, gy, explored_only, want, too_far);
    clear_message_log();
    const bool got = find_waypoint_route(sx, sy, gx, gy, explored_only);
    ++pairs_run_;
    (expect ? found_ : refused_)++;
    ASSERT_EQ(got, expect) << "find_waypoint_route (" << sx << "," << sy << ") to (" << gx << "," << gy << ")";
    if (got) {
      ASSERT_EQ(describe(game_route()), describe(want));
    }
    if (too_far) {
      ASSERT_EQ(test_support::newest_log_line(), too_far_logged);
    }
  }

  // Random start and goal world points: the start on a free cell of the square, the goal within
  // `reach` cells of it (path cells).
  void random_find_path_pairs(std::mt19937& rng, int x0, int y0, int n, int reach, int count, int max_box = 3) {
    std::uniform_int_distribution<int> in(0, n - 1), off(-reach, reach), box(1, max_box), unit(0, 63), coin(0, 1);
    for (int i = 0; i < count; ++i) {
      const int cx = x0 + in(rng), cy = y0 + in(rng);
      const int32_t sx = cx * 64 + unit(rng) * (coin(rng) ? 1 : 0), sy = cy * 64 + unit(rng) * (coin(rng) ? 1 : 0);
      const int32_t gx = std::clamp(cx + off(rng), 0, 511) * 64 + unit(rng);
      const int32_t gy = std::clamp(cy + off(rng), 0, 511) * 64 + unit(rng);
      compare_find_path(sx, sy, gx, gy, box(rng), box(rng), coin(rng) != 0);
      if (HasFatalFailure()) return;
    }
  }
};

// ---- route identity: find_path ----------------------------------------------------------------

TEST_F(Pathfinding, FindPathMatchesTheLiteralEngineOnScatteredObstacles) {
  std::mt19937 rng(1601);
  scatter(rng, 100, 100, 120, 0.22, false);
  scatter(rng, 100, 100, 120, 0.05, true);
  random_find_path_pairs(rng, 100, 100, 120, 30, 4000 / pair_scale);
}

TEST_F(Pathfinding, FindPathMatchesTheLiteralEngineInMazes) {
  std::mt19937 rng(1602);
  maze(rng, 200, 200, 100, 4);
  maze(rng, 320, 40, 80, 3);
  random_find_path_pairs(rng, 200, 200, 100, 20, 2500 / pair_scale);
  random_find_path_pairs(rng, 320, 40, 80, 20, 1500 / pair_scale, 1);
}

TEST_F(Pathfinding, FindPathMatchesOnEnclosedGoalsAndOverflowingLists) {
  // Rings around goals in an open field: every search from outside fills its lists (the
  // closed list overflows, or the cost cap ends it) and fails, as the literal one does.
  std::mt19937 rng(1603);
  std::uniform_int_distribution<int> r(1, 4), off(-30, 30), unit(0, 63), box(1, 3);
  int done = 0;
  for (int k = 0; k < 12 && done < 1200 / pair_scale; ++k) {
    const int cx = 60 + 32 * (k % 4) + 8, cy = 300 + 40 * (k / 4);
    ring(cx, cy, r(rng));
    for (int i = 0; i < 100 / pair_scale; ++i, ++done) {
      const int32_t sx = (cx + off(rng)) * 64, sy = (cy + off(rng)) * 64;
      compare_find_path(sx, sy, cx * 64 + unit(rng), cy * 64 + unit(rng), box(rng), box(rng), true);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(Pathfinding, FindPathMatchesAtTheDistanceLimitAndAtTheGridEdge) {
  std::mt19937 rng(1604);
  scatter(rng, 0, 0, 80, 0.15, false);
  scatter(rng, 440, 440, 72, 0.15, false);
  std::uniform_int_distribution<int> side(34, 37), unit(0, 63), pick(0, 3), box(1, 3), cell(0, 79);
  for (int i = 0; i < 1500 / pair_scale; ++i) {
    const int cx = cell(rng) + (i & 1 ? 440 : 0) - (i & 1 ? 8 : 0),
              cy = cell(rng) + (i & 1 ? 440 : 0) - (i & 1 ? 8 : 0);
    const int d = side(rng), o = pick(rng);
    const int gx = std::clamp(cx + (o == 0 ? d : o == 1 ? -d : d / 2), 0, 511);
    const int gy = std::clamp(cy + (o == 2 ? d : o == 3 ? -d : d / 3), 0, 511);
    compare_find_path(std::clamp(cx, 0, 511) * 64, std::clamp(cy, 0, 511) * 64, gx * 64 + unit(rng),
                      gy * 64 + unit(rng), box(rng), box(rng), i % 3 != 0);
    if (HasFatalFailure()) return;
  }
  // Boxes against the last row and column of the grid: cells past the edge count as blocked.
  random_find_path_pairs(rng, 490, 490, 22, 10, 1000 / pair_scale);
}

TEST_F(Pathfinding, FindPathMatchesInCombatWithTheWiderNearRange) {
  game_mode = game_mode_combat;
  std::mt19937 rng(1605);
  scatter(rng, 100, 100, 60, 0.2, false);
  random_find_path_pairs(rng, 100, 100, 60, 10, 1000 / pair_scale);
}

// ---- route identity: find_combat_path -------------------------------------------------------

TEST_F(Pathfinding, FindCombatPathMatchesTheLiteralEngine) {
  std::mt19937 rng(1606);
  std::bernoulli_distribution wall(0.2), near_foe(0.08), near_friend(0.08);
  for (int x = 20; x < 140; ++x)
    for (int y = 20; y < 140; ++y) {
      uint8_t f = 0;
      if (wall(rng)) f |= cell_flag_wall;
      if (near_foe(rng)) f |= cell_flag_near_hostile;
      if (near_friend(rng)) f |= cell_flag_near_friend;
      cell_flags[x * cells_per_side + y] = f;
    }
  // A sealed room for overflowing searches.
  for (int d = -3; d <= 3; ++d)
    for (int e : {-3, 3}) {
      cell_flags[(200 + d) * cells_per_side + 200 + e] = cell_flag_wall;
      cell_flags[(200 + e) * cells_per_side + 200 + d] = cell_flag_wall;
    }
  std::uniform_int_distribution<int> in(20, 139), off(-38, 38), unit(0, 127), avoid(0, 2), far(170, 230);
  for (int i = 0; i < 4000 / pair_scale; ++i) {
    int cx = in(rng), cy = in(rng), gx = std::clamp(cx + off(rng), 0, 255), gy = std::clamp(cy + off(rng), 0, 255);
    if (i % 40 == 0) {
      cx = far(rng);
      cy = far(rng);
      gx = 200;
      gy = 200;
    }
    compare_combat(cx * 128 + unit(rng), cy * 128 + unit(rng), gx * 128 + unit(rng), gy * 128 + unit(rng), avoid(rng));
    if (HasFatalFailure()) return;
  }
}

// ---- route identity: find_waypoint_route ------------------------------------------------------

TEST_F(Pathfinding, FindWaypointRouteMatchesTheLiteralEngine) {
  std::mt19937 rng(1607);
  zone_map& m = current_zone_map();
  std::uniform_int_distribution<int> tile(2, 125), link(-1, 599), coin(0, 5);
  for (int i = 0; i < 600; ++i) {
    waypoint& w = m.waypoints[i];
    w.in_use = coin(rng) == 0 ? 0 : 1;
    w.tile = point{tile(rng), tile(rng)};
    for (int16_t& l : w.links) l = -1;
  }
  // A chain of 80 waypoints 3 tiles apart along a snake (long routes, too far ones), plus
  // random links between near waypoints and a few wild ones.
  for (int i = 0; i < 80; ++i) {
    m.waypoints[i].in_use = 1;
    m.waypoints[i].tile = point{10 + (i % 20) * 5, 10 + (i / 20) * 20};
    for (int16_t& l : m.waypoints[i].links) l = -1;
    if (i > 0) m.waypoints[i].links[0] = static_cast<int16_t>(i - 1);
    if (i < 79) m.waypoints[i].links[1] = static_cast<int16_t>(i + 1);
  }
  for (int i = 80; i < 600; ++i)
    for (int k = 0; k < 8; ++k) {
      int best = -1;
      for (int tries = 0; tries < 40 && best < 0; ++tries) {
        const int j = link(rng);
        if (j >= 0 && dist_max_axis(m.waypoints[i].tile.x, m.waypoints[i].tile.y, m.waypoints[j].tile.x,
                                    m.waypoints[j].tile.y) <= 12)
          best = j;
      }
      m.waypoints[i].links[k] = static_cast<int16_t>(k == 7 && coin(rng) == 0 ? link(rng) : best);
    }
  std::bernoulli_distribution seen(0.8);
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y) explored_tiles[x][y] = seen(rng) ? 1 : 0;
  std::uniform_int_distribution<int> world(256, 32511), snake(0, 79), unit(0, 255);
  for (int i = 0; i < 4000 / pair_scale; ++i) {
    int32_t sx = world(rng), sy = world(rng), gx = world(rng), gy = world(rng);
    if (i % 4 == 0) {
      const waypoint& a = m.waypoints[snake(rng)];
      const waypoint& b = m.waypoints[snake(rng)];
      sx = a.tile.x * 256 + unit(rng);
      sy = a.tile.y * 256 + unit(rng);
      gx = b.tile.x * 256 + unit(rng);
      gy = b.tile.y * 256 + unit(rng);
    }
    compare_waypoints(sx, sy, gx, gy, i % 3 == 0);
    if (HasFatalFailure()) return;
  }
}

// ---- route identity on the demo zones ---------------------------------------------------------
// With the generated fixtures above, every kind of search is compared on more than 10000 pairs
// (an eighth of that under the sanitizers).

TEST_F(Pathfinding, AllThreeSearchesMatchOnEveryDemoZone) {
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  load_scen_data();
  ASSERT_TRUE(load_campaign_header());
  std::mt19937 rng(1608);
  for (int zone = 0; zone < campaign_header.zone_count; ++zone) {
    ASSERT_TRUE(load_campaign_zone(zone));
    for (int16_t layer = 0; layer < zone_layers; ++layer) {
      party.current_layer = layer;
      clear_blockage();
      rebuild_blockage(zone_world_area);
      link_all_waypoints();
      std::memset(explored_tiles, 1, sizeof explored_tiles);
      const int_rect b = current_zone_map().bounds;
      if (b.right <= b.left || b.bottom <= b.top) continue;
      std::uniform_int_distribution<int> tx(b.left * 256, b.right * 256 + 255), ty(b.top * 256, b.bottom * 256 + 255),
          off(-2400, 2400), box(1, 3), avoid(0, 2);
      for (int i = 0; i < 1500 / pair_scale; ++i) {
        const int32_t sx = tx(rng), sy = ty(rng);
        const int32_t gx = std::clamp(sx + off(rng), 0, 32767), gy = std::clamp(sy + off(rng), 0, 32767);
        compare_find_path(sx, sy, gx, gy, box(rng), box(rng), (i & 1) != 0);
        if (HasFatalFailure()) return;
        compare_combat(sx, sy, gx, gy, avoid(rng));
        if (HasFatalFailure()) return;
        compare_waypoints(sx, sy, tx(rng), ty(rng), (i & 2) != 0);
        if (HasFatalFailure()) return;
      }
    }
  }
  data_folder.clear();
}

// ---- the edge cases of the searches ---------------------------------------------------------

TEST_F(Pathfinding, AGoalThirtySixCellsAwayIsNotSearched) {
  EXPECT_TRUE(find_path(100 * 64, 100 * 64, 135 * 64, 100 * 64, 64, 1, 1, true));
  EXPECT_FALSE(find_path(100 * 64, 100 * 64, 136 * 64, 100 * 64, 64, 1, 1, true));
  EXPECT_EQ(route_length, 0);
}

TEST_F(Pathfinding, AGoalWithOnlyDiagonalNeighboursOpenIsUnreachable) {
  for (int16_t d = 0; d < 8; d += 2) {
    const point n = offset_loc_by_dir(110, 110, d, 1);
    block_cell(n.x, n.y);
  }
  EXPECT_FALSE(find_path(100 * 64, 100 * 64, 110 * 64, 110 * 64, 64, 1, 1, true));
}

TEST_F(Pathfinding, NearGoalsStepOneCellFarGoalsTwo) {
  ASSERT_TRUE(find_path(100 * 64, 100 * 64, 104 * 64, 100 * 64, 64, 1, 1, true));
  EXPECT_EQ(describe(game_route()), "(6400,6400)(6464,6400)(6528,6400)(6592,6400)(6656,6400)");
  ASSERT_TRUE(find_path(100 * 64, 100 * 64, 107 * 64, 100 * 64, 64, 1, 1, true));
  EXPECT_EQ(describe(game_route()), "(6400,6400)(6528,6400)(6656,6400)(6784,6400)(6848,6400)");
  // A post between two cells of a two-cell step blocks the swept box.
  block_cell(101, 100);
  block_cell(101, 99);
  block_cell(101, 101);
  ASSERT_TRUE(find_path(100 * 64, 100 * 64, 107 * 64, 100 * 64, 64, 1, 1, true));
  EXPECT_NE(game_route()[1].y, 6400);
}

TEST_F(Pathfinding, BoxesAtTheGridEdgeDoNotReachPastIt) {
  // A 3-cell box walking along the last column: its cells at 512 and beyond are off the grid and
  // block; the search must neither read them nor walk there.
  EXPECT_FALSE(find_path(500 * 64, 100 * 64, 511 * 64, 110 * 64, 64, 3, 3, true));
  EXPECT_TRUE(find_path(500 * 64, 100 * 64, 511 * 64, 110 * 64, 64, 1, 1, true));
  EXPECT_TRUE(find_path(500 * 64, 100 * 64, 509 * 64, 110 * 64, 64, 3, 3, true));
  for (int k = 0; k < route_length; ++k) EXPECT_LE(route_buffer[k].x / 64 + 3, 512);
}

TEST_F(Pathfinding, CombatPathsAvoidCellsNextToFoesButNotTheGoal) {
  for (int y = 40; y <= 160; ++y) cell_flags[105 * cells_per_side + y] = cell_flag_near_hostile;
  ASSERT_TRUE(find_combat_path(100 * 128, 100 * 128, 105 * 128, 100 * 128, 1));
  EXPECT_EQ(route_length, 6);
  EXPECT_FALSE(find_combat_path(100 * 128, 100 * 128, 110 * 128, 100 * 128, 1));
  EXPECT_TRUE(find_combat_path(100 * 128, 100 * 128, 110 * 128, 100 * 128, 2));
  EXPECT_TRUE(find_combat_path(100 * 128, 100 * 128, 110 * 128, 100 * 128, 0));
}

TEST_F(Pathfinding, SameNearestWaypointGivesAOnePointRoute) {
  zone_map& m = current_zone_map();
  m.waypoints[5].in_use = 1;
  m.waypoints[5].tile = point{40, 40};
  ASSERT_TRUE(find_waypoint_route(39 * 256, 40 * 256, 42 * 256, 41 * 256, false));
  ASSERT_EQ(route_length, 1);
  EXPECT_EQ(describe(game_route()), "(10304,10304)");
  EXPECT_EQ(find_nearest_waypoint(60 * 256, 40 * 256, false), -1) << "more than 8 tiles away";
  EXPECT_EQ(find_nearest_waypoint(42 * 256, 40 * 256, true), -1) << "its tile is not explored";
}

TEST_F(Pathfinding, AWaypointChainOfSixtyFourIsTooFar) {
  zone_map& m = current_zone_map();
  for (int i = 0; i < 70; ++i) {
    waypoint& w = m.waypoints[i];
    w.in_use = 1;
    w.tile = point{2 + i, 2 + (i % 2) * 60};
    for (int16_t& l : w.links) l = -1;
    if (i > 0) w.links[0] = static_cast<int16_t>(i - 1);
    if (i < 69) w.links[1] = static_cast<int16_t>(i + 1);
  }
  EXPECT_TRUE(find_waypoint_route(2 * 256, 2 * 256, (2 + 62) * 256, 2 * 256, false));
  EXPECT_EQ(route_length, 63);
  EXPECT_FALSE(find_waypoint_route(2 * 256, 2 * 256, (2 + 64) * 256, 2 * 256, false));
  EXPECT_EQ(newest_log_line(), too_far_logged);
  // A link past the table is no link.
  m.waypoints[0].links[2] = 600;
  m.waypoints[0].links[3] = 32000;
  EXPECT_TRUE(find_waypoint_route(2 * 256, 2 * 256, 12 * 256, 2 * 256, false));
}

TEST(OffsetLocByDir, TheEightDirections) {
  const int expect[8][2] = {{0, -5}, {-5, -5}, {-5, 0}, {-5, 5}, {0, 5}, {5, 5}, {5, 0}, {5, -5}};
  for (int16_t d = 0; d < 8; ++d) {
    const point p = offset_loc_by_dir(100, 100, d, 5);
    EXPECT_EQ(p.x, 100 + expect[d][0]) << d;
    EXPECT_EQ(p.y, 100 + expect[d][1]) << d;
  }
  const point p = offset_loc_by_dir(100, 100, 8, 5);
  EXPECT_EQ(p.x, 100);
}

}  // namespace

namespace {

TEST_F(Pathfinding, RunPortMovesThePartyAndRefusesBadRectangles) {
  creature_record& c = make_creature(0, 0);
  place_map_body(c.body, 10 * 256, 10 * 256, 128, 128, 40, 60);
  clear_message_log();
  run_port(10, 10, 5, 5, 20, 20, 22, 22);  // source turned inside out
  EXPECT_EQ(newest_log_line(), "Error: Bad rectangle for run_port.");
  run_port(0, 0, 5, 5, 20, 20, 200, 22);  // destination off the map
  EXPECT_EQ(c.body.position.x, 10 * 256) << "nothing moved";
  run_port(9, 9, 11, 11, 20, 20, 22, 22);
  EXPECT_GE(c.body.tile.x, 20);
  EXPECT_LE(c.body.tile.x, 22);
  EXPECT_GE(c.body.tile.y, 20);
  EXPECT_LE(c.body.tile.y, 22);
}

}  // namespace
