// The terrain pass and the view: small fixture zones drawn by the 2D back end into memory,
// checked pixel by pixel at chosen points, and the view arithmetic on its own.
#include "render/map_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cstring>
#include <memory>
#include <vector>
#include <string>

#include "render/draw.h"
#include "render/draw_list.h"
#include "kit/window.h"
#include "render/sprite_cache.h"
#include "rules/main_loop.h"
#include "script/definition_files.h"
#include "support/image_files.h"
#include "support/log_lines.h"
#include "support/map_canvas.h"
#include "support/screen_pictures.h"
#include "ui/program_entry.h"
#include "world/settings.h"
#include "world/game_window.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/map_body.h"
#include "world/definitions.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "ui/screen_drawing.h"

namespace {

using test_support::expect_pixel;
using test_support::map_canvas;
using test_support::pixel;

short_rect window_of_width(int width) {
  short_rect r;
  set_rect(r, 0, 0, static_cast<int16_t>(width), 600);
  return r;
}

// ---- the view ---------------------------------------------------------------------------------

TEST(ViewRadius, FollowsTheWindowWidthUpToTheListsReach) {
  construct_global_tables();
  const struct { int width, radius; } cases[] = {{1024, 9}, {1280, 11}, {800, 8}, {0, 2}, {20000, 30}};
  for (const auto& c : cases) {
    window_rect = window_of_width(c.width);
    EXPECT_EQ(get_view_radius(), c.radius) << c.width << " pixels";
  }
  window_rect = short_rect{};
}

TEST(ScrollView, MovesTheViewPointAndDerivesTheCentre) {
  construct_global_tables();
  set_view_center(16000, 16000);
  const point before = view_iso_point;
  scroll_view(36, 0);
  EXPECT_EQ(view_iso_point.x, before.x + 36);
  EXPECT_EQ(view_iso_point.y, before.y);
  const int32_t sx = view_iso_point.x, sy = view_iso_point.y;
  EXPECT_EQ(view_center.x, sx * 32 / 15 + sy * 16 / 5);
  EXPECT_EQ(view_center.y, -sx * 32 / 15 + sy * 16 / 5);
}

TEST(ScrollView, RefusesToLeaveTheWorldAndChangesNothing) {
  construct_global_tables();
  // Iso point (15, 0) is world (32, -32) and (0, 10) is (32, 32): find a point at x 33280.
  view_iso_point = point{15600, 0};  // world (33280, -33280): y far outside
  view_center = point{1, 2};
  scroll_view(0, 0);
  EXPECT_EQ(view_center.x, 1) << "a point outside the world is refused";
  // From x 33280 exactly one step further out along x.
  set_view_center(33280, 0);
  view_iso_point = point{0, 0};
  for (int32_t sx = -20000; sx <= 20000; ++sx) {
    // sx * 32/15 + sy * 16/5 = 33281 with y in range: pick sy so that both are near.
    const int32_t sy = (33281 - sx * 32 / 15) * 5 / 16;
    const int32_t wx = sx * 32 / 15 + sy * 16 / 5, wy = -sx * 32 / 15 + sy * 16 / 5;
    if (wx != 33281 || wy < -512 || wy > 33280) continue;
    view_iso_point = point{sx, sy - 1};
    const int32_t wx0 = sx * 32 / 15 + (sy - 1) * 16 / 5;
    view_center = point{wx0, -sx * 32 / 15 + (sy - 1) * 16 / 5};
    const point iso = view_iso_point, centre = view_center;
    scroll_view(0, 1);
    EXPECT_EQ(view_iso_point.x, iso.x);
    EXPECT_EQ(view_iso_point.y, iso.y);
    EXPECT_EQ(view_center.x, centre.x);
    EXPECT_EQ(view_center.y, centre.y);
    return;
  }
  FAIL() << "no view point reaches world x 33281";
}

TEST(ScrollView, EdgeScrollingStepsBySpeedAndScrollsCornersDiagonally) {
  construct_global_tables();
  set_rect(window_rect, 0, 0, 1000, 800);
  set_rect(game_area_rect, 0, 0, 1000, 800);
  const struct { int16_t speed, step; } speeds[] = {{0, 16}, {1, 32}, {2, 8}};
  for (const auto& s : speeds) {
    settings.words[sw_scroll_speed] = s.speed;
    set_view_center(16000, 16000);
    const point before = view_iso_point;
    scroll_view_at_edges(500, 400);  // the middle: no scrolling
    EXPECT_EQ(view_iso_point.x, before.x);
    scroll_view_at_edges(5, 5);  // the top-left corner
    EXPECT_EQ(view_iso_point.x, before.x - 2 * s.step) << "speed " << s.speed;
    EXPECT_EQ(view_iso_point.y, before.y - s.step) << "speed " << s.speed;
  }
  settings.words[sw_scroll_speed] = 0;
  window_rect = game_area_rect = short_rect{};
}

// A view placed on the party (a zone entered, a game loaded, a portrait clicked) or the world
// running again after a screen stays where it was put while the pointer rests where the player
// left it at the window's edge (a screen's OK button at the window's foot): the pointer must
// leave the edges and come back to scroll. Behind the whole map (Tab) nothing scrolls.
TEST(ScrollView, APlacedViewWaitsForThePointerToComeToTheEdgeAgain) {
  construct_global_tables();
  set_rect(window_rect, 0, 0, 1000, 800);
  set_rect(game_area_rect, 0, 0, 1000, 800);
  const point bottom_right{990, 790};
  struct hold_case {
    const char* what;
    void (*hold)();
  };
  for (const hold_case& c :
       {hold_case{"a placed view", [] { set_view_center(16000, 16000); }}, hold_case{"a screen closed", [] {
                                                                                       set_view_center(16000, 16000);
                                                                                       scroll_view_at_edges(500, 400);
                                                                                       hold_edge_scroll();
                                                                                     }}}) {
    SCOPED_TRACE(c.what);
    c.hold();
    const point placed = view_center;
    for (int step = 0; step < 10; ++step) scroll_view_at_edges(bottom_right.x, bottom_right.y);
    EXPECT_EQ(view_center.x, placed.x);
    EXPECT_EQ(view_center.y, placed.y);
    scroll_view_at_edges(500, 400);
    scroll_view_at_edges(bottom_right.x, bottom_right.y);
    EXPECT_NE(view_center.x, placed.x) << "brought back to the edge, the pointer scrolls";
  }
  whole_map_view = 1;
  const point under_the_map = view_center;
  scroll_view_at_edges(bottom_right.x, bottom_right.y);
  EXPECT_EQ(view_center.x, under_the_map.x) << "behind the whole map";
  whole_map_view = 0;
  window_rect = game_area_rect = short_rect{};
}

// Where the seen tiles reach on the screen: the outermost pixels of the explored tiles whose
// rows lie in the game area (left, right) and of those whose columns lie in it (top, bottom), as
// the terrain pass places them.
struct screen_reach {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
};
screen_reach seen_reach_on_screen() {
  const short_rect& g = game_area_rect;
  screen_reach r;
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y) {
      if (!tile_is_explored(x, y)) continue;
      const short_rect t = get_tile_screen_rect(x, y);
      if (t.bottom > g.top && t.top < g.bottom)
        r.left = std::min<int32_t>(r.left, t.left), r.right = std::max<int32_t>(r.right, t.right);
      if (t.right > g.left && t.left < g.right)
        r.top = std::min<int32_t>(r.top, t.top), r.bottom = std::max<int32_t>(r.bottom, t.bottom);
    }
  return r;
}

