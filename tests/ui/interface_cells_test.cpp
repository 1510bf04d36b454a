// The demo's pictures as the game draws them: every cell a screen, the button bar or a zone's
// frame takes from a picture is there, inside its picture, and shows something of its own. The
// cells come from the drawing code itself (a watcher on the blits while the screens draw, and the
// code's own icon tables), so a cell the code starts drawing is checked without a list here.
// Each screen is also written as a picture under the build folder's test_pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kit/image.h"
#include "ui/screen_drawing.h"
#include "world/window_slots.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/object_drawing.h"
#include "render/sprite_cache.h"
#include "support/map_canvas.h"
#include "support/saved_games.h"
#include "support/world_fixtures.h"
#include "ui/character_screen.h"
#include "ui/dialogs.h"
#include "ui/inventory_screen.h"
#include "rules/selection.h"
#include "ui/panels.h"
#include "world/game_window.h"
#include "ui/save_load_screen.h"
#include "ui/screen_layout.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/files.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

// ---- the cells drawn ------------------------------------------------------------------------

// A cell as it was drawn: its graphic is told at once, since a sprite's picture may be freed and
// its memory reused by the next sheet loaded.
struct drawn_cell {
  int16_t graphic;
  short_rect source;
  std::string screen;
  short_rect picture_size;
};
std::vector<drawn_cell> drawn;
std::string current_screen;

int16_t graphic_of(const kit::picture* pict);
void watch(const kit::picture* pict, const short_rect& source) {
  drawn.push_back({graphic_of(pict), source, current_screen, get_pict_rect(pict)});
}

using test_support::demo_file;

// The graphic number a drawn picture was loaded from: an interface picture, a cached sprite, or
// a picture a screen loads for itself (its backgrounds, the class buttons, the portraits), known
// by its size among the core pictures. -1 when it cannot be told.
int16_t graphic_of(const kit::picture* pict) {
  for (int16_t n : {128, 131, 132, 133, 134, 135, 136, 137, 300, 301})
    if (interface_picture(n) == pict) return n;
  if (const int16_t sprite = test_support::sprite_graphic_number(pict); sprite >= 0) return sprite;
  const short_rect r = get_pict_rect(pict);
  for (int16_t n = 100; n < 1000; ++n) {
    const kit::image_rgba& f = demo_file(n);
    if (f.width > 0 && f.width == r.right && f.height == r.bottom) return n;
  }
  return -1;
}

// What is wrong with cell r of graphic n, or nothing: a cell must lie inside its picture, hold
// more than the transparent key, and not be one flat colour: at most 70 percent of its drawn
// pixels one colour, and at least eight colours (a cell under 400 pixels four, under 64 two),
// which a plain panel or a checked one with no picture on it does not have.
std::string cell_fault(int16_t n, const short_rect& r) {
  const kit::image_rgba& f = demo_file(n);
  char where[96];
  std::snprintf(where, sizeof where, "G%d cell (%d, %d)-(%d, %d)", n, r.left, r.top, r.right, r.bottom);
  if (f.width == 0) return std::string(where) + ": the picture is missing";
  if (r.left < 0 || r.top < 0 || r.right > f.width || r.bottom > f.height || r.left >= r.right || r.top >= r.bottom)
    return std::string(where) + " lies outside its " + std::to_string(f.width) + " x " + std::to_string(f.height) +
           " picture";
  const bool black_key = n == 135 || n == 290;
  std::map<uint32_t, int> colours;
  int drawn_pixels = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint8_t* p = &f.pixels[(static_cast<size_t>(y) * f.width + x) * 4];
      const bool key = black_key ? (p[0] == 0 && p[1] == 0 && p[2] == 0) : (p[0] == 255 && p[1] == 255 && p[2] == 255);
      if (key || p[3] == 0) continue;
      ++drawn_pixels;
      ++colours[(uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]];
    }
  if (drawn_pixels == 0) return std::string(where) + " is only the key colour";
  int most = 0;
  for (const auto& [c, count] : colours) most = std::max(most, count);
  const int area = rect_width(r) * rect_height(r);
  const size_t least = area < 64 ? 2 : area < 400 ? 4 : 8;
  const bool flat = colours.size() < least || (area >= 64 && most * 10 > drawn_pixels * 7);
  if (flat) return std::string(where) + " is one flat colour";
  return {};
}

