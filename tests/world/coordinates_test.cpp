#include "world/coordinates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "rules/targets.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "script/global_tables.h"
#include "world/zone.h"

namespace {

class Coordinates : public ::testing::Test {
 protected:
  void SetUp() override { construct_global_tables(); }
};

void expect_point(const point& p, int32_t x, int32_t y) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
}

TEST_F(Coordinates, TilesAndCellsRoundDifferently) {
  expect_point(world_to_tile(-1, 0), -1, 0);  // arithmetic shift
  expect_point(world_to_cell(-1, 0), 0, 0);   // division toward zero
  expect_point(world_to_tile(511, 256), 1, 1);
  expect_point(world_to_cell(255, 256), 1, 2);
  expect_point(get_tile_center(2, 3), 640, 896);
  expect_point(get_cell_corner(3, 5), 384, 640);
  expect_point(snap_point_to_cell(-130, 300), -128, 256);

  const int_rect t = get_tile_rect(2, 3);
  EXPECT_EQ(t.top, 768);
  EXPECT_EQ(t.left, 512);
  EXPECT_EQ(t.bottom, 1024);
  EXPECT_EQ(t.right, 768);
  const int_rect ta = get_tile_rect_at(-100, 700);  // toward zero: tile (0, 2)
  EXPECT_EQ(ta.left, 0);
  EXPECT_EQ(ta.top, 512);
  const int_rect c = get_cell_rect_at(300, 129);
  EXPECT_EQ(c.top, 128);
  EXPECT_EQ(c.left, 256);
  EXPECT_EQ(c.bottom, 256);
  EXPECT_EQ(c.right, 384);
}

TEST_F(Coordinates, RangeTests) {
  EXPECT_FALSE(tile_in_range(5, 128));
  EXPECT_TRUE(tile_in_range(127, 127));
  EXPECT_FALSE(tile_in_range(-1, 0));
  EXPECT_TRUE(cell_in_range(255, 0));
  EXPECT_FALSE(cell_in_range(256, 0));
  EXPECT_FALSE(cell_in_range(0, -1));
  // Looking outside the cell grid answers "blocked" and "no foe" rather than reading past it.
  EXPECT_TRUE(cell_is_blocked(-1, 0));
  EXPECT_TRUE(cell_is_blocked(0, 256));
  EXPECT_FALSE(cell_next_to_foe(300, 0, 0));
  for (int cx : {0, 10, 255}) EXPECT_FALSE(cell_next_to_foe(cx, 5, 1));
}

TEST_F(Coordinates, MapBoundsIncludeTheirLastTileInWorldUnits) {
  // The bounds' last tile: loc_in_map_bounds says inside, loc_outside_map_bounds says outside.
  const int32_t x = 127 * 256 + 100, y = 64 * 256;
  EXPECT_TRUE(loc_in_map_bounds(x, y));
  EXPECT_TRUE(loc_outside_map_bounds(x, y));
  EXPECT_FALSE(loc_in_map_bounds(128 * 256, y));
  EXPECT_TRUE(loc_in_map_bounds(0, 0));
  EXPECT_FALSE(loc_in_map_bounds(-1, 0));
  current_zone_map().bounds = int_rect{10, 20, 30, 40};
  EXPECT_TRUE(loc_in_map_bounds(20 * 256, 10 * 256));
  EXPECT_TRUE(loc_in_map_bounds(41 * 256 - 1, 31 * 256 - 1));
  EXPECT_FALSE(loc_in_map_bounds(41 * 256, 20 * 256));
  EXPECT_FALSE(loc_in_map_bounds(20 * 256 - 1, 20 * 256));

  // Bounds from a damaged file, so far out that times 256 they pass the 32-bit range: the
  // point near the origin is no more inside for that.
  current_zone_map().bounds = int_rect{0, 1 << 24, 127, (1 << 24) + 10};
  EXPECT_FALSE(loc_in_map_bounds(1000, 1000));
  EXPECT_TRUE(loc_outside_map_bounds(1000, 1000));
  current_zone_map().bounds = int_rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_TRUE(loc_in_map_bounds(1000, 1000));
  EXPECT_FALSE(loc_outside_map_bounds(1000, 1000));
}