// The share of the game area over tiles the party has not seen, sampled every 8 pixels.
float black_share_on_screen() {
  const short_rect& g = game_area_rect;
  int samples = 0, black = 0;
  for (int y = g.top + 4; y < g.bottom; y += 8)
    for (int x = g.left + 4; x < g.right; x += 8) {
      const point w = screen_to_world(x, y);
      ++samples;
      black += w.x < 0 || w.y < 0 || !tile_is_explored(w.x / 256, w.y / 256);
    }
  return static_cast<float>(black) / static_cast<float>(samples);
}

// Scrolled on and on toward an edge, by the arrow keys or the pointer at the window's edge, the
// view stops where the seen area's edge meets the game area's edge: black fills no more than the
// notches between the tiles there, and nothing seen is left off the screen. A seen area smaller
// than the game area stops whole on it, its near edge on the game area's. At every screen size,
// with the game area the whole window or a part of it.
TEST(ScrollView, StopsWhereTheSeenAreaMeetsTheGameAreasEdge) {
  construct_global_tables();
  struct screen_size {
    int width, height;
    int16_t area_setting;  // settings word game area size: 2 the whole window, 0 at most 1600 x 1200
  };
  const screen_size sizes[] = {{1024, 600, 2}, {1280, 800, 2}, {1366, 768, 2}, {1920, 1080, 2}, {1920, 1080, 0}};
  struct seen_area {
    const char* what;
    int left, top, right, bottom;  // tiles, inclusive
  };
  const seen_area areas[] = {{"a wide field", 20, 20, 100, 100}, {"a small room", 60, 60, 63, 65}};
  struct way {
    const char* what;
    int32_t dx, dy;
  };
  const way ways[] = {{"right", 36, 0},
                      {"left", -36, 0},
                      {"down", 0, 24},
                      {"up", 0, -24},
                      {"right at the edge", 32, 0},
                      {"up at the edge", 0, -16},
                      {"down and left", -36, 24},
                      {"up and right at the edge", 32, -16}};
  constexpr int32_t margin = 1;
  for (const screen_size& z : sizes) {
    set_window_rects(z.width, z.height);
    settings.words[sw_game_area_size] = z.area_setting;
    layout_game_area();
    update_screen_center();
    const short_rect g = game_area_rect;
    for (const seen_area& a : areas) {
      clear_explored_tiles();
      for (int x = a.left; x <= a.right; ++x)
        for (int y = a.top; y <= a.bottom; ++y) mark_tile_explored(x, y);
      for (const way& w : ways) {
        SCOPED_TRACE(testing::Message() << z.width << " x " << z.height << " (area " << z.area_setting << "), "
                                        << a.what << ", scrolling " << w.what);
        set_view_center((a.left + a.right) * 128, (a.top + a.bottom) * 128);
        // On until the view stops (at most far enough to cross the whole layer).
        for (int i = 0; i < 1000; ++i) {
          const point before = view_iso_point;
          scroll_view(w.dx, w.dy);
          if (view_iso_point.x == before.x && view_iso_point.y == before.y) break;
        }
        const screen_reach r = seen_reach_on_screen();
        const bool wide = w.dx != 0 ? r.right - r.left > rect_width(g) : r.bottom - r.top > rect_height(g);
        // Into a corner or along a slanting side no wedge of black takes more than a third of
        // the game area (with the tiles' notches).
        if (wide) {
          EXPECT_LE(black_share_on_screen(), 0.36f);
        }
        if (w.dx != 0 && w.dy != 0) continue;
        // Along one axis: the seen area's far edge lies on the game area's edge it was scrolled
        // toward; one no wider than the game area is whole on screen, its near edge on the game
        // area's edge it moved away from.
        const bool toward_high = w.dx > 0 || w.dy > 0;
        const int32_t seen_low = w.dx != 0 ? r.left : r.top, seen_high = w.dx != 0 ? r.right : r.bottom;
        const int32_t game_low = w.dx != 0 ? g.left : g.top, game_high = w.dx != 0 ? g.right : g.bottom;
        if (wide) {
          EXPECT_NEAR(toward_high ? seen_high : seen_low, toward_high ? game_high : game_low, margin);
        } else {
          EXPECT_GE(seen_low, game_low - margin);
          EXPECT_LE(seen_high, game_high + margin);
          EXPECT_NEAR(toward_high ? seen_low : seen_high, toward_high ? game_low : game_high, margin);
        }
        const int32_t sx = view_iso_point.x, sy = view_iso_point.y;
        EXPECT_EQ(view_center.x, sx * 32 / 15 + sy * 16 / 5);
        EXPECT_EQ(view_center.y, -sx * 32 / 15 + sy * 16 / 5);
      }
    }
  }
  // A view placed far off to the right of what was seen: scrolling right is refused, scrolling
  // left comes back until the seen area meets the game area's right edge, and no farther out.
  set_window_rects(1024, 600);
  settings.words[sw_game_area_size] = 2;
  layout_game_area();
  update_screen_center();
  clear_explored_tiles();
  for (int x = 20; x <= 100; ++x)
    for (int y = 20; y <= 100; ++y) mark_tile_explored(x, y);
  set_view_center(120 * 256, 20 * 256);
  const point far = view_iso_point;
  scroll_view(36, 0);
  EXPECT_EQ(view_iso_point.x, far.x) << "farther out is refused";
  for (int i = 0; i < 400 && seen_reach_on_screen().right < game_area_rect.right; ++i) scroll_view(-36, 0);
  EXPECT_GE(seen_reach_on_screen().right, game_area_rect.right) << "back over what was seen";
  const point back = view_iso_point;
  scroll_view(36, 0);
  EXPECT_LE(view_iso_point.x, back.x + 36);
  EXPECT_GE(seen_reach_on_screen().right, game_area_rect.right - margin) << "no farther out";
  clear_explored_tiles();
  settings.words[sw_game_area_size] = 0;
  window_rect = game_area_rect = short_rect{};
  screen_center = point{0, 0};
}

