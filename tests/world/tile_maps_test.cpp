#include "world/tile_maps.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rules/groups.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

constexpr int16_t wall = 1;

class TileMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    terrain_types[wall].block_rect1 = int_rect{0, 0, 256, 256};
    terrain_types[wall].blockage_type1 = blockage_both;
    clear_blockage();
  }

  // A party member standing in the middle of a tile; also group 0's first member.
  static creature_record& stand(int16_t slot, int tx, int ty) {
    creature_record& c = test_support::make_creature(slot, 0, slot == 0 ? 0 : -1);
    place_map_body(c.body, tx * 256 + 96, ty * 256 + 96, 64, 64, 0, 0);
    rebuild_party_group();
    return c;
  }
  static zone_map& map() { return current_zone_map(); }
};

TEST_F(TileMaps, RegionsArePaintedInOrderAndClippedToTheMap) {
  zone_map& second = current_zone_record.maps[1];
  second.region_rects[0] = int_rect{0, 0, 9, 9};
  second.region_codes[0] = 1;
  second.region_rects[1] = int_rect{5, 5, 200, 300};  // runs off the map
  second.region_codes[1] = 2;
  second.region_rects[2] = int_rect{-40, -40, 1, 1};
  second.region_codes[2] = 3;
  second.region_rects[3] = int_rect{50, 50, 60, 60};
  second.region_codes[3] = 0;  // unused
  clear_message_log();
  build_region_map();
  EXPECT_EQ(test_support::newest_log_line(), "");
  EXPECT_EQ(get_tile_region(0, 0), 3);
  EXPECT_EQ(get_tile_region(2, 4), 1);
  EXPECT_EQ(get_tile_region(9, 9), 2);  // later regions overwrite earlier ones
  EXPECT_EQ(get_tile_region(127, 127), 2);
  EXPECT_EQ(get_tile_region(55, 4), 0);
  EXPECT_EQ(get_tile_region(-1, 3), 0);
  EXPECT_EQ(get_tile_region_short(300, 3), 0);

  // A code the byte map cannot hold is reported, not cut down to another region's (300 would
  // become 44).
  second.region_rects[4] = int_rect{2, 50, 2, 60};
  second.region_codes[4] = 300;
  build_region_map();
  EXPECT_EQ(get_tile_region(55, 2), 0);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Region code out of range.");
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
}

TEST_F(TileMaps, VisibilityFollowsSightLinesAndRegionsOnTheSecondLayer) {
  stand(0, 20, 20);
  map().terrain[24][20] = wall;
  EXPECT_TRUE(update_visible_tiles());
  EXPECT_EQ(get_tile_visibility(20, 20), 2);
  EXPECT_EQ(get_tile_visibility(23, 20), 2);
  EXPECT_EQ(get_tile_visibility(30, 20), 2);  // the wall is not in the blockage until rebuilt
  rebuild_blockage(zone_world_area);
  EXPECT_TRUE(update_visible_tiles());
  EXPECT_EQ(get_tile_visibility(25, 20), 0);  // straight behind the wall
  EXPECT_EQ(get_tile_visibility(24, 20), 1);  // the wall itself: a corner in sight
  EXPECT_EQ(get_tile_visibility(20, 32), 2);  // 12 tiles out
  EXPECT_EQ(get_tile_visibility(20, 33), 0);  // beyond the sight radius
  EXPECT_TRUE(tile_is_explored(24, 20));
  EXPECT_TRUE(tile_is_explored(25, 20));  // seen before the wall stood: explored stays
  EXPECT_FALSE(tile_is_explored(20, 33));
  EXPECT_FALSE(update_visible_tiles());  // nothing changed

  // On the second layer only the party's region counts; the surface ignores regions.
  zone_map& second = current_zone_record.maps[1];
  second.region_rects[0] = int_rect{0, 0, 127, 22};
  second.region_codes[0] = 1;
  second.region_rects[1] = int_rect{0, 23, 127, 127};
  second.region_codes[1] = 2;
  build_region_map();
  EXPECT_EQ(get_tile_visibility(23, 20), 2);
  EXPECT_TRUE(tile_is_explored(23, 20));
  party.current_layer = 1;
  creatures[0].body.layer = 1;
  clear_blockage();
  rebuild_blockage(zone_world_area);
  update_visible_tiles();
  EXPECT_EQ(get_tile_visibility(22, 20), 2);
  EXPECT_EQ(get_tile_visibility(23, 20), 0);
  EXPECT_FALSE(tile_is_explored(23, 20));
  EXPECT_TRUE(tile_is_explored_or_off_map(23, 20));  // no region test here
  EXPECT_TRUE(tile_is_explored_or_off_map(-1, 20));
  EXPECT_FALSE(tile_is_explored(-1, 20));
}

