// The depth-sorted draw list: the order of overlapping boxes, the exchange sort's cap, the
// autotile rules and wall sprites, the list's limits and the light pools, on small fixtures.
#include "render/draw_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <utility>
#include <vector>
#include <memory>
#include <string>

#include "render/draw.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
#include "support/demo_world.h"
#include "support/literal_procedures.h"
#include "support/map_canvas.h"
#include "world/game_window.h"
#include "world/settings.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "script/global_tables.h"
#include "world/map_objects.h"
#include "world/tile_maps.h"
#include "world/zone.h"

namespace {

using test_support::expect_pixel;
using test_support::map_canvas;
using test_support::pixel;

// ---- order ------------------------------------------------------------------------------------

class DrawOrder : public ::testing::Test {
 protected:
  void SetUp() override { construct_global_tables(); }
  void TearDown() override { construct_global_tables(); }
  // Appends an entry as the build would.
  int add(int32_t id, int32_t depth_class, const int_rect& box, bool fits = true) {
    const int i = draw_list_count++;
    draw_list_id[i] = id;
    draw_list_kind[i] = id / 1000;
    const point tile = world_to_tile(box.left, box.top);
    draw_list_depth[i] = depth_class * 1000000 + tile.x * 1000 + tile.y;
    draw_list_box[i] = box;
    draw_list_fits_tile[i] = fits ? 1 : 0;
    return i;
  }
  int position_of(int32_t id) const {
    for (int i = 0; i < draw_list_count; ++i)
      if (draw_list_id[i] == id) return i;
    return -1;
  }
};

// Boxes (top, left, bottom, right) in world units.
const int_rect creature_box = make_int_rect(1100, 1100, 1164, 1164);
const int_rect behind_creature = make_int_rect(1000, 1100, 1060, 1160);
const int_rect before_creature = make_int_rect(1200, 1100, 1260, 1160);

TEST_F(DrawOrder, ARugLiesUnderEverythingAndATableSortsByBoxes) {
  struct order_case {
    const char* what;
    int_rect table, rug;
  };
  const order_case cases[] = {
      {"table behind the creature, rug in front", behind_creature, before_creature},
      {"table in front of the creature, rug behind", before_creature, behind_creature},
  };
  for (const order_case& c : cases) {
    construct_draw_list_tables();
    // Added in the worst order: the creature first, the rug last.
    add(draw_id_creature + 9, depth_class_standing, creature_box, true);
    add(draw_id_item + 1, depth_class_standing, c.table);
    add(draw_id_item + 2, depth_class_floor_item, c.rug);
    sort_draw_list();
    // The rug precedes everything whose screen column it shares (things it cannot overlap on
    // the screen are left where they are).
    EXPECT_LT(position_of(draw_id_item + 2), position_of(draw_id_creature + 9)) << c.what;
    const bool table_behind = c.table.top < creature_box.top;
    EXPECT_EQ(position_of(draw_id_item + 1) < position_of(draw_id_creature + 9), table_behind) << c.what;
  }
}

TEST_F(DrawOrder, AnOpenDoorCoversACreatureThatFitsItsTile) {
  map_objects[3].type = 84;
  map_objects[3].blocks = 0;
  const int_rect door = make_int_rect(1090, 1090, 1180, 1120);
  add(draw_id_object + 3, depth_class_standing, door);
  add(draw_id_creature + 9, depth_class_standing, make_int_rect(1100, 1100, 1150, 1150), true);
  EXPECT_TRUE(must_draw_before(0, 1)) << "the creature goes before the open door";
  map_objects[3].blocks = 1;  // closed
  EXPECT_FALSE(must_draw_before(0, 1));
}

TEST_F(DrawOrder, AnItemInsideAWallsBoxIsDrawnAfterTheWall) {
  add(draw_id_item + 4, depth_class_standing, make_int_rect(1300, 1300, 1340, 1340));
  add(draw_id_wall + 5 * 1000 + 5, depth_class_standing, make_int_rect(1280, 1280, 1536, 1536));
  EXPECT_TRUE(must_draw_before(0, 1));
  draw_list_box[0] = make_int_rect(1200, 1300, 1340, 1340);  // sticks out of the wall's box
  EXPECT_FALSE(must_draw_before(0, 1));
}

TEST_F(DrawOrder, WallPiecesGoBehindOrInFrontOfACreatureTheirBoxesDoNotOrder) {
  // The small box lies in the next tile row and column, so the box rule does not put the
  // small one behind the big one; its bottom is above the big box's.
  const int_rect big = make_int_rect(1000, 1000, 1100, 1100);
  const int_rect small = make_int_rect(1030, 1030, 1090, 1090);
  struct piece_case {
    const char* what;
    int16_t type;
    bool piece_small;  // the piece behind the creature, else the creature behind the piece
    bool expected;     // must_draw_before(the one in front, the one behind)
  };
  const piece_case cases[] = {
      {"a back wall piece behind a creature is drawn first", 180, true, true},
      {"a plain object behind a creature is left to the boxes", 12, true, false},
      {"a creature behind a front wall piece is drawn first", 182, false, true},
      {"a creature behind a back wall piece is left to the boxes", 180, false, false},
  };
  for (const piece_case& c : cases) {
    construct_draw_list_tables();
    map_objects[3].type = c.type;
    const int who = add(draw_id_creature + 1, depth_class_standing, c.piece_small ? big : small);
    const int piece = add(draw_id_object + 3, depth_class_standing, c.piece_small ? small : big);
    const int front = c.piece_small ? who : piece, back = c.piece_small ? piece : who;
    ASSERT_FALSE(int_rect_in_front(big, small)) << c.what;
    EXPECT_EQ(must_draw_before(front, back), c.expected) << c.what;
  }
}

TEST_F(DrawOrder, ClassesDecideBeforeBoxes) {
  add(draw_id_wall + 1001, depth_class_open_wall, before_creature);
  add(draw_id_creature + 1, depth_class_standing, behind_creature);
  add(draw_id_sfx + 1, depth_class_floating_text, behind_creature);
  EXPECT_FALSE(must_draw_before(0, 1));
  EXPECT_TRUE(must_draw_before(1, 0));
  EXPECT_TRUE(must_draw_before(2, 1));
}

TEST_F(DrawOrder, TheSortGivesUpAfterItsExchangeCap) {
  // An open door whose box is behind the creature: the door rule puts the creature first, the
  // box rule puts the door first, so the two would trade places for ever.
  map_objects[3].type = 85;
  map_objects[3].blocks = 0;
  add(draw_id_creature + 9, depth_class_standing, make_int_rect(1100, 1100, 1150, 1150), true);
  add(draw_id_object + 3, depth_class_standing, make_int_rect(1000, 1090, 1120, 1130));
  ASSERT_TRUE(must_draw_before(0, 1));
  ASSERT_TRUE(must_draw_before(1, 0));
  sort_draw_list();
  EXPECT_EQ(draw_list_last_exchanges, draw_list_max_exchanges + 1);
}

TEST_F(DrawOrder, ThingsOnDifferentTilesWhoseSpansMissAreNotCompared) {
  // Far apart across the screen: the creature is "in front" by y but shares no screen column,
  // so the list keeps the order it was built in.
  add(draw_id_creature + 1, depth_class_standing, make_int_rect(5000, 0, 5050, 50));
  add(draw_id_creature + 2, depth_class_standing, make_int_rect(0, 5000, 50, 5050));
  sort_draw_list();
  EXPECT_EQ(position_of(draw_id_creature + 1), 0);
  EXPECT_EQ(draw_list_last_exchanges, 0);
}

// How a generated scene is made. The default is a mixed scene: every kind of entry, every
// class, boxes crowded into a few tiles so that most pairs are compared, doors and wall pieces
// among the objects so that the door and wall rules (which disagree with the box rule) come
// into play.
struct scene_profile {
  const char* what = "mixed";
  // One object in this many is an open door (which can trade places with a creature for ever).
  uint32_t door_odds = 60;
  // Box width and height below this (world units); one box in `whole_tile_odds` is a tile.
  uint32_t box_extent = 300;
  uint32_t whole_tile_odds = 4;
  // Every entry standing (class 9), so that the boxes and the door and wall rules decide.
  bool standing_only = false;
};

void generate_scene(std::mt19937& random, int count, int tiles, const scene_profile& profile = {}) {
  // Open doors are few by default: the door rule and the box rule can trade two entries for
  // ever, and a scene that runs into the exchange cap is slow to sort the literal way.
  const int16_t object_types[] = {180, 181, 182, 183, 186, 187, 12};
  for (int o = 0; o < 40; ++o) {
    map_objects[o].type = random() % profile.door_odds == 0 ? int16_t{85} : object_types[random() % 7];
    map_objects[o].blocks = static_cast<uint8_t>(random() % 2);
  }
  const int32_t classes[] = {depth_class_open_wall,  depth_class_marker,       depth_class_flat_object,
                             depth_class_floor_item, depth_class_standing,     depth_class_standing,
                             depth_class_standing,   depth_class_floating_text};
  for (int i = 0; i < count; ++i) {
    int32_t id;
    switch (random() % 6) {
      case 0: id = draw_id_creature + static_cast<int32_t>(random() % 100); break;
      case 1: id = draw_id_object + static_cast<int32_t>(random() % 40); break;
      case 2: id = draw_id_item + static_cast<int32_t>(random() % 100); break;
      case 3: id = draw_id_marker + static_cast<int32_t>(random() % 100); break;
      case 4: id = draw_id_sfx + static_cast<int32_t>(random() % 100); break;
      default: id = draw_id_wall + static_cast<int32_t>(random() % 50) * 1000 + static_cast<int32_t>(random() % 50);
    }
    const int32_t x = static_cast<int32_t>(random() % (tiles * 256)),
                  y = static_cast<int32_t>(random() % (tiles * 256));
    const int32_t w = static_cast<int32_t>(random() % profile.box_extent),
                  h = static_cast<int32_t>(random() % profile.box_extent);
    const int_rect box = random() % profile.whole_tile_odds == 0
                             ? make_int_rect(y & ~255, x & ~255, (y & ~255) + 256, (x & ~255) + 256)
                             : make_int_rect(y, x, y + h, x + w);
    draw_list_id[i] = id;
    draw_list_kind[i] = id / 1000;
    const point tile = world_to_tile(box.left, box.top);
    const int32_t depth_class = classes[random() % 8];
    draw_list_depth[i] =
        (profile.standing_only ? depth_class_standing : depth_class) * 1000000 + tile.x * 1000 + tile.y;
    draw_list_box[i] = box;
    draw_list_fits_tile[i] = static_cast<uint8_t>(random() % 2);
  }
  draw_list_count = static_cast<int16_t>(count);
}

struct list_snapshot {
  std::vector<int32_t> ids, depths;
  std::vector<std::array<int32_t, 4>> boxes;
  std::vector<int> fits;
  int32_t exchanges = 0;
  bool operator==(const list_snapshot&) const = default;
};

list_snapshot snapshot() {
  list_snapshot l;
  for (int i = 0; i < draw_list_count; ++i) {
    l.ids.push_back(draw_list_id[i]);
    l.depths.push_back(draw_list_depth[i]);
    const int_rect& b = draw_list_box[i];
    l.boxes.push_back({b.top, b.left, b.bottom, b.right});
    l.fits.push_back(draw_list_fits_tile[i]);
  }
  l.exchanges = draw_list_last_exchanges;
  return l;
}

TEST_F(DrawOrder, TheSortLeavesEveryGeneratedSceneAsTheLiteralExchangeSortDoes) {
  std::mt19937 random(1234);
  int capped = 0;
  // Objects 0-39 get a type and a blocking state per scene.
  for (int scene = 0; scene < 2000; ++scene) {
    const int count = scene % 50 == 0 ? 150 + static_cast<int>(random() % 100) : 1 + static_cast<int>(random() % 40);
    const int tiles = 1 + static_cast<int>(random() % 6);
    const uint32_t seed = random();
    std::mt19937 a(seed), b(seed);
    generate_scene(a, count, tiles);
    test_support::literal_draw_list_sort();
    const list_snapshot expected = snapshot();
    generate_scene(b, count, tiles);
    sort_draw_list();
    ASSERT_EQ(snapshot(), expected) << "scene " << scene << " (" << count << " entries)";
    if (expected.exchanges > draw_list_max_exchanges) ++capped;
  }
  EXPECT_GT(capped, 0) << "some scenes run into the exchange cap";
  EXPECT_LT(capped, 1000) << "and most sort to the end";
}

// Scenes made to go wrong: many open doors and wall pieces (entries that trade places for
// ever, in twos and in longer rounds), everything in one tile and one class with tiny boxes
// (equal keys whose screen spans mostly miss), wide sparse patches, and full crowded lists.
TEST_F(DrawOrder, TheSortMatchesTheLiteralExchangeSortOnHardScenes) {
  struct family {
    scene_profile profile;
    int scenes, min_count, max_count, min_tiles, max_tiles;
    // What the family must show: scenes that run into the cap through a repeating round
    // (longer than two exchanges too), and scenes that sort to the end with exchanges.
    bool rounds, long_rounds, ends;
  };
  const family families[] = {
      {{"doors and wall pieces", 2, 300, 4, true}, 60, 2, 60, 1, 2, true, true, true},
      {{"crossing boxes, one class", 1000, 400, 1000, true}, 60, 3, 40, 1, 1, true, true, true},
      {{"equal keys, tiny boxes", 5, 12, 1000, true}, 80, 2, 120, 1, 1, true, false, true},
      {{"equal keys, some doors", 4, 40, 1000, false}, 80, 2, 120, 1, 1, true, false, true},
      {{"sparse", 60, 300, 4, false}, 60, 20, 300, 10, 40, true, false, true},
      {{"crowded full list", 30, 300, 6, false}, 2, draw_list_size, draw_list_size, 12, 12, false, false, false},
  };
  std::mt19937 random(99);
  for (const family& f : families) {
    int rounds = 0, long_rounds = 0, ends = 0;
    for (int scene = 0; scene < f.scenes; ++scene) {
      const int count = f.min_count + static_cast<int>(random() % static_cast<uint32_t>(f.max_count - f.min_count + 1));
      const int tiles = f.min_tiles + static_cast<int>(random() % static_cast<uint32_t>(f.max_tiles - f.min_tiles + 1));
      const uint32_t seed = random();
      std::mt19937 a(seed), b(seed);
      generate_scene(a, count, tiles, f.profile);
      test_support::literal_draw_list_sort();
      const list_snapshot expected = snapshot();
      generate_scene(b, count, tiles, f.profile);
      sort_draw_list();
      ASSERT_EQ(snapshot(), expected) << f.profile.what << ", scene " << scene << " (" << count << " entries)";
      if (expected.exchanges > 0 && expected.exchanges <= draw_list_max_exchanges) ++ends;
      if (draw_list_last_repeat > 0) ++rounds;
      if (draw_list_last_repeat > 2) ++long_rounds;
    }
    if (f.rounds) {
      EXPECT_GT(rounds, 0) << f.profile.what << ": some scenes repeat a round to the cap";
    }
    if (f.long_rounds) {
      EXPECT_GT(long_rounds, 0) << f.profile.what << ": some rounds are longer than two";
    }
    if (f.ends) {
      EXPECT_GT(ends, 0) << f.profile.what << ": some scenes sort to the end with exchanges";
    }
  }
}

// ---- walls: autotile and sprites ------------------------------------------------------------

class Walls : public ::testing::Test {
 protected:
  void SetUp() override {
    construct_global_tables();
    current_zone_map().bounds = make_int_rect(0, 0, 127, 127);
    std::memset(explored_tiles, 1, sizeof explored_tiles);
  }
  void TearDown() override { construct_global_tables(); }
  void unexplore(int x, int y) { explored_tiles[x][y] = 0; }
};

TEST_F(Walls, AutotileRefinesTheGenericPieces) {
  struct autotile_case {
    const char* what;
    int16_t piece;
    std::initializer_list<point> unexplored;
    int16_t want;
  };
  const autotile_case cases[] = {
      {"all explored", 11, {}, 11},
      {"east unexplored", 11, {{11, 10}}, 7},
      {"east and north unexplored", 11, {{11, 10}, {10, 9}}, 4},
      {"west unexplored", 11, {{9, 10}}, 9},
      {"west and east", 11, {{9, 10}, {11, 10}}, 1},
      {"west, then north of 9", 11, {{10, 9}, {9, 10}}, 5},
      {"south only", 11, {{10, 11}}, 10},
      {"east, then south of 7", 11, {{10, 11}, {11, 10}}, 3},
      {"second style, east and north", 46, {{11, 10}, {10, 9}}, 39},
      {"second style 44, east", 44, {{11, 10}}, 36},
      {"a piece without rules", 22, {{11, 10}}, 22},
      {"second style's 42, nothing unexplored", 42, {}, 42},
  };
  for (const autotile_case& c : cases) {
    std::memset(explored_tiles, 1, sizeof explored_tiles);
    for (const point& p : c.unexplored) unexplore(p.x, p.y);
    EXPECT_EQ(autotile_wall_piece(10, 10, c.piece), c.want) << c.what;
  }
}

TEST_F(Walls, TilesOffTheMapCountAsExplored) {
  EXPECT_EQ(autotile_wall_piece(0, 0, 11), 11);
  EXPECT_EQ(autotile_wall_piece(127, 127, 11), 11);
}

TEST_F(Walls, StylesAndVariationChooseTheSprite) {
  for (int16_t piece : {1, 2, 16, 22, 23, 30, 36, 51, 57, 100}) {
    terrain_types[piece].first_icon = 2;
    terrain_types[piece].graphic.template_num = 20;
    terrain_types[piece].graphic.sheet = 1;
  }
  current_zone_map().wall_graphic[0] = 3;  // template 134
  current_zone_map().wall_graphic[1] = 1;  // template 136
  current_zone_map().wall_coloradj[0] = effect_darker;
  struct sprite_case {
    const char* what;
    int16_t piece;
    int x, y;
    int16_t template_num, sheet, column;
  };
  const sprite_case cases[] = {
      {"piece 22 at x + y = 9", 22, 4, 5, 134, 3, 1},
      {"piece 22 at x + y = 10", 22, 5, 5, 134, 3, 3},
      {"piece 22 at x + y = 11", 22, 5, 6, 134, 1, 2},
      {"piece 2 at x + y = 9", 2, 4, 5, 134, 3, 0},
      {"piece 23 at x + y = 10", 23, 5, 5, 134, 3, 2},
      {"pieces 16-21 use the next template", 16, 5, 6, 135, 1, 2},
      {"pieces 30-35 use the next template", 30, 5, 6, 135, 1, 2},
      {"second style", 36, 4, 5, 136, 3, 1},
      {"second style, next template", 51, 5, 6, 137, 1, 2},
      {"outside the styles", 100, 4, 5, 20, 1, 2},
  };
  for (const sprite_case& c : cases) {
    const wall_sprite ws = choose_wall_sprite(c.x, c.y, c.piece);
    EXPECT_EQ(ws.template_num, c.template_num) << c.what;
    EXPECT_EQ(ws.sheet, c.sheet) << c.what;
    EXPECT_EQ(ws.column, c.column) << c.what;
  }
  EXPECT_EQ(choose_wall_sprite(4, 5, 22).effects, effect_darker);
  current_zone_map().wall_graphic[0] = 14;  // past the table
  EXPECT_EQ(choose_wall_sprite(4, 5, 22).template_num, -1);
  EXPECT_EQ(choose_wall_sprite(4, 5, 0).template_num, -1);
  EXPECT_EQ(choose_wall_sprite(4, 5, 370).template_num, -1);
  EXPECT_EQ(choose_wall_sprite(4, 5, -3).template_num, -1);
}

// ---- building the list ----------------------------------------------------------------------

TEST_F(Walls, BuildListsExploredWallsOnScreenWithTheirClassAndBox) {
  set_rect(window_rect, 0, 0, 480, 320);
  screen_center = point{240, 160};
  set_view_center(5 * 256 + 128, 5 * 256 + 128);
  terrain_types[100].block_rect1 = make_int_rect(0, 0, 128, 256);
  terrain_types[100].blockage_type1 = 3;
  terrain_types[101].blockage_type1 = 0;
  current_zone_map().terrain[5][5] = 100;
  current_zone_map().terrain[6][5] = 101;
  current_zone_map().terrain[4][5] = 100;
  unexplore(4, 5);
  current_zone_map().terrain[60][60] = 100;  // far off screen
  build_draw_list();
  ASSERT_EQ(draw_list_count, 2);
  for (int i = 0; i < 2; ++i) {
    if (draw_list_id[i] == draw_id_wall + 5005) {
      EXPECT_EQ(draw_list_depth[i], 9 * 1000000 + 5005) << "a blocking terrain";
      EXPECT_EQ(draw_list_box[i].top, 5 * 256);
      EXPECT_EQ(draw_list_box[i].bottom, 5 * 256 + 128);
      EXPECT_EQ(draw_list_box[i].right, 6 * 256);
      EXPECT_EQ(draw_list_kind[i], 105);
    } else {
      EXPECT_EQ(draw_list_id[i], draw_id_wall + 6005);
      EXPECT_EQ(draw_list_depth[i], 2 * 1000000 + 6005) << "an open terrain";
    }
  }
  window_rect = short_rect{};
}

// An object stands (class 9) when it blocks and is intact or keeps blocking when destroyed, or
// when it belongs to the terrain; anything else lies flat (class 6) under creatures and items,
// as a wall sconce, a rug of an object or the rubble of a broken crate does.
TEST_F(Walls, MapObjectsStandOnlyWhenTheyBlockOrBelongToTheTerrain) {
  set_rect(window_rect, 0, 0, 480, 320);
  screen_center = point{240, 160};
  set_view_center(5 * 256 + 128, 5 * 256 + 128);
  graphic_templates[5].icon_width = 64;
  graphic_templates[5].icon_height = 64;
  const struct {
    const char* what;
    int16_t blockage_type;
    int16_t block_move_when_destroyed;
    uint8_t part_of_terrain;
    int16_t state;
    int32_t depth_class;
  } cases[] = {
      {"a blocking crate", 3, 1, 0, 0, depth_class_standing},
      {"a wall sconce", 0, 1, 0, 0, depth_class_flat_object},
      {"a sconce that belongs to the terrain", 0, 1, 1, 0, depth_class_standing},
      {"a broken crate that keeps blocking", 3, 1, 0, 1, depth_class_standing},
      {"a broken crate that stops blocking", 3, 0, 0, 1, depth_class_flat_object},
      {"a broken door that belongs to the terrain", 3, 0, 1, 1, depth_class_standing},
  };
  for (const auto& c : cases) {
    construct_map_object_tables();
    object_types[7] = object_type_record{};
    object_types[7].graphic.template_num = 5;
    object_types[7].blockage_type = c.blockage_type;
    object_types[7].block_move_when_destroyed = c.block_move_when_destroyed;
    object_types[7].part_of_terrain = c.part_of_terrain;
    map_object_record& o = map_objects[4];
    ASSERT_TRUE(init_object_of_type(o, 7, 5 * 256, 5 * 256, c.state, "", party.current_layer)) << c.what;
    o.seen = 1;
    build_draw_list();
    ASSERT_EQ(draw_list_count, 1) << c.what;
    EXPECT_EQ(draw_list_id[0], draw_id_object + 4) << c.what;
    EXPECT_EQ(draw_list_depth[0] / 1000000, c.depth_class) << c.what;
  }
  window_rect = short_rect{};
}

TEST_F(Walls, AFullListStopsAtItsSizeAndSetsTheOverflowFlag) {
  set_rect(window_rect, 0, 0, 30000, 30000);  // every tile of a 61 x 61 square on screen
  screen_center = point{15000, 15000};
  set_view_center(64 * 256, 64 * 256);
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y) current_zone_map().terrain[x][y] = 100;
  build_draw_list();
  EXPECT_EQ(draw_list_count, draw_list_size);
  EXPECT_EQ(draw_list_overflow, 1);
  // The flag outlives the next build, until the sprite cache's reset.
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y) current_zone_map().terrain[x][y] = 0;
  build_draw_list();
  EXPECT_EQ(draw_list_count, 0);
  EXPECT_EQ(draw_list_overflow, 1);
  reset_sprite_cache(false);
  EXPECT_EQ(draw_list_overflow, 0);
  window_rect = short_rect{};
}