// ---- floor layers and blend cells -----------------------------------------------------------

class BlendCells : public ::testing::Test {
 protected:
  void SetUp() override { construct_global_tables(); }
  void TearDown() override {
    settings.words[sw_graphics_detail] = 0;
    construct_global_tables();
  }
  void fill(int x0, int y0, int x1, int y1, int layer) {
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) current_zone_map().floor_layer[x][y] |= static_cast<uint8_t>(1 << layer);
  }
};

TEST_F(BlendCells, FloorLayerBitsAnswerForEveryTile) {
  fill(3, 3, 3, 3, 2);
  EXPECT_EQ(get_floor_layer(3, 3, 2), 1);
  EXPECT_EQ(get_floor_layer(3, 3, 1), 0);
  EXPECT_EQ(get_floor_layer(3, 3, 8), 0) << "a bit outside 0-7";
  EXPECT_EQ(get_floor_layer(3, 3, -1), 0);
  EXPECT_EQ(get_floor_layer(-1, 3, 0), 1) << "off the map";
  EXPECT_EQ(get_floor_layer(3, 128, 0), 1);
}

TEST_F(BlendCells, NeighboursChooseTheCell) {
  fill(10, 10, 20, 20, 0);
  const struct {
    int x, y, cell;
    const char* what;
  } cases[] = {
      {15, 15, 0, "surrounded"},        {15, 10, 7, "north edge"},        {10, 15, 1, "west edge"},
      {15, 20, 3, "south edge"},        {20, 15, 5, "east edge"},         {10, 10, 8, "north-west corner"},
      {10, 20, 2, "south-west corner"}, {20, 20, 4, "south-east corner"}, {20, 10, 6, "north-east corner"},
      {9, 15, -1, "outside the layer"},
  };
  for (const auto& c : cases) EXPECT_EQ(get_blend_cell(c.x, c.y, 0), c.cell) << c.what;
  EXPECT_EQ(get_blend_cell(-1, 5, 0), -1) << "off the map";
  EXPECT_EQ(get_blend_cell(15, 15, 1), -1) << "a layer the tile lacks";
}