TEST_F(TileMaps, TheFirstWatcherWinsATile) {
  // Member 0 sees tile (26, 22) only past a wall's end, at a corner; member 1 later sees it
  // whole from below: it stays 1.
  stand(0, 20, 20);
  stand(1, 26, 25);
  map().terrain[24][20] = wall;
  map().terrain[24][21] = wall;
  rebuild_blockage(zone_world_area);
  EXPECT_EQ(get_char_tile_visibility(0, 26, 22), 1);
  EXPECT_EQ(get_char_tile_visibility(1, 26, 22), 2);
  update_visible_tiles();
  EXPECT_EQ(get_tile_visibility(26, 22), 1);
  EXPECT_EQ(get_char_tile_visibility(99, 26, 22), 0);  // nobody there
}

TEST_F(TileMaps, TilesWithoutFloorAreNeverSeen) {
  stand(0, 20, 20);
  map().floor[21][20] = 255;
  update_visible_tiles();
  EXPECT_EQ(get_tile_visibility(21, 20), 0);
  EXPECT_FALSE(tile_is_explored(21, 20));
}

TEST_F(TileMaps, Light) {
  EXPECT_EQ(get_tile_light(5, 5), 4);  // a lit layer
  map().dark = 1;
  map().light[5][5] = 0;
  map().light[6][5] = 4;
  map().light[7][5] = 9;
  rebuild_light_map();
  EXPECT_EQ(get_tile_light(5, 5), 0);
  EXPECT_EQ(get_tile_light(6, 5), 4);
  EXPECT_EQ(get_tile_light(7, 5), 4);

  // A light source of radius 2.
  object_types[3].light_level = 2;
  ASSERT_TRUE(init_object_of_type(map_objects[0], 3, 40 * 256, 40 * 256, 0, "", 0));
  map_objects[0].light_level = 2;
  rebuild_light_map();
  EXPECT_EQ(get_tile_light(40, 40), 3);
  EXPECT_EQ(get_tile_light(41, 40), 2);
  EXPECT_EQ(get_tile_light(42, 40), 1);
  EXPECT_EQ(get_tile_light(43, 40), 0);
  EXPECT_EQ(get_tile_light(41, 41), 2);  // the diagonal neighbour: distance 1.41 taken as 1

  // A party member carrying light makes every dim tile 3.
  creature_record& pc = stand(0, 10, 10);
  pc.statuses[24] = 5;
  EXPECT_EQ(get_tile_light(5, 5), 3);
  EXPECT_EQ(get_tile_light(6, 5), 4);
  EXPECT_EQ(get_tile_light(-3, 5), 0);
}