// ---- drawing ------------------------------------------------------------------------------------

class ListDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_ = std::make_unique<map_canvas>(480, 320);
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
    canvas_->centre_on_tile(5, 5);
    canvas_->explore_all(true);
  }
  void TearDown() override { canvas_.reset(); }
  std::unique_ptr<map_canvas> canvas_;
};

TEST_F(ListDrawing, ATallWallDrawsItsVariantBelowAndItsUpperPartAbove) {
  // Wall style 3 is template 134: sheet 3 all blue, sheet 0 red in column 0, green in 1.
  graphic_templates[134].icon_width = 60;
  graphic_templates[134].icon_height = 100;
  canvas_->write_graphic(1000 + 134 * 10 + 3, 4 * 61 + 1, 101, [](int, int) { return pixel{0, 0, 200}; });
  canvas_->write_graphic(1000 + 134 * 10, 4 * 61 + 1, 101, [](int x, int) {
    return x < 62 ? pixel{200, 0, 0} : pixel{0, 200, 0};
  });
  ASSERT_TRUE(canvas_->load_interface());
  current_zone_map().wall_graphic[0] = 3;
  terrain_types[22].first_icon = 0;
  terrain_types[22].graphic.template_num = 20;
  terrain_types[22].block_rect1 = make_int_rect(0, 0, 64, 256);
  current_zone_map().terrain[4][5] = 22;  // x + y = 9
  build_draw_list();
  ASSERT_EQ(draw_list_count, 1);
  canvas_->clear();
  draw_sorted_list();
  const short_rect t = get_tile_screen_rect(4, 5);
  const int cx = (t.left + t.right) / 2;
  expect_pixel(canvas_->at(cx, t.bottom - 5), {0, 0, 200}, "the lower part: sheet 3, column 1");
  expect_pixel(canvas_->at(cx, t.bottom - 100 - 40), {0, 200, 0},
               "the upper part, 45 pixels higher: sheet 0, column 1");
  // Remembered, not visible now: 9 units darker.
  visible_tiles[4][5] = 0;
  canvas_->clear();
  draw_sorted_list();
  const int darker = 200 * (31 - 9) / 31;
  expect_pixel(canvas_->at(cx, t.bottom - 5), {0, 0, darker}, "a remembered wall");
}