TEST_F(BlendCells, LoneDiagonalGapsAndIsolatedPieces) {
  fill(10, 10, 14, 14, 0);
  current_zone_map().floor_layer[11][11] = 0;  // north-west of (12, 12)
  EXPECT_EQ(get_blend_cell(12, 12, 0), 10);
  current_zone_map().floor_layer[40][40] = 1;  // alone
  EXPECT_EQ(get_blend_cell(40, 40, 0), 13 + (80 % 2));
  current_zone_map().floor_layer[40][41] = 1;
  EXPECT_EQ(get_blend_cell(40, 41, 0), 14) << "13 + (x + y) mod 2";
  settings.words[sw_graphics_detail] = 1;
  EXPECT_EQ(get_blend_cell(40, 40, 0), -1) << "isolated pieces vanish at Partial";
}

TEST_F(BlendCells, NeighboursOffTheMapCountAsCovered) {
  fill(0, 0, 2, 2, 0);
  EXPECT_EQ(get_blend_cell(0, 0, 0), 0);
  EXPECT_EQ(get_blend_cell(2, 0, 0), 5) << "covered to the west and off the map to the north";
}

TEST_F(BlendCells, VariantTableAndTheKeptSquare) {
  EXPECT_EQ(blend_variants[10 % 9][4 % 9], 6) << "tile (10, 4)";
  fill(0, 0, 40, 40, 0);
  fill(18, 18, 22, 22, 1);
  set_rect(window_rect, 0, 0, 1024, 768);
  view_center_tile = point{20, 20};
  build_blend_cells();
  EXPECT_EQ(kept_blend_cell(20, 20, 1), 0);
  EXPECT_EQ(kept_blend_cell(20, 20, 0), -1) << "a lower layer under the same cell is dropped";
  EXPECT_EQ(kept_blend_cell(18, 20, 1), 1);
  EXPECT_EQ(kept_blend_cell(18, 20, 0), 0) << "a different cell above keeps the lower one";
  EXPECT_EQ(kept_blend_cell(20 + 60, 20, 0), -1) << "outside the kept square";
  EXPECT_EQ(kept_blend_cell(20 - 60, 20, 0), -1);
  settings.words[sw_graphics_detail] = 2;
  build_blend_cells();
  EXPECT_EQ(kept_blend_cell(18, 20, 1), 0) << "Minimum: every blend tile is fully covered";
  window_rect = short_rect{};
}