TEST_F(TileMaps, TileClasses) {
  const struct {
    int16_t terrain;
    bool wall, natural;
  } cases[] = {{0, false, false},  {1, true, false},   {11, true, false},  {12, false, false}, {15, false, false},
               {16, true, false},  {46, true, false},  {47, false, false}, {50, false, false}, {51, true, false},
               {70, true, false},  {71, false, true},  {82, false, true},  {83, false, false}, {198, false, true},
               {282, false, true}, {296, false, true}, {341, false, true}, {342, false, false}};
  for (const auto& c : cases) {
    map().terrain[3][3] = c.terrain;
    EXPECT_EQ(terrain_is_wall(3, 3), c.wall) << c.terrain;
    EXPECT_EQ(terrain_is_natural_obstacle(3, 3), c.natural) << c.terrain;
  }
  EXPECT_FALSE(terrain_is_wall(-1, 3));
  terrain_types[9].terrain_trait = terrain_trait_bridge;
  map().terrain[4][4] = 9;
  EXPECT_TRUE(terrain_trait_is_20(4, 4));
  map().terrain[4][4] = 5000;  // no such terrain
  EXPECT_FALSE(terrain_trait_is_20(4, 4));
  map().floor_layer[6][6] = 1 << 5;
  EXPECT_TRUE(tile_has_floor_layer_2_5_or_6(6, 6));
  EXPECT_FALSE(tile_has_floor_layer_2_5_or_6(6, 7));
  EXPECT_TRUE(tile_has_floor_layer_2_5_or_6(128, 7));
}

TEST_F(TileMaps, TerrainRaisesWhatLiesOnItByItsVerticalOffset) {
  terrain_types[12].terrain_vertical_offset = 18;
  map().terrain[5][7] = 12;
  EXPECT_EQ(get_terrain_vertical_offset_at(5 * 256, 7 * 256), 18);
  EXPECT_EQ(get_terrain_vertical_offset_at(5 * 256 + 255, 7 * 256 + 255), 18);
  EXPECT_EQ(get_terrain_vertical_offset_at(6 * 256, 7 * 256), 0);  // no terrain
  map().terrain[5][7] = 5000;                                      // no such terrain
  EXPECT_EQ(get_terrain_vertical_offset_at(5 * 256, 7 * 256), 0);
  EXPECT_EQ(get_terrain_vertical_offset_at(-1, 7 * 256), 0);
  EXPECT_EQ(get_terrain_vertical_offset_at(128 * 256, 0), 0);
}

TEST_F(TileMaps, JoinedFloorPieces) {
  auto lay = [](std::initializer_list<std::pair<int, int>> tiles) {
    std::memset(map().floor, 0, sizeof map().floor);
    for (auto t : tiles) map().floor[t.first][t.second] = 59;
  };
  const struct {
    std::initializer_list<std::pair<int, int>> neighbours;
    int16_t group, variant;
  } cases[] = {
      {{{10, 9}, {10, 11}}, 0, 0},
      {{{9, 10}, {11, 10}}, 0, 1},
      {{{9, 10}, {10, 9}}, 1, 0},
      {{{9, 10}, {10, 11}}, 0, 3},
      {{{11, 10}, {10, 11}}, 0, 2},
      {{{11, 10}, {10, 9}}, 1, 1},
      {{{10, 11}}, 1, 2},
      {{{9, 10}}, 2, 1},
      {{{10, 9}}, 2, 0},
      {{{11, 10}}, 2, 3},
      {{}, 0, 42},
  };
  for (const auto& c : cases) {
    lay(c.neighbours);
    map().floor[10][10] = 59;
    int16_t group = 7, variant = 42;
    EXPECT_TRUE(pick_floor_59_icon(10, 10, &group, &variant));
    EXPECT_EQ(group, c.group);
    EXPECT_EQ(variant, c.variant);
  }
  int16_t group = 7, variant = 8;
  map().floor[10][10] = 3;
  EXPECT_FALSE(pick_floor_59_icon(10, 10, &group, &variant));
  EXPECT_EQ(group, 7);
  EXPECT_FALSE(tile_has_floor_59(-1, 0));
}

