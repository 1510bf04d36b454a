/*
 * Tests the blockage built from a zone's terrain, floors, floor layers, objects and creatures.
 * Movement and sight rectangles are kept as lists per block, and line and box queries read them.
 * Cell flags and two path-cell grids are derived alongside, and pending dirty rectangles are
 * rebuilt later. Each test starts from a reset world with four types defined by the fixture, edits
 * current_zone_map and rebuilds, usually over the whole zone, before querying. The numbers used
 * show 256-unit tiles, 2048-unit blocks, 128-unit cells and 64-unit path cells. The last large
 * test checks the stamped cell maps against a cell-by-cell reference on random zones.
 */
#include "world/blockage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>
#include <memory>

#include "rules/zones.h"
#include "support/literal_procedures.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/definitions.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/zone.h"

namespace {

constexpr int16_t wall = 1;          // terrain: the whole tile blocks sight and movement
constexpr int16_t low_wall = 2;      // terrain: the whole tile blocks movement only
constexpr int16_t bridge = 3;        // terrain: trait 20
constexpr int16_t rubble_floor = 7;  // floor: a quarter of the tile blocks movement

class Blockage : public ::testing::Test {
 protected:
  // Defines the four types after reset_world and then empties the lists, so every test starts from
  // an empty zone with these types in place.
  void SetUp() override {
    test_support::reset_world();
    terrain_types[wall].block_rect1 = int_rect{0, 0, 256, 256};
    terrain_types[wall].blockage_type1 = blockage_both;
    terrain_types[low_wall].block_rect1 = int_rect{0, 0, 256, 256};
    terrain_types[low_wall].blockage_type1 = blockage_movement;
    terrain_types[bridge].terrain_trait = terrain_trait_bridge;
    floor_types[rubble_floor].block_rect1 = int_rect{0, 0, 128, 128};
    floor_types[rubble_floor].blockage_type1 = blockage_movement;
    clear_blockage();
  }