// ---- the terrain pass -------------------------------------------------------------------------

constexpr pixel floor_colour{100, 100, 100};

class TerrainPass : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_ = std::make_unique<map_canvas>(480, 320);
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
    canvas_->write_solid_sheet(1, 0, floor_colour);
    graphic_templates[1].icon_width = 118;
    graphic_templates[1].icon_height = 80;
    floor_types[1].graphic.template_num = 1;
    floor_types[1].graphic.sheet = 0;
    floor_types[1].which_icon = 0;
    canvas_->centre_on_tile(5, 5);
    canvas_->explore_all(true);
  }
  void TearDown() override { canvas_.reset(); }
  void set_floor(int x, int y, uint8_t f) { current_zone_map().floor[x][y] = f; }
  pixel centre_of(int x, int y) {
    const point c = canvas_->tile_centre(x, y);
    return canvas_->at(c.x, c.y);
  }
  void draw() {
    canvas_->clear();
    ASSERT_TRUE(canvas_->load_interface());
    draw_terrain();
  }
  std::unique_ptr<map_canvas> canvas_;
};

TEST_F(TerrainPass, FloorsByExploredAndVisibleState) {
  for (int x : {4, 5, 6}) set_floor(x, 5, 1);
  explored_tiles[4][5] = 0;  // unexplored and unseen: nothing
  visible_tiles[4][5] = 0;
  visible_tiles[6][5] = 0;  // remembered
  draw();
  expect_pixel(centre_of(5, 5), floor_colour, "a visible floor at full light");
  expect_pixel(centre_of(4, 5), {0, 0, 0}, "an unexplored tile draws nothing");
  const int darker = 100 * (31 - 9) / 31;
  expect_pixel(centre_of(6, 5), {darker, darker, darker}, "a remembered tile, 9 units darker");
}

TEST_F(TerrainPass, ExitTilesLookBluerAndGlow) {
  set_floor(5, 5, 1);
  current_zone_map().exit_rects[0] = make_int_rect(5, 5, 5, 5);
  for (int i = 1; i < 4; ++i) current_zone_map().exit_rects[i] = make_int_rect(-1, -1, -1, -1);
  draw();
  const int lowered = 100 * (31 - 5) / 31;
  expect_pixel(centre_of(5, 5), {lowered + lowered / 2, lowered + lowered / 2, 150},
               "red and green 5 lower, then a half-alpha additive copy");
}

TEST_F(TerrainPass, LightAndAmbientTintTheFloor) {
  set_floor(5, 5, 1);
  set_floor(6, 5, 1);
  current_zone_map().dark = 1;
  light_map[5][5] = 0;
  light_map[6][5] = 4;
  current_zone_map().ambient[0] = 10;
  current_zone_map().ambient[2] = -10;
  draw();
  const int dark = 100 * (31 - 12) / 31;
  expect_pixel(centre_of(5, 5), {100 * (31 - 2) / 31, dark, 100 * (31 - 22) / 31},
               "no light: 12 units darker, plus the ambient shift");
  expect_pixel(centre_of(6, 5), {100 * 41 / 31, 100, 100 * 21 / 31}, "full light: the ambient shift");
}

TEST_F(TerrainPass, GroundStyleLiesUnderEveryShownTileUnlessTheTerrainSuppressesIt) {
  canvas_->write_solid_sheet(90, 0, {200, 0, 0});
  current_zone_map().ground_graphic = 0;
  terrain_types[100].suppress_floor = 1;
  current_zone_map().terrain[6][5] = 100;
  draw();
  expect_pixel(centre_of(5, 5), {200, 0, 0}, "ground template 90");
  expect_pixel(centre_of(6, 5), {0, 0, 0}, "floor suppressed by the terrain");
}