TEST_F(TileMaps, PartyDistancesAndGaps) {
  EXPECT_EQ(party_dist_max_axis(100, 100), 30000);
  EXPECT_EQ(party_box_gap(int_rect{0, 0, 10, 10}), 32000);
  creature_record& a = stand(0, 10, 10);
  stand(1, 20, 10);
  EXPECT_EQ(party_dist_max_axis(a.body.position.x + 300, a.body.position.y - 40), 300);
  EXPECT_EQ(party_dist_approx(a.body.position.x + 3, a.body.position.y + 4), 5);
  // From the far corner of the map, farther than 16 bits hold: no nearer than the answer for
  // nobody, never a negative distance.
  EXPECT_EQ(party_dist_approx(32767, 32767), 30000);
  EXPECT_EQ(party_box_gap(int_rect{a.body.box.top, a.body.box.right + 50, a.body.box.bottom, a.body.box.right + 60}),
            50);
  EXPECT_EQ(party_box_gap(int_rect{0, -10, 10, 0}), 32000);  // right edge 0 or less
}

TEST_F(TileMaps, Routes) {
  patrol_route r{};
  EXPECT_EQ(count_route_points(r), -1);
  EXPECT_EQ(get_route_length(r, 0), -1);
  r.in_use = 1;
  r.points[0] = point{-1, 0};
  EXPECT_EQ(count_route_points(r), 0);
  r.points[0] = point{0, 0};
  r.points[1] = point{300, 0};
  r.points[2] = point{300, 400};
  r.points[3] = point{-1, -1};
  EXPECT_EQ(count_route_points(r), 3);
  EXPECT_EQ(get_route_length(r, 0), 300 + 400);
  EXPECT_EQ(get_route_length(r, 1), 400);
  clear_message_log();
  EXPECT_EQ(get_route_length(r, 5), 0);  // past the end but in the list: nothing left to walk
  EXPECT_EQ(test_support::newest_log_line(), "");
  for (int16_t bad : {int16_t{-2}, int16_t{24}, int16_t{300}}) {
    clear_message_log();
    EXPECT_EQ(get_route_length(r, bad), 0) << bad;
    EXPECT_EQ(test_support::newest_log_line(), "Error: Route point out of range.") << bad;
    EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  }
  // Back and forth across the map: about 60000 units, which 16 bits would wrap to a negative.
  r.points[0] = point{1000, 1000};
  r.points[1] = point{31000, 1000};
  r.points[2] = point{1000, 1000};
  EXPECT_EQ(get_route_length(r, 0), 32767);
  EXPECT_EQ(get_route_length(r, 1), dist_approx(31000, 1000, 1000, 1000));  // one way fits
  for (auto& p : r.points) p = point{10, 10};
  EXPECT_EQ(count_route_points(r), 24);
}

TEST_F(TileMaps, RandomOpenSpots) {
  test_support::roll_source_guard guard;
  point out{-7, -7};
  EXPECT_FALSE(find_random_open_spot(5000, 5000, 0, 0, 3, 0, 64, &out));
  EXPECT_EQ(out.x, -7);

  // Rolls of 100 and 50 point east: the spot lies 3 tiles beyond (x + 50, y), snapped to 128.
  use_queued_rolls({100, 50});
  ASSERT_TRUE(find_random_open_spot(5000, 5000, 0, 0, 3, 1, 64, &out));
  EXPECT_EQ(out.x, (5050 + 768) / 128 * 128);
  EXPECT_EQ(out.y, 4992);

  // 256 tiles away lies off the map: refused, not wrapped round (to 0 units in 16 bits) to a
  // spot beside the start.
  use_queued_rolls({100, 50});
  EXPECT_FALSE(find_random_open_spot(5000, 5000, 0, 0, 256, 1, 64, &out));

  // A wall there: refused.
  map().terrain[(5050 + 768) / 256][19] = wall;
  rebuild_blockage(zone_world_area);
  use_queued_rolls({100, 50});
  EXPECT_FALSE(find_random_open_spot(5000, 5000, 0, 0, 3, 1, 64, &out));
}

}  // namespace