  static zone_map& map() { return current_zone_map(); }
  static void rebuild_all() { rebuild_blockage(zone_world_area); }
  // Lists are indexed by block; each block spans 8 tiles (2048 units), so tile 10 falls in block 1
  // and tile 20 in block 2.
  static const blockage_list& moves(int bx, int by) { return movement_blockage[bx][by]; }
  static const blockage_list& sights(int bx, int by) { return sight_blockage[bx][by]; }
};

bool same(const int_rect& a, const int_rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(Blockage, WallsInARowMergeIntoOneRectangle) {
  map().terrain[2][3] = wall;
  map().terrain[3][3] = wall;
  rebuild_all();
  ASSERT_EQ(moves(0, 0).count, 1);
  // Tiles (2,3) and (3,3) together cover x 512-1024, y 768-1024, written top, left, bottom, right.
  EXPECT_TRUE(same(moves(0, 0).rects[0], int_rect{768, 512, 1024, 1024}));
  EXPECT_EQ(sights(0, 0).count, 1);
  EXPECT_EQ(moves(0, 0).rects[1].right, -1);  // the list ends with unused entries

  // A third wall joins in a later pass.
  map().terrain[4][3] = wall;
  rebuild_all();
  ASSERT_EQ(moves(0, 0).count, 1);
  // Tile (4,3) widens the same rectangle to x 1280 instead of adding a second one.
  EXPECT_TRUE(same(moves(0, 0).rects[0], int_rect{768, 512, 1024, 1280}));

  // Walls stacked down a column merge on their shared edge; a lone one stays apart.
  clear_blockage();
  // The terrain is cleared so that only the three new walls count.
  std::memset(map().terrain, 0, sizeof map().terrain);
  map().terrain[5][1] = wall;
  map().terrain[5][2] = wall;
  map().terrain[7][7] = wall;
  rebuild_all();
  ASSERT_EQ(moves(0, 0).count, 2);
  // (5,1) and (5,2) form x 1280-1536, y 256-768; the wall at (7,7) is the second rectangle.
  EXPECT_TRUE(same(moves(0, 0).rects[0], int_rect{256, 1280, 768, 1536}));
}

TEST_F(Blockage, WaterBlocksMovementUnlessBridged) {
  map().floor_layer[10][10] = 1 << 3;  // water
  map().floor_layer[12][10] = 1 << 4;  // lava
  map().floor_layer[14][10] = 1 << 3;
  map().terrain[14][10] = bridge;
  map().floor[14][10] = rubble_floor;  // beneath the bridge: ignored too
  rebuild_all();
  const blockage_list& l = moves(1, 1);
  ASSERT_EQ(l.count, 2);
  // Water at (10,10) and lava at (12,10) have open tile 11 between them, so they stay as two
  // rectangles.
  EXPECT_TRUE(same(l.rects[0], get_tile_rect(10, 10)));
  EXPECT_TRUE(same(l.rects[1], get_tile_rect(12, 10)));
  EXPECT_EQ(sights(1, 1).count, 0);

  // Sight crosses water and lava; walking does not.
  const point a = get_tile_center(9, 10), b = get_tile_center(13, 10);
  // The fifth argument picks the check: 0 passes over water and lava, while 1 and 2 are stopped by
  // them.
  EXPECT_FALSE(line_is_blocked(a.x, a.y, b.x, b.y, 0, false, 0, 0));
  EXPECT_TRUE(line_is_blocked(a.x, a.y, b.x, b.y, 1, false, 0, 0));
  EXPECT_TRUE(line_is_blocked(a.x, a.y, b.x, b.y, 2, false, 0, 0));
  // Over the bridge.
  const point c = get_tile_center(14, 9), d = get_tile_center(14, 11);
  EXPECT_FALSE(line_is_blocked(c.x, c.y, d.x, d.y, 1, false, 0, 0));
}

TEST_F(Blockage, FloorRectanglesSitInTheirTile) {
  map().floor[20][21] = rubble_floor;
  map().terrain[20][22] = low_wall;
  rebuild_all();
  const blockage_list& l = moves(2, 2);
  ASSERT_EQ(l.count, 2);
  EXPECT_TRUE(same(l.rects[0], int_rect{21 * 256, 20 * 256, 21 * 256 + 128, 20 * 256 + 128}));
  EXPECT_EQ(sights(2, 2).count, 0);
  // A terrain that hides its floor takes the floor's blockage away.
  terrain_types[5].suppress_floor = 1;
  map().terrain[20][21] = 5;
  rebuild_all();
  // Only the low wall at (20,22) is left of the two rectangles.
  EXPECT_EQ(moves(2, 2).count, 1);
}

TEST_F(Blockage, TerrainNumbersNoTableHoldsAreReportedAndAddNothing) {
  for (int16_t bad : {int16_t{-1}, int16_t{370}, int16_t{32767}}) {
    clear_blockage();
    map().terrain[20][20] = bad;
    // The bad number must add nothing of its own, yet must not hide the water beneath it.
    map().floor_layer[20][20] = 1 << 3;  // water under it: no bridge, so it still blocks
    map().terrain[21][20] = wall;
    clear_message_log();
    rebuild_all();
    // Each bad number gives one red line, and the line before it stays empty, so the error is
    // logged once per rebuild.
    EXPECT_EQ(test_support::newest_log_line(), "Error: Terrain type out of range.") << bad;
    EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
    EXPECT_EQ(test_support::newest_log_line(1), "") << "once per rebuild";
    const blockage_list& l = moves(2, 2);
    ASSERT_EQ(l.count, 1) << bad;  // the water and the wall beside it, merged
    // The water at (20,20) and the wall at (21,20) merge into x 5120-5632, y 5120-5376.
    EXPECT_TRUE(same(l.rects[0], int_rect{20 * 256, 20 * 256, 21 * 256, 22 * 256}));
  }
  // A rebuild that meets none says nothing.
  map().terrain[20][20] = 0;
  clear_message_log();
  rebuild_all();
  EXPECT_EQ(test_support::newest_log_line(), "");
}

TEST_F(Blockage, BoxesThatOnlyTouchAWallPass) {
  map().terrain[2][3] = wall;
  rebuild_all();
  int16_t who = 99;
  // The wall covers x 512-1024, y 768-1024, so this box ends on x 512 and the next starts on y
  // 1024; touching edges do not overlap.
  EXPECT_TRUE(rect_is_passable(int_rect{768, 448, 832, 512}, &who, true));    // touches its left
  EXPECT_TRUE(rect_is_passable(int_rect{1024, 512, 1088, 576}, &who, true));  // touches its bottom
  // Moved one unit right and down, the box overlaps the wall by one unit and is blocked.
  EXPECT_FALSE(rect_is_passable(int_rect{768, 449, 832, 513}, &who, true));
  EXPECT_EQ(who, -1);                                                            // terrain: no object to name
  EXPECT_TRUE(rect_is_passable(int_rect{-500, -500, -10, -10}, nullptr, true));  // off the zone
  // An empty box at the origin passes; tile (0,0) is open here.
  EXPECT_TRUE(rect_is_passable(int_rect{0, 0, 0, 0}, nullptr, true));
}

TEST_F(Blockage, ObjectsAddTheirBoxesUnmerged) {
  object_types[4].blockage_type = blockage_movement;
  object_types[4].width = 256;
  object_types[4].height = 256;
  map_object_record& door = map_objects[6];
  ASSERT_TRUE(init_object_of_type(door, 4, 768, 512, 0, "", 0));
  // The door covers x 768-1024, y 512-768 and the wall x 512-768, y 512-768.
  map().terrain[2][2] = wall;  // shares the door's left edge: merged it would be one rectangle
  rebuild_all();
  EXPECT_EQ(moves(0, 0).count, 2);
  int16_t who = -5;
  EXPECT_FALSE(rect_is_passable(int_rect{520, 800, 560, 840}, &who, false));
  // The object in slot 6 comes back as 1006, while creature slots come back as plain numbers, like
  // 20 below.
  EXPECT_EQ(who, 1006);
  // A door that no longer blocks opens the way after the rebuild.
  door.blocks = 0;
  // Clearing blocks alone changes nothing until the door's box is marked dirty and the pending
  // area is rebuilt.
  mark_blockage_dirty(door.body.box);
  refresh_dirty_blockage();
  EXPECT_TRUE(rect_is_passable(int_rect{520, 800, 560, 840}, nullptr, false));
}

TEST_F(Blockage, CreaturesBlockWhenAsked) {
  creature_record& c = test_support::make_creature(20, 0);
  place_map_body(c.body, 4000, 4000, 100, 100, 0, 0);
  int16_t who = -1;
  const int_rect box{4050, 4050, 4060, 4060};
  EXPECT_TRUE(rect_is_passable(box, &who, false));
  // The last argument makes creatures count; without it the box inside creature 20 passes.
  EXPECT_FALSE(rect_is_passable(box, &who, true));
  EXPECT_EQ(who, 20);
  EXPECT_TRUE(line_is_blocked(3900, 4050, 4200, 4050, 1, true, 0, 0));
  EXPECT_FALSE(line_is_blocked(3900, 4050, 4200, 4050, 1, false, 0, 0));
  int16_t slot = -9;
  EXPECT_TRUE(get_char_at_point(4099, 4099, &slot));
  EXPECT_EQ(slot, 20);
  // The body covers 4000 to 4099; 4100 lies outside it and the slot is set to -1.
  EXPECT_FALSE(get_char_at_point(4100, 4099, &slot));
  EXPECT_EQ(slot, -1);
  // Ignoring blockage: walked through, but still found by a point.
  c.ignore_in_blockage = 1;
  EXPECT_TRUE(rect_is_passable(box, nullptr, true));
  EXPECT_TRUE(get_char_at_point(4050, 4050, &slot));
  // On the other layer it is not there at all.
  c.ignore_in_blockage = 0;
  // On layer 1 the creature is left out of the check altogether.
  party.current_layer = 1;
  EXPECT_TRUE(rect_is_passable(box, nullptr, true));
}

TEST_F(Blockage, LongLinesAreBlockedWhateverLiesBetween) {
  rebuild_all();
  EXPECT_FALSE(line_is_blocked(1000, 1000, 1000 + 4095, 1000, 2, false, 0, 0));
  // 4095 units is the longest line allowed; at 4096 it is blocked with nothing in the way.
  EXPECT_TRUE(line_is_blocked(1000, 1000, 1000 + 4096, 1000, 2, false, 0, 0));
  EXPECT_TRUE(line_is_blocked(1000, 1000, 1000 + 2897, 1000 + 2897, 0, false, 0, 0));  // 4096.9
  // Lengths that would wrap to a small number in 16 bits are blocked as well.
  EXPECT_TRUE(line_is_blocked(0, 0, 65536 + 100, 0, 0, false, 0, 0));
  EXPECT_TRUE(line_is_blocked(-2000000000, 0, 2000000000, 0, 0, false, 0, 0));
  // Equal ends are never blocked, even with creatures counted.
  EXPECT_FALSE(line_is_blocked(5, 5, 5, 5, 2, true, 0, 0));  // equal ends
}

TEST_F(Blockage, LinesFromOffTheMapDoNotReachPastTheGrid) {
  map().terrain[1][1] = wall;
  rebuild_all();
  // The wall at (1,1) covers x 256-512, y 256-512; the diagonal to (500,500) crosses it while the
  // line to (200,30) stays inside tile (0,0).
  EXPECT_TRUE(line_is_blocked(-1, -1, 500, 500, 0, false, 0, 0));
  EXPECT_FALSE(line_is_blocked(-1, -1, 200, 30, 0, false, 0, 0));
  EXPECT_FALSE(line_is_blocked(-3000, -3000, -100, -200, 2, true, 0, 0));
  EXPECT_FALSE(line_is_blocked(32767, 32767, 34000, 33000, 2, true, 0, 0));
  // The offset moves both ends.
  EXPECT_TRUE(line_is_blocked(-1, -1, 200, 30, 0, false, 300, 300));
}

TEST_F(Blockage, MovingStraight) {
  map().terrain[4][2] = wall;  // x 1024-1280, y 512-768
  rebuild_all();
  // Between equal points: true even inside a wall.
  EXPECT_TRUE(can_move_straight(1100, 600, 1100, 600, 64, 64, true));
  // A box sliding along y = 400 clears the wall while its bottom row stays above y = 512.
  EXPECT_TRUE(can_move_straight(600, 400, 1600, 400, 64, 112, false));
  // Height 113 puts the bottom row at 400 + 113 - 1 = 512, the wall's top row, whereas 112 stops
  // at 511.
  EXPECT_FALSE(can_move_straight(600, 400, 1600, 400, 64, 113, false));
  EXPECT_FALSE(can_move_straight(600, 600, 1600, 600, 64, 64, false));
  // Its right column counts too: sliding down beside the wall.
  EXPECT_TRUE(can_move_straight(900, 300, 900, 900, 124, 64, false));
  // Width 124 ends at x 900 + 124 - 1 = 1023, beside the wall; 125 reaches 1024, its left edge.
  EXPECT_FALSE(can_move_straight(900, 300, 900, 900, 125, 64, false));
}

TEST_F(Blockage, RebuildOutsideTheZoneChangesNothing) {
  map().terrain[2][3] = wall;
  rebuild_all();
  map().terrain[2][4] = wall;  // changed, but not rebuilt below
  // Snapshots of the movement lists and cell flags, compared byte for byte after the two rebuilds.
  auto moves_before = std::make_unique<blockage_list[]>(blockage_blocks * blockage_blocks);
  std::memcpy(static_cast<void*>(moves_before.get()), movement_blockage, sizeof movement_blockage);
  auto cells_before = std::make_unique<uint8_t[]>(sizeof cell_flags);
  std::memcpy(cells_before.get(), cell_flags, sizeof cell_flags);
  // Both areas lie wholly outside the zone, one past its far side and one at negative coordinates.
  rebuild_blockage(int_rect{40000, 40000, 50000, 50000});
  rebuild_blockage(int_rect{-900, -900, -1, -1});
  EXPECT_EQ(std::memcmp(moves_before.get(), movement_blockage, sizeof movement_blockage), 0);
  EXPECT_EQ(std::memcmp(cells_before.get(), cell_flags, sizeof cell_flags), 0);
  // A pending change is rebuilt once and then forgotten.
  mark_blockage_dirty(get_tile_rect(2, 4));
  EXPECT_TRUE(pending_blockage_set);
  refresh_dirty_blockage();
  EXPECT_FALSE(pending_blockage_set);
  // The wall at (2,4) now merges with (2,3) into x 512-768, y 768-1280.
  EXPECT_TRUE(same(moves(0, 0).rects[0], int_rect{768, 512, 1280, 768}));
}

TEST_F(Blockage, PendingChangesGrowToHoldEachOther) {
  mark_blockage_dirty(int_rect{10, 20, 30, 40});
  mark_blockage_dirty(int_rect{100, 0, 110, 5});
  // The union takes the smallest top and left and the largest bottom and right: top
  // min(10,100)=10, left min(20,0)=0, bottom 110, right 40.
  EXPECT_TRUE(same(pending_blockage_rect, int_rect{10, 0, 110, 40}));
}

TEST_F(Blockage, CellMapsFollowTheRectangles) {
  // The wall covers x 512-1024, y 768-1024: 512/128 = 4 and 768/128 = 6 give the cells, and 512/64
  // = 8 and 768/64 = 12 the path cells.
  map().terrain[2][3] = wall;  // cells (4-5, 6-7), path cells (8-11, 12-15)
  rebuild_all();
  EXPECT_EQ(get_cell_flags(4, 6), cell_flag_wall);
  EXPECT_EQ(get_cell_flags(5, 7), cell_flag_wall);
  EXPECT_EQ(get_cell_flags(6, 7), 0);
  EXPECT_TRUE(cell_is_blocked(4, 7));
  EXPECT_FALSE(cell_is_blocked(3, 7));
  for (int x = 8; x <= 11; ++x)
    for (int y = 12; y <= 15; ++y) {
      EXPECT_TRUE(path_cell_is_blocked(x, y, true));
      EXPECT_TRUE(path_cell_is_blocked(x, y, false));
    }
  EXPECT_FALSE(path_cell_is_blocked(12, 12, false));
  // A 3-by-3 area from (6,10) reaches path cell (8,12) of the wall; from (4,10) it stops at x 6.
  EXPECT_TRUE(any_path_cell_blocked(6, 10, 3, 3, true));
  EXPECT_FALSE(any_path_cell_blocked(4, 10, 3, 3, true));

  // Off the grids: blocked, and edits there change nothing.
  EXPECT_TRUE(path_cell_is_blocked(-1, 0, false));
  EXPECT_TRUE(path_cell_is_blocked(0, 512, true));
  EXPECT_TRUE(cell_is_blocked(256, 0));
  set_path_cell_blocked(600, 3, false);
  clear_path_cell(-4, 3);

  set_path_cell_blocked(100, 101, true);
  EXPECT_TRUE(path_cell_is_blocked(100, 101, false));
  // The third argument true leaves out the occupied map, so a mark set there shows only when it is
  // false.
  EXPECT_FALSE(path_cell_is_blocked(100, 101, true));
  // The occupied map packs 8 path cells per byte along x: (100,101) is bit 100 % 8 = 4 of byte 12
  // × 512 + 101.
  EXPECT_EQ(occupied_path_cells[(100 / 8) * 512 + 101], 1 << (100 % 8));
  clear_path_cell(100, 101);
  EXPECT_FALSE(path_cell_is_blocked(100, 101, false));
}

TEST_F(Blockage, CreaturesMarkTheirCellsAndTheCellsAround) {
  creature_record& foe = test_support::make_creature(30, 0);
  foe.attitude = 10;
  place_map_body(foe.body, 10 * 128, 20 * 128, 100, 100, 0, 0);  // centre in cell (10, 20)
  creature_record& friend_ = test_support::make_creature(31, 0);
  friend_.attitude = 2;
  place_map_body(friend_.body, 40 * 128, 40 * 128, 64, 64, 0, 0);
  creature_record& neutral = test_support::make_creature(32, 0);
  neutral.attitude = 4;
  place_map_body(neutral.body, 60 * 128, 60 * 128, 64, 64, 0, 0);
  creature_record& charmed_foe = test_support::make_creature(33, 0);
  charmed_foe.attitude = 12;
  charmed_foe.statuses[13] = 3;
  place_map_body(charmed_foe.body, 80 * 128, 80 * 128, 64, 64, 0, 0);
  rebuild_all();

  EXPECT_EQ(get_cell_flags(10, 20), cell_flag_hostile);
  EXPECT_EQ(get_cell_flags(11, 21), cell_flag_near_hostile);
  EXPECT_EQ(get_cell_flags(9, 19), cell_flag_near_hostile);
  EXPECT_EQ(get_cell_flags(12, 20), 0);
  // The third argument of cell_next_to_foe changes whose foes count: beside the hostile creature 0
  // says yes and 1 and 2 say no, while beside the friend 2 says yes.
  EXPECT_TRUE(cell_next_to_foe(11, 20, 0));
  EXPECT_FALSE(cell_next_to_foe(11, 20, 2));
  EXPECT_FALSE(cell_next_to_foe(11, 20, 1));
  EXPECT_EQ(get_cell_flags(40, 40), cell_flag_friend);
  EXPECT_TRUE(cell_next_to_foe(41, 41, 2));
  // A neutral creature marks only its own cell, with no ring around it.
  EXPECT_EQ(get_cell_flags(60, 60), cell_flag_neutral);
  EXPECT_EQ(get_cell_flags(61, 60), 0);
  // With statuses[13] set, attitude 12 is marked as a friend rather than as hostile.
  EXPECT_EQ(get_cell_flags(80, 80), cell_flag_friend);
  EXPECT_TRUE(cell_is_blocked(10, 20));

  // The creature's own path cells block only the map with creatures.
  EXPECT_TRUE(path_cell_is_blocked(20, 40, false));
  EXPECT_FALSE(path_cell_is_blocked(20, 40, true));
}

// The path-cell maps and the wall bits of the cell flags (the creature marks are the same
// code in both rebuilds, and only added).
struct cell_maps {
  std::vector<uint8_t> terrain, occupied, walls;
  bool operator==(const cell_maps&) const = default;
};

cell_maps current_cell_maps() {
  cell_maps m{std::vector<uint8_t>(std::begin(terrain_path_cells), std::end(terrain_path_cells)),
              std::vector<uint8_t>(std::begin(occupied_path_cells), std::end(occupied_path_cells)),
              std::vector<uint8_t>(std::begin(cell_flags), std::end(cell_flags))};
  for (uint8_t& f : m.walls) f &= cell_flag_wall;
  return m;
}

// cell_flags gets the masked copy, holding only wall bits, before the reference rebuild runs over
// it.
void restore_cell_maps(const cell_maps& m) {
  std::copy(m.terrain.begin(), m.terrain.end(), terrain_path_cells);
  std::copy(m.occupied.begin(), m.occupied.end(), occupied_path_cells);
  std::copy(m.walls.begin(), m.walls.end(), cell_flags);
}

TEST_F(Blockage, StampedCellMapsMatchTheCellByCellRebuildOnGeneratedZones) {
  std::mt19937 random(77);
  for (int zone = 0; zone < 4; ++zone) {
    // SetUp is called again so that each generated zone starts from a reset world.
    SetUp();
    terrain_types[4].block_rect1 = int_rect{30, 70, 31, 200};  // thin, off the cell lines
    terrain_types[4].blockage_type1 = blockage_movement;
    terrain_types[4].block_rect2 = int_rect{100, 100, 100, 180};  // no height: still meets cells
    terrain_types[4].blockage_type2 = blockage_both;
    object_types[5].blockage_type = blockage_movement;
    object_types[5].width = 128;
    object_types[5].height = 40;
    zone_map& m = map();
    // Densities of 3, 7, 11 and 15 percent per kind give 9 to 45 percent of tiles some terrain.
    const int density = 3 + zone * 4;
    for (int x = 0; x < zone_tiles; ++x)
      for (int y = 0; y < zone_tiles; ++y) {
        const int roll = static_cast<int>(random() % 100);
        if (roll < density)
          m.terrain[x][y] = wall;
        else if (roll < 2 * density)
          m.terrain[x][y] = low_wall;
        else if (roll < 3 * density)
          m.terrain[x][y] = 4;
        if (random() % 20 == 0) m.floor[x][y] = rubble_floor;
        if (random() % 40 == 0) m.floor_layer[x][y] = 1 << 3;
      }
    for (int o = 0; o < 60; ++o) {
      init_object_of_type(map_objects[o], 5, static_cast<int32_t>(random() % 33000),
                          static_cast<int32_t>(random() % 33000), 0, "", 0);
      map_objects[o].blocks = 1;
    }
    // 222 creatures of every size, some ignoring blockage.
    for (int16_t c = 0; c < 222; ++c) {
      creature_record& k = test_support::make_creature(c, 0);
      place_map_body(k.body, static_cast<int16_t>(random() % 32768), static_cast<int16_t>(random() % 32768),
                     static_cast<int16_t>(1 + random() % 300), static_cast<int16_t>(1 + random() % 300), 0, 0);
      k.ignore_in_blockage = random() % 10 == 0 ? 1 : 0;
    }
    rebuild_all();
    // The stamped result is kept before the reference rebuild overwrites the same maps.
    const cell_maps stamped = current_cell_maps();
    test_support::literal_cell_map_rebuild(zone_world_area);
    ASSERT_EQ(current_cell_maps(), stamped) << "zone " << zone << ", the whole zone";
    // Partial rebuilds, some reaching past the zone, each after a creature moved.
    for (int round = 0; round < 40; ++round) {
      const int16_t c = static_cast<int16_t>(random() % 222);
      place_map_body(creatures[c].body, static_cast<int16_t>(random() % 32768), static_cast<int16_t>(random() % 32768),
                     static_cast<int16_t>(1 + random() % 200), static_cast<int16_t>(1 + random() % 200), 0, 0);
      // Areas start up to 600 units before the zone's origin and reach up to 5000 units across.
      const int32_t left = static_cast<int32_t>(random() % 34000) - 600;
      const int32_t top = static_cast<int32_t>(random() % 34000) - 600;
      const int_rect area{top, left, top + static_cast<int32_t>(random() % 5000),
                          left + static_cast<int32_t>(random() % 5000)};
      const cell_maps before = current_cell_maps();
      rebuild_cell_maps(area);
      const cell_maps after = current_cell_maps();
      // Rolling back to the state before the stamped rebuild lets the reference start from the
      // same maps.
      restore_cell_maps(before);
      test_support::literal_cell_map_rebuild(area);
      ASSERT_EQ(current_cell_maps(), after) << "zone " << zone << ", round " << round;
    }
  }
}

TEST_F(Blockage, TileEditsRebuildAtOnce) {
  rebuild_all();
  const point a = get_tile_center(30, 30), b = get_tile_center(34, 30);
  EXPECT_FALSE(line_is_blocked(a.x, a.y, b.x, b.y, 0, false, 0, 0));
  // set_terrain rebuilds at once, so the next query already sees the wall at (32,30) with no
  // explicit rebuild.
  set_terrain(0, 32, 30, wall);
  EXPECT_TRUE(line_is_blocked(a.x, a.y, b.x, b.y, 0, false, 0, 0));
  set_terrain(1, 33, 30, wall);  // the other layer: nothing changes here
  set_terrain(0, 32, 30, 0);
  EXPECT_FALSE(line_is_blocked(a.x, a.y, b.x, b.y, 0, false, 0, 0));
  // A floor layer on (31,30) blocks check 1 but not check 0, as water and lava did above.
  set_floor_layer(0, 31, 30, 4, 1);
  EXPECT_TRUE(line_is_blocked(a.x, a.y, b.x, b.y, 1, false, 0, 0));
  EXPECT_FALSE(line_is_blocked(a.x, a.y, b.x, b.y, 0, false, 0, 0));
}

}  // namespace