TEST_F(TerrainPass, BlendLayersDrawTheirCellAndLayersThreeAndFourAnimate) {
  // Blend template 97 (style 1) coded by cell: cell n is (10 n, 100, 0); template 99 plain blue.
  canvas_->write_graphic(1000 + 97 * 10, 4 * 119 + 1, 6 * 81 + 1, [](int x, int y) {
    const int n = (y - 1) / 81 * 4 + (x - 1) / 119;
    return pixel{10 * n, 100, 0};
  });
  canvas_->write_solid_sheet(99, 0, {0, 0, 200});
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y) current_zone_map().floor_layer[x][y] = 1 << 0;
  current_zone_map().floor_layer[5][7] = 1 << 3;  // alone: an isolated piece, cell 13 or 14
  current_zone_map().overlay_graphic[0] = 1;
  current_zone_map().overlay_graphic[3] = 1;
  draw();
  const int v = blend_variants[5 % 9][5 % 9];
  expect_pixel(centre_of(5, 5), {10 * v, 100, 0}, "a fully covered tile: its 9 x 9 variant");
  expect_pixel(centre_of(5, 7), {10 * (13 + 12 % 2 + 8), 100, 0}, "layer 3 at phase 0: template 97");
  ui_phase = 200;
  draw();
  ui_phase = 0;
  expect_pixel(centre_of(5, 7), {0, 0, 200}, "layer 3 at phase 200: two templates on");
}

TEST_F(TerrainPass, FogEdgesTowardUnexploredNeighbours) {
  // Picture 128: each fog piece is white but for an 8 x 8 mark of its own colour and place.
  const int offsets[] = {0, 119, 238, 357, 476, 595, 714, 833};
  canvas_->write_graphic(128, 960, 1000, [&](int x, int y) {
    for (int i = 0; i < 8; ++i) {
      const int left = 1 + offsets[i] + 10 + 12 * i, top = 910 + 35;
      if (x >= left && x < left + 8 && y >= top && y < top + 8) return pixel{40 + 25 * i, 200, 40};
    }
    return pixel{255, 255, 255};
  });
  explored_tiles[5][4] = 0;  // behind (5, 5): pass 0, piece 119
  visible_tiles[5][4] = 0;
  explored_tiles[5][6] = 0;  // in front: pass 1, piece 238, drawn for a tile without terrain
  visible_tiles[5][6] = 0;
  draw();
  const short_rect t = get_tile_screen_rect(5, 5);
  auto mark = [&](int i) { return canvas_->at(t.left + 10 + 12 * i + 4, t.top + 35 + 4); };
  expect_pixel(mark(1), {65, 200, 40}, "piece 119: (x, y-1) unexplored");
  expect_pixel(mark(2), {90, 200, 40}, "piece 238: (x, y+1) unexplored");
  expect_pixel(mark(0), {0, 0, 0}, "piece 0: (x-1, y) explored");
  expect_pixel(mark(3), {0, 0, 0}, "piece 357: (x+1, y) explored");
  settings.words[sw_graphics_detail] = 1;
  draw();
  expect_pixel(mark(1), {0, 0, 0}, "no fog edges at Partial");
  settings.words[sw_graphics_detail] = 0;
}

TEST_F(TerrainPass, WallTilesShowDarkCornersOrHide) {
  // Picture 133: the corner piece B (left 358, top 428) marked in its middle.
  canvas_->write_graphic(133, 480, 520, [](int x, int y) {
    if (x >= 358 + 50 && x < 358 + 68 && y >= 428 + 30 && y < 428 + 50) return pixel{0, 0, 220};
    return pixel{255, 255, 255};
  });
  set_floor(5, 5, 1);
  set_floor(8, 5, 1);
  current_zone_map().terrain[5][5] = 40;  // follows the rules of code 5
  explored_tiles[6][6] = 0;               // (x+1, y+1) unexplored: B
  visible_tiles[6][6] = 0;
  current_zone_map().terrain[8][5] = 7;  // no group: hidden unless its front is explored
  explored_tiles[9][5] = 0;
  visible_tiles[9][5] = 0;
  draw();
  expect_pixel(centre_of(5, 5), {0, 0, 220}, "corner B over a code-40 wall");
  expect_pixel(centre_of(8, 5), {0, 0, 0}, "a hidden wall tile");
}