TEST_F(Coordinates, IsometricProjection) {
  expect_point(world_to_iso(256, 0), 60, 40);
  expect_point(world_to_iso(0, 256), -60, 40);
  expect_point(world_to_iso(0, 0), 0, 0);
  expect_point(world_to_iso(-10, 0), -2, -1);  // toward zero
}

TEST_F(Coordinates, WorldToScreenAroundTheView) {
  // A view at the origin drawn at the origin of the screen: the plain projection.
  expect_point(world_to_screen(256, 0), 60, 40);
  expect_point(world_to_screen(0, 256), -60, 40);

  view_center = point{4096, 4096};
  view_iso_point = world_to_iso(view_center.x, view_center.y);
  screen_center = point{512, 384};
  expect_point(world_to_screen(4096, 4096), 512, 384);
  expect_point(world_to_screen(4096 + 256, 4096), 572, 424);
}

TEST_F(Coordinates, ScreenToWorldRoundTripsOnAGrid) {
  view_center = point{8000, 12000};
  view_iso_point = world_to_iso(view_center.x, view_center.y);
  screen_center = point{640, 400};
  int worst = 0;
  for (int32_t x = 4000; x <= 12000; x += 97)
    for (int32_t y = 8000; y <= 16000; y += 89) {
      const point s = world_to_screen(x, y);
      const point w = screen_to_world(s.x, s.y);
      worst = std::max({worst, std::abs(w.x - x), std::abs(w.y - y)});
    }
  // The two divisions truncate on the way there and back: a few units at most.
  EXPECT_LE(worst, 8);
  expect_point(screen_to_world(640, 400), 8000, 12000);
}

TEST_F(Coordinates, ScreenRectangles) {
  screen_center = point{0, 0};
  const int_rect box{0, 0, 256, 256};  // tile (0, 0)
  const short_rect s = world_rect_to_screen_rect(box);
  EXPECT_EQ(s.top, 0);      // (left, top)
  EXPECT_EQ(s.left, -60);   // (left, bottom)
  EXPECT_EQ(s.bottom, 80);  // (right, bottom)
  EXPECT_EQ(s.right, 60);   // (right, top)

  const short_rect sprite = get_sprite_screen_rect(box, 31, 50);
  EXPECT_EQ(sprite.bottom, 80);
  EXPECT_EQ(sprite.top, 30);
  EXPECT_EQ(sprite.left, -15);
  EXPECT_EQ(sprite.right, 16);
}

}  // namespace

// The zone of control: only able foes whose centre cell touches the cell count, each once.
TEST(FoesAroundACell, OnlyAbleFoesOnTheEightNeighboursCount) {
  test_support::reset_world();
  using test_support::place_creature;
  place_creature(0, 5 * 128, 5 * 128, 0);    // the actor, in cell (5, 5)
  place_creature(20, 6 * 128, 5 * 128, 12);  // a foe beside it
  place_creature(21, 6 * 128, 6 * 128, 12);  // a foe beside it, asleep
  creatures[21].statuses[11] = 3;
  place_creature(22, 4 * 128, 5 * 128, 0);   // a friend beside it
  place_creature(23, 4 * 128, 4 * 128, 12);  // a foe that holds no zone
  creatures[23].new_abil = 24;
  place_creature(24, 7 * 128, 5 * 128, 12);  // a foe two cells away
  EXPECT_EQ(count_foes_next_to_cell(0, 5, 5), 1);
  EXPECT_EQ(count_foes_next_to_cell(0, 7, 6), 2) << "the neighbours of the cell asked about: 20 and 24";
  creatures[21].statuses[11] = 0;
  EXPECT_EQ(count_foes_next_to_cell(0, 5, 5), 2);
  EXPECT_EQ(count_foes_next_to_cell(1005, 5, 5), 0) << "an object has no foes around it";
}