TEST_F(ListDrawing, AWallTemplateWithoutACellSizeDrawsNothing) {
  ASSERT_TRUE(canvas_->load_interface());
  current_zone_map().wall_graphic[0] = 3;
  terrain_types[22].first_icon = 0;
  current_zone_map().terrain[4][5] = 22;
  build_draw_list();
  canvas_->clear();
  draw_sorted_list();
  const point c = canvas_->tile_centre(4, 5);
  expect_pixel(canvas_->at(c.x, c.y), {0, 0, 0}, "template 134 has no cells");
}

TEST_F(ListDrawing, LightPoolsOnADarkLayer) {
  // Picture 135 is keyed on black: pool 2 (1, 81)-(160, 240) yellow, pool 3 (161, 1)-(400, 240)
  // cyan, everything else transparent.
  canvas_->write_graphic(135, 410, 570, [](int x, int y) {
    if (x >= 1 && x < 160 && y >= 81 && y < 240) return pixel{200, 200, 0};
    if (x >= 161 && x < 400 && y >= 1 && y < 240) return pixel{0, 200, 200};
    return pixel{0, 0, 0};
  });
  ASSERT_TRUE(canvas_->load_interface());
  EXPECT_TRUE(rect_is_empty(light_pool_source(1)));
  EXPECT_EQ(rect_width(light_pool_source(2)), 159);
  EXPECT_TRUE(rect_is_empty(light_pool_source(10)));
  current_zone_map().dark = 1;
  map_object_record& o = map_objects[2];
  o.type = 1;
  o.state = 0;
  o.glow_type = -1;
  set_rect(o.body.screen_box, 200, 140, 280, 180);
  draw_list_id[0] = draw_id_object + 2;
  draw_list_kind[0] = 9;
  draw_list_count = 1;
  struct pool_case {
    int16_t radius;
    pixel centre;
  };
  // Radius 1 names the empty pool; radii past 3 use pool 3.
  for (const pool_case& c : {pool_case{1, {0, 0, 0}}, {2, {100, 100, 0}}, {9, {0, 100, 100}}}) {
    o.light_level = c.radius;
    canvas_->clear();
    draw_light_pools();
    expect_pixel(canvas_->at(240, 160), c.centre, "light radius " + std::to_string(c.radius));
  }
  settings.words[sw_graphics_detail] = 1;
  o.light_level = 2;
  canvas_->clear();
  draw_light_pools();
  EXPECT_LT(canvas_->at(240, 160).r, 10) << "no pools at Partial";
  settings.words[sw_graphics_detail] = 0;
}

}  // namespace

// ---- the demo's objects ----------------------------------------------------------------------

// Creatures and standing objects are ordered by their boxes, which says nothing when a creature
// stands inside an object's box: a chest the hero could walk into would be drawn under or over
// him by chance. Each object of the demo that is used by a click (types 10-19: chests, the
// mill's fittings) blocks walking.
TEST(DemoObjects, ObjectsUsedByAClickBlockWalking) {
  ASSERT_TRUE(test_support::load_demo_world(1));
  int checked = 0;
  for (int16_t t = 0; t < num_object_types; ++t) {
    const object_type_record& type = object_types[t];
    if (type.object_type < 10 || type.object_type > 19 || std::strcmp(type.name, "Unused") == 0) continue;
    ++checked;
    EXPECT_TRUE(type.blockage_type == 2 || type.blockage_type == 3) << type.name << " (object type " << t << ")";
  }
  EXPECT_GT(checked, 0);
  test_support::unload_demo_world();
}