TEST_F(TerrainPass, EdgesOfTheMapAndBadNumbersDrawWithoutFault) {
  // Tiles at the map's edges read no neighbour outside it; numbers from a bad campaign file
  // (floors, terrains and styles past their tables) draw nothing instead of reading past them.
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y) {
      current_zone_map().floor[x][y] = static_cast<uint8_t>((x * 7 + y) % 256);
      current_zone_map().terrain[x][y] = static_cast<int16_t>((x * 13 + y * 5) % 900 - 200);
      current_zone_map().floor_layer[x][y] = static_cast<uint8_t>(x ^ y);
    }
  for (zone_map& m : current_zone_record.maps) {
    m.ground_graphic = 77;
    m.wall_graphic[0] = -4;
    m.wall_graphic[1] = 14;
    for (int16_t& s : m.overlay_graphic) s = 300;
  }
  const point corners[] = {{0, 0}, {127, 127}, {0, 127}, {127, 0}, {-40, -40}, {200, 60}};
  for (const point& c : corners) {
    canvas_->centre_on_tile(c.x, c.y);
    draw();
    build_draw_list();
    draw_sorted_list();
  }
  SUCCEED();
}

TEST_F(TerrainPass, AFloorTypeWithoutAPictureDrawsTheGroundAndGoesOn) {
  set_floor(5, 5, 4);
  floor_types[4].graphic.template_num = -1;
  set_floor(6, 5, 1);
  canvas_->clear();
  ASSERT_TRUE(canvas_->load_interface());
  EXPECT_TRUE(draw_terrain());
  expect_pixel(centre_of(6, 5), floor_colour, "the next tile still drawn");
}

TEST_F(TerrainPass, AMissingGroundSheetLeavesTheFloorItFreedDrawable) {
  // The ground sheet (template 90) has no file: its failed fetch empties the sprite cache,
  // the floor sheet fetched before it included.
  set_floor(5, 5, 1);
  current_zone_map().ground_graphic = 0;
  draw();
  expect_pixel(centre_of(5, 5), floor_colour, "the floor, fetched again after the ground");
}

TEST_F(TerrainPass, AMissingFloorSheetEndsThePass) {
  set_floor(5, 5, 1);
  set_floor(5, 6, 2);  // floor 2: template 3, which has no file
  floor_types[2].graphic.template_num = 3;
  EXPECT_TRUE([&] {
    canvas_->clear();
    EXPECT_TRUE(canvas_->load_interface());
    return draw_terrain();
  }() == false);
}

}  // namespace

// ---- the demo campaign ----------------------------------------------------------------------

namespace {

// Zone 0 of the demo campaign with the demo data, explored and seen, its view at the middle.
class DemoFrame : public ::testing::Test {
 protected:
  void SetUp() override { open(1024, 768); }
  void open(int16_t width, int16_t height) {
    construct_global_tables();
    data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
    window_ = std::make_unique<kit::window>(kit::renderer_2d);
    ASSERT_TRUE(window_->create(width, height, 32, true, "demo frame")) << window_->last_error();
    make_blank_picture();
    set_rect(window_rect, 0, 0, width, height);
    game_area_rect = window_rect;
    game_mode = game_mode_exploring;
    load_scen_data();
    ASSERT_TRUE(load_interface_graphics());
    ASSERT_TRUE(load_campaign_header());
    ASSERT_TRUE(load_campaign_zone(0));
    party.current_layer = 0;
    std::memset(explored_tiles, 1, sizeof explored_tiles);
    std::memset(visible_tiles, 2, sizeof visible_tiles);
    rebuild_light_map();
    // Most of the demo map is unexplored but a pocket around (62, 62), to show the fog.
    for (int x = 0; x < zone_tiles; ++x)
      for (int y = 0; y < zone_tiles; ++y)
        if (x > 68 || y > 70) explored_tiles[x][y] = visible_tiles[x][y] = 0;
    set_view_center(64 * 256, 64 * 256);
  }
  void TearDown() override {
    construct_global_tables();
    free_blank_picture();
    window_.reset();
    window_rect = game_area_rect = short_rect{};
    data_folder.clear();
  }
  std::unique_ptr<kit::window> window_;
};

TEST_F(DemoFrame, ZoneZeroDrawsAFrameWithoutErrors) {
  EXPECT_EQ(test_support::newest_log_line(), "") << "the demo data loaded without a message";
  build_draw_list();
  draw_screen();
  EXPECT_EQ(test_support::newest_log_line(), "") << "nothing went wrong drawing";
  EXPECT_TRUE(draw_terrain()) << "every floor sheet of the zone could be had";
  std::vector<uint8_t> rgba(1024 * 768 * 4);
  ASSERT_TRUE(window_->read_pixels(0, 0, 1024, 768, rgba.data()));
  // The top of the screen is the explored meadow; the bottom right, past the fog, unexplored.
  auto lit_share = [&](int left, int top, int right, int bottom) {
    int lit = 0, all = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x, ++all) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * 1024 + x) * 4];
        if (p[0] + p[1] + p[2] > 60) ++lit;
      }
    return lit * 100 / all;
  };
  EXPECT_GT(lit_share(100, 50, 900, 300), 70) << "floors around the view centre";
  EXPECT_LT(lit_share(880, 620, 990, 740), 5) << "nothing drawn past the explored part";
  if (const char* path = std::getenv("DRUVEL_FRAME_PNG")) {
    test_support::png_spec layout;
    layout.width = 1024;
    layout.height = 768;
    layout.color_type = 2;
    for (size_t i = 0; i < rgba.size(); i += 4)
      layout.rows.insert(layout.rows.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    test_support::write_bytes(path, test_support::png_file(layout));
  }
}