// The faults of every cell drawn since the last call, each named once with the screen that
// drew it. The ground rings and the selection plate (300, 301) and the font's glyphs (290) are
// drawn in one colour on purpose, for the tint to colour them.
std::vector<std::string> faults_of_drawn_cells() {
  std::set<std::tuple<int16_t, int16_t, int16_t, int16_t, int16_t>> seen;
  std::vector<std::string> faults;
  for (const drawn_cell& d : drawn) {
    const int16_t n = d.graphic;
    if (n == 300 || n == 301 || n == 290) continue;
    if (!seen.insert({n, d.source.left, d.source.top, d.source.right, d.source.bottom}).second) continue;
    if (n < 0) {
      faults.push_back(d.screen + ": a " + std::to_string(d.picture_size.right) + " x " +
                       std::to_string(d.picture_size.bottom) + " picture that is none of the demo's files");
      continue;
    }
    const std::string fault = cell_fault(n, d.source);
    if (!fault.empty()) faults.push_back(d.screen + ": " + fault);
  }
  drawn.clear();
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string picture_path(const std::string& name) {
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(folder);
  return folder + "/" + name + ".png";
}

class InterfaceCells : public ::testing::Test {
 protected:
  static constexpr int width = 1280, height = 800;
  void SetUp() override {
    test_support::reset_world();
    canvas_ = std::make_unique<test_support::map_canvas>(width, height);
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
    ASSERT_TRUE(canvas_->use_demo_play_screen());
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    drawn.clear();
    set_draw_source_watcher(watch);
  }
  void TearDown() override {
    set_draw_source_watcher(nullptr);
    drawn.clear();
    ui_mode = ui_mode_idle;
    canvas_.reset();
    test_support::reset_world();
  }
  // Clears the canvas, draws a screen under its name and writes its picture.
  void draw(const std::string& name, const std::function<void()>& how) {
    current_screen = name;
    canvas_->clear();
    how();
    canvas_->save_png(picture_path(name));
  }
  // Party members 0-3 standing in zone 0, member 0 the one the bar shows.
  void stand_party() {
    ASSERT_TRUE(load_campaign_zone(0));
    party.current_zone = 0;
    party.current_layer = 0;
    for (int16_t s = 0; s < 4; ++s) {
      creature_record& c = test_support::place_creature(s, (62 + s) * 256, 64 * 256, 0, 40);
      c.role = static_cast<int16_t>(s * 3 % 10);
      c.shown_health = c.max_health;
      c.shown_vitality = c.max_vitality;
    }
    canvas_->explore_all(true);
    canvas_->centre_on_tile(63, 64);
  }
  std::unique_ptr<test_support::map_canvas> canvas_;
};

// ---- the interface ------------------------------------------------------------------------------

TEST_F(InterfaceCells, ThePlayScreensCellsAllShowSomething) {
  stand_party();
  creatures[1].unspent_points = 2;
  select_party(0);
  party.roster_panel[0] = 1, party.roster_panel[1] = 20, party.roster_panel[2] = 20;
  party.map_panel[0] = 1, party.map_panel[1] = 980, party.map_panel[2] = 20;
  party.console_shown = 1;
  for (const int16_t mode : {game_mode_exploring, game_mode_combat}) {
    game_mode = mode;
    build_draw_list();
    draw(mode == game_mode_combat ? "interface_play_screen_combat" : "interface_play_screen", [] { draw_screen(); });
  }
  game_mode = game_mode_exploring;
  // Every status's icon beside a roster box, as the box draws them.
  draw("interface_status_icons", [] {
    for (int16_t status = 0; status < 30; ++status) draw_status_icon(0, status, status, 20, 20);
  });
  const std::vector<std::string> faults = faults_of_drawn_cells();
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// The mill yard's whole map, while the party holds Osk's key: the cellar door carries its name,
// and the rats quest's mark lies on the door's tile, so both lead a player to the door.
TEST_F(InterfaceCells, TheMillYardsWholeMapLeadsToTheCellarDoor) {
  ASSERT_TRUE(load_campaign_zone(1));
  party.current_zone = 1;
  party.current_layer = 0;
  test_support::place_creature(0, 64 * 256, 72 * 256, 0, 40);
  canvas_->explore_all(true);
  canvas_->centre_on_tile(64, 72);
  ASSERT_GT(load_quest_mark_table(), 0);
  party.quest_states[1] = 2;
  const zone_map& m = current_zone_record.maps[0];
  int16_t door = -1;
  for (int16_t k = 0; k < zone_map_places; ++k)
    if (m.place_locs[k].x >= 0 && std::strncmp(m.place_names[k], "Cellar door", zone_map_place_chars) == 0) door = k;
  ASSERT_GE(door, 0) << "no place names the cellar door";
  // The cellar door is the placement whose script is the door's.
  point cellar_door{-1, -1};
  for (const object_placement& o : current_zone_record.objects)
    if (o.type >= 0 && std::strncmp(o.script, "milldoor", placement_script_chars) == 0)
      cellar_door = point{o.x / 256, o.y / 256};
  ASSERT_GE(cellar_door.x, 0);
  EXPECT_EQ(m.place_locs[door].x, cellar_door.x);
  EXPECT_EQ(m.place_locs[door].y, cellar_door.y);
  bool marked = false;
  for (const quest_mark_row& q : quest_mark_table)
    if (q.quest == 1 && q.state == 2 && q.zone == 1 && q.layer == 0)
      marked = marked || (q.x == cellar_door.x && q.y == cellar_door.y);
  EXPECT_TRUE(marked) << "the rats quest's mark is not on the cellar door";
  party.map_panel[0] = 1, party.map_panel[1] = 980, party.map_panel[2] = 20;
  whole_map_view = 1;
  build_draw_list();
  draw("interface_whole_map_mill_yard", [] { draw_screen(); });
  whole_map_view = 0;
}

TEST_F(InterfaceCells, EveryAbilityAndSkillIconShowsItsOwnPicture) {
  stand_party();
  creature_record& c = creatures[0];
  // The quick-spell buttons show the icon of every ability the table names, four at a time.
  std::vector<int16_t> abilities;
  for (int16_t a = 0; a < ability_icon_count; ++a)
    if (ability_icon_table[static_cast<size_t>(a)] != 0) abilities.push_back(a);
  ASSERT_FALSE(abilities.empty());
  for (size_t first = 0; first < abilities.size(); first += 4)
    draw("interface_ability_icons", [&] {
      for (int16_t q = 0; q < 4; ++q) {
        c.abilities[q].ability = abilities[std::min(first + q, abilities.size() - 1)];
        c.quick_slots[q] = q;
      }
      update_button_bar();
      draw_button_bar(183, 700);
    });
  // The skill tree's icons, each stat that has one.
  draw("interface_skill_icons", [] {
    int16_t place = 0;
    for (int16_t stat = 0; stat < 300; ++stat)
      if (skill_icon_cell(stat) >= 0)
        draw_skill_icon(40, 40, skill_icon_cell(stat), static_cast<int16_t>(place++ % 13), 1, true);
  });
  // No two ability icons alike: each cell of the table has a picture of its own.
  std::map<std::vector<uint8_t>, int16_t> pictures;
  const kit::image_rgba& sheet = demo_file(132);
  ASSERT_GT(sheet.width, 0);
  std::set<int16_t> cells;
  for (int16_t a : abilities) cells.insert(ability_icon_table[static_cast<size_t>(a)]);
  for (int16_t k : cells) {
    std::vector<uint8_t> pixels;
    for (int y = (k / 10) * 47 + 1; y < (k / 10) * 47 + 47 && y < sheet.height; ++y)
      for (int x = (k % 10) * 47 + 1; x < (k % 10) * 47 + 47; ++x)
        for (int ch = 0; ch < 3; ++ch)
          pixels.push_back(sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 4 + ch]);
    const auto [at, fresh] = pictures.emplace(pixels, k);
    EXPECT_TRUE(fresh) << "icon cells " << at->second << " and " << k << " look the same";
  }
  const std::vector<std::string> faults = faults_of_drawn_cells();
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST_F(InterfaceCells, TheScreensButtonsAndSlotsAllShowSomething) {
  stand_party();
  draw("interface_inventory", [] {
    open_inventory_screen(0, 62 * 256, 64 * 256, 0, 0, -1);
    const short_rect w = get_window_rect(inventory_window_kind);
    draw_inventory_screen(w.left, w.top);
    close_inventory_screen();
  });
  for (int16_t mode : {0, 1}) {
    draw(mode == 0 ? "interface_character_creation" : "interface_character_training", [mode] {
      creatures[0].unspent_points = 1;
      open_character_screen(mode, 0, 0);
      const short_rect w = get_window_rect(character_window_kind);
      draw_character_screen(w.left, w.top);
      close_windows_of_kind(character_window_kind);
      ui_mode = ui_mode_idle;
    });
  }
  draw("interface_confirm_dialog", [] {
    open_confirm_dialog(ui_mode_idle, confirm_leave_zone, -1);
    const short_rect w = get_window_rect(confirm_window_kind);
    draw_confirm_dialog(w.left, w.top);
    close_windows_of_kind(confirm_window_kind);
    ui_mode = ui_mode_idle;
  });
  draw("interface_quick_spell_choice", [] {
    creature_record& c = creatures[0];
    for (int16_t s : {2, 3, 10, 11, 30}) c.abilities[s].ability = static_cast<int16_t>(s + 1);
    select_party(0);
    open_choice_dialog(choice_quick_spell, 0);
    const short_rect w = get_window_rect(choice_window_kind);
    draw_choice_dialog(w.left, w.top);
    close_windows_of_kind(choice_window_kind);
    ui_mode = ui_mode_idle;
  });
  const std::vector<std::string> faults = faults_of_drawn_cells();
  EXPECT_TRUE(faults.empty()) << joined(faults);

  // OK and Cancel, side by side on the same dialogs, must not look the same.
  const kit::image_rgba& sheet = demo_file(132);
  ASSERT_GT(sheet.width, 0);
  int differing = 0;
  for (int y = 95; y < 141; ++y)
    for (int x = 0; x < 46; ++x)
      for (int ch = 0; ch < 3; ++ch)
        differing += sheet.pixels[(static_cast<size_t>(y) * sheet.width + 48 + x) * 4 + ch] !=
                     sheet.pixels[(static_cast<size_t>(y) * sheet.width + 1 + x) * 4 + ch];
  EXPECT_GT(differing, 46 * 46) << "the OK and Cancel faces look alike";
}

// ---- the items ------------------------------------------------------------------------------

TEST_F(InterfaceCells, EveryItemTypeHasAnIconOfItsOwn) {
  std::map<std::tuple<int16_t, int16_t, int16_t>, std::string> owners;
  std::vector<std::string> shared;
  int types = 0;
  current_screen = "interface_items";
  canvas_->clear();
  for (int16_t t = 0; t < num_item_types; ++t) {
    if (std::strcmp(item_types[t].name, "Unused") == 0) continue;
    ++types;
    item_record item = test_support::make_item(t, 1);
    const size_t before = drawn.size();
    short_rect cell =
        sized(static_cast<int16_t>(20 + (types % 20) * 50), static_cast<int16_t>(20 + (types / 20) * 50), 40, 40);
    draw_item_in_cell(window_rect, item, cell, 1, -1);
    ASSERT_GT(drawn.size(), before) << item_types[t].name << " draws no icon";
    const drawn_cell& d = drawn[before];
    const auto key = std::make_tuple(d.graphic, d.source.left, d.source.top);
    const auto [at, fresh] = owners.emplace(key, item_types[t].name);
    if (!fresh) shared.push_back(at->second + " and " + item_types[t].name + " share one icon");
  }
  canvas_->save_png(picture_path("interface_items"));
  EXPECT_GT(types, 10) << "the demo's items are not defined";
  EXPECT_TRUE(shared.empty()) << joined(shared);
  const std::vector<std::string> faults = faults_of_drawn_cells();
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// ---- the zones ------------------------------------------------------------------------------

TEST_F(InterfaceCells, EveryZoneDrawsItsGroundWallsAndFogEdges) {
  for (int16_t z = 0; z < campaign_header.zone_count; ++z) {
    ASSERT_TRUE(load_campaign_zone(z));
    for (int16_t layer = 0; layer < zone_layers; ++layer) {
      const zone_map& m = current_zone_record.maps[layer];
      // The view on the first wall or terrain of the layer, else on its middle.
      point centre{64, 64};
      int terrain_tiles = 0, floor_tiles = 0;
      // The pictures a terrain piece is drawn from: the wall styles' sheets for pieces 1 to 70,
      // the piece's own template and sheet from 71 on (a building's walls, a wheel, a stall).
      std::vector<int16_t> terrain_graphics;
      for (int16_t n = 2300; n <= 2319; ++n) terrain_graphics.push_back(n);
      for (int x = 0; x < zone_tiles; ++x)
        for (int y = 0; y < zone_tiles; ++y) {
          const int16_t piece = m.terrain[x][y];
          if (piece > 0 && terrain_tiles++ == 0) centre = point{x, y};
          if (piece > 70 && piece < num_terrain_types)
            terrain_graphics.push_back(static_cast<int16_t>(1000 + terrain_types[piece].graphic.template_num * 10 +
                                                            terrain_types[piece].graphic.sheet));
          floor_tiles += m.floor[x][y] < 255;
        }
      if (floor_tiles == 0 && terrain_tiles == 0) continue;
      party.current_zone = z;
      party.current_layer = layer;
      // What the party has seen: a ring round the view, so that the fog edges show at its rim.
      std::memset(explored_tiles, 0, sizeof explored_tiles);
      std::memset(visible_tiles, 0, sizeof visible_tiles);
      for (int x = 0; x < zone_tiles; ++x)
        for (int y = 0; y < zone_tiles; ++y)
          if (std::max(std::abs(x - centre.x), std::abs(y - centre.y)) <= 6) {
            explored_tiles[x][y] = 1;
            visible_tiles[x][y] = 2;
          }
      rebuild_light_map();
      test_support::place_creature(0, centre.x * 256 + 384, centre.y * 256 + 384, 0, 40);
      canvas_->centre_on_tile(centre.x, centre.y);
      build_draw_list();
      const std::string name = std::string("zone_") + std::to_string(z) + "_layer_" + std::to_string(layer);
      draw(name, [] { draw_screen(); });
      bool wall_drawn = false, fog_drawn = false;
      for (const drawn_cell& d : drawn) {
        const int16_t n = d.graphic;
        wall_drawn =
            wall_drawn || std::find(terrain_graphics.begin(), terrain_graphics.end(), n) != terrain_graphics.end();
        fog_drawn = fog_drawn || (n == 128 && d.source.top == 910);
      }
      if (terrain_tiles > 0) {
        EXPECT_TRUE(wall_drawn) << name << ": its terrain draws nothing";
      }
      EXPECT_TRUE(fog_drawn) << name << ": no fog edge at the rim of the seen ground";
      const std::vector<std::string> faults = faults_of_drawn_cells();
      EXPECT_TRUE(faults.empty()) << joined(faults);
    }
  }
}

}  // namespace