// The demo zone at 1280 x 800, lit, with a crowd standing about the view centre: the frames the
// kept floor layer must leave exactly as drawing every floor afresh leaves them.
class KeptFloor : public DemoFrame {
 protected:
  static constexpr int width = 1280, height = 800;
  void SetUp() override {
    open(width, height);
    if (HasFatalFailure()) return;
    current_zone_map().dark = 1;
    rebuild_light_map();
    static const int16_t types[] = {1, 6, 11, 16, 22, 30, 31, 32, 33, 34, 40, 41};
    for (int16_t n = 0; n < 24; ++n) {
      creature_record& c = creatures[n];
      reset_char(c);
      c.slot = n;
      c.type = types[n % 12];
      init_char_from_type(c, true);
      c.presence = n < 4 ? 2 : 0;
      c.body.layer = 0;
      const graphic_template_record& t = graphic_templates[get_char_template(c)];
      const int32_t x = 64 * 256 + ((n % 6) - 3) * 400, y = 64 * 256 + ((n / 6) - 2) * 400;
      place_map_body(c.body, static_cast<int16_t>(x), static_cast<int16_t>(y), 64, 64, t.icon_width, t.icon_height);
      c.facing = static_cast<int16_t>(n % 8);
    }
  }
  std::vector<uint8_t> frame() {
    build_draw_list();
    draw_screen();
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    EXPECT_TRUE(window_->read_pixels(0, 0, width, height, rgba.data()));
    return rgba;
  }
};

TEST_F(KeptFloor, EveryFrameIsTheFrameDrawnAfreshThroughScrollsAndChanges) {
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures/";
  std::filesystem::create_directories(folder);
  struct step {
    const char* name;
    std::function<void()> change;
  };
  const step steps[] = {
      {"still", [] {}},
      {"still_again", [] {}},
      {"arrow_scroll", [] { scroll_view(36, 0); }},
      {"edge_scroll", [] { scroll_view(-32, 16); }},
      {"ambient_light", [] { current_zone_map().ambient[0] = 8; }},
      {"tile_light",
       [] {
         for (int x = 58; x < 64; ++x) light_map[x][62] = 0;
       }},
      {"fog",
       [] {
         for (int x = 60; x < 66; ++x) visible_tiles[x][60] = 0;
       }},
      {"floor", [] { current_zone_map().floor[64][63] = current_zone_map().floor[50][50] == 3 ? 4 : 3; }},
      {"sheets_reloaded", [] { clear_sprite_cache(); }},
      {"scrolled_after_all", [] { scroll_view(0, -24); }},
      {"other_zone",
       [] {
         ASSERT_TRUE(load_campaign_zone(1) || load_campaign_zone(0));
         rebuild_light_map();
       }},
  };
  frame();  // the sheets loaded
  for (const step& s : steps) {
    s.change();
    window_->keep_layers(false);
    const std::vector<uint8_t> fresh = frame();
    window_->keep_layers(true);
    const std::vector<uint8_t> kept = frame();
    const int mismatches = test_support::write_mismatch_picture(folder + "kept_floor_" + s.name + "_diff.png", kept,
                                                                fresh, width, height, 2);
    EXPECT_EQ(mismatches, 0) << s.name;
    if (std::string(s.name) == "still_again" || std::string(s.name) == "edge_scroll") {
      EXPECT_TRUE(test_support::save_window_png(*window_, width, height, folder + "kept_floor_" + s.name + ".png"));
    }
  }
}

}  // namespace
