#include "render/map_drawing.h"

#include "render/effect_drawing.h"
#include "render/area_aim_seam.h"
#include "world/utilities.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "kit/window.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "world/game_window.h"
#include "world/mouseover.h"
#include "world/settings.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/attached_effects.h"
#include "render/creature_drawing.h"
#include "render/object_drawing.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/zone.h"
#include "world/char_slots.h"

point shake_offset{0, 0};
int16_t blend_cells[blend_cells_side][blend_cells_side][8];
uint8_t show_frame_rate = 0;
int16_t frames_last_second = 0;
int16_t debug_drawing_mode = 0;

const int16_t wall_templates[wall_template_count] = {130, 136, 148, 134, 130, 140, 142,
                                                     146, 132, 144, 230, 232, 234, 236};
const int16_t ground_templates[ground_template_count] = {90, 91, 92, 93, 94, 95};
const int16_t blend_templates[blend_template_count] = {-1,  97,  98,  99,  100, 101, 118, 119, 103, 125, 107, 108, 109,
                                                       110, 111, 112, 113, 114, 117, 116, 117, 120, 121, 122, 123, 124};

const uint8_t blend_variants[9][9] = {
    {0, 1, 2, 5, 4, 3, 8, 7, 6}, {3, 4, 5, 8, 6, 7, 2, 0, 1}, {6, 7, 8, 2, 1, 0, 5, 3, 4},
    {5, 3, 4, 7, 8, 6, 0, 1, 2}, {7, 8, 6, 2, 1, 0, 4, 3, 5}, {1, 2, 0, 3, 5, 4, 7, 6, 8},
    {8, 7, 6, 0, 2, 1, 5, 4, 3}, {2, 0, 1, 4, 3, 5, 6, 8, 7}, {4, 5, 3, 6, 7, 8, 0, 2, 1}};

namespace {

constexpr int16_t tile_width = 118, tile_height = 80;
constexpr int16_t max_view_radius = 30;
// The view centre may wander this far past the map's edges and no farther.
constexpr int32_t view_world_min = -512, view_world_max = 33280;

template <size_t N>
int16_t table_entry(const int16_t (&table)[N], int16_t index) {
  return index >= 0 && static_cast<size_t>(index) < N ? table[index] : -1;
}

bool on_map(int32_t x, int32_t y) { return tile_in_range(x, y); }
bool explored(int32_t x, int32_t y) { return tile_is_explored(static_cast<int>(x), static_cast<int>(y)); }

int16_t graphics_detail() { return settings.words[sw_graphics_detail]; }
bool full_detail() { return graphics_detail() < 1; }

short_rect make_rect(int32_t left, int32_t top, int32_t w, int32_t h) {
  short_rect r;
  set_rect(r, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w),
           static_cast<int16_t>(top + h));
  return r;
}

// The 118 x 80 cell (column, row) of a tile sheet.
short_rect tile_cell(int32_t column, int32_t row) {
  return make_rect(1 + 119 * column, 1 + 81 * row, tile_width, tile_height);
}

// The ambient tint of the current layer plus the tile's light: 0 light is 12 units darker.
void tile_tint(int32_t x, int32_t y, int16_t tint[3]) {
  const zone_map& m = current_zone_map();
  const int16_t light = static_cast<int16_t>(get_tile_light(x, y) * 3 - 12);
  for (int c = 0; c < 3; ++c) tint[c] = static_cast<int16_t>(m.ambient[c] + light);
}

bool tile_on_exit(int32_t x, int32_t y) {
  for (const int_rect& r : current_zone_map().exit_rects)
    if (r.left >= 0 && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return true;
  return false;
}

// The loaded sheet of a graphic, or null.
const kit::picture* sheet_picture(const graphic_spec& g) {
  const int16_t n = get_sprite(g);
  return n < 0 ? nullptr : sprite_cache[n].picture.get();
}

// Dark corner pieces of a wall tile.
enum corner_bits : uint8_t { corner_a = 1, corner_b = 2, corner_c = 4, corner_d = 8 };

// Which dark corners a wall tile shows; false when the tile is hidden.
bool wall_corners(int32_t x, int32_t y, int16_t terrain, uint8_t& corners) {
  corners = 0;
  const int16_t c = terrain >= 36 && terrain <= 70 ? static_cast<int16_t>(terrain - 35) : terrain;
  auto un = [&](int32_t dx, int32_t dy) { return !explored(x + dx, y + dy); };
  switch (c) {
    case 1:
    case 16:
    case 18:
    case 20:
    case 22:
    case 30:
    case 32:
    case 34:
      if (un(-1, 0)) corners |= corner_a;
      if (un(1, 0)) corners |= corner_d | corner_b;
      return true;
    case 2:
    case 17:
    case 19:
    case 21:
    case 23:
    case 31:
    case 33:
    case 35:
      if (un(0, -1)) corners |= corner_d;
      if (un(0, 1)) corners |= corner_b | corner_a;
      return true;
    case 3:
    case 11:
    case 24:
      if (un(1, 0) && un(0, 1)) corners |= corner_b | corner_a | corner_d;
      return true;
    case 4:
    case 25:
      if (un(-1, 1)) corners |= corner_a;
      if (un(1, 0) && un(0, -1)) corners |= corner_d | corner_c | corner_b;
      return true;
    case 5:
    case 26:
      if (un(1, 1)) corners |= corner_b;
      if (un(-1, 0) && un(0, -1)) corners |= corner_d | corner_a;
      return true;
    case 6:
    case 27:
      if (un(1, -1)) corners |= corner_d;
      if (un(-1, 0) && un(0, 1)) corners |= corner_b | corner_a | corner_c;
      return true;
    default: return explored(x + 1, y) && explored(x, y + 1) && explored(x + 1, y + 1);
  }
}

void draw_corner_pieces(uint8_t corners, const short_rect& t) {
  const kit::picture* pict = interface_picture(133);
  // B, A, C, D in that order, each a whole tile from the bottom row of the interface art.
  const struct {
    uint8_t bit;
    int16_t left;
  } pieces[] = {{corner_b, 358}, {corner_a, 1}, {corner_c, 120}, {corner_d, 239}};
  for (const auto& p : pieces)
    if (corners & p.bit)
      draw_graphic_clipped(pict, make_rect(p.left, 428, tile_width, tile_height), t, window_rect, 1, 0, 0);
}

// A tinted sprite cell through the effect passes, then the draw state back at its defaults.
void draw_tinted_cell(const kit::picture* pict, const short_rect& src, const short_rect& dest, const int16_t tint[3],
                      int16_t effects) {
  set_draw_tint(tint[0], tint[1], tint[2]);
  draw_graphic_with_effects(pict, src, dest, window_rect, 1, 0, 0, effects);
  reset_draw_state();
}

// The cell under the mouse for the combat grid: the hovered creature's centre cell, else the
// mouse point's cell; none while a modal window is open.
point hovered_grid_cell() {
  if (is_modal_window_open()) return point{-1, -1};
  const int16_t who = grid_hovered_who();
  if (who >= 0 && who < creature_slots) return get_who_center_cell(who);
  const point mouse = grid_mouse_point();
  if (mouse.x < 0) return point{-1, -1};
  const point w = screen_to_world(mouse.x, mouse.y);
  return world_to_cell(w.x, w.y);
}

}  // namespace

constinit area_aim_seam_table area_aim_seam;

int16_t wall_style_template(int16_t style) { return table_entry(wall_templates, style); }
int16_t ground_style_template(int16_t style) { return table_entry(ground_templates, style); }
int16_t blend_style_template(int16_t style) { return table_entry(blend_templates, style); }

void construct_map_drawing_tables() {
  shake_offset = point{0, 0};
  show_frame_rate = 0;
  frames_last_second = 0;
  debug_drawing_mode = 0;
  std::fill(&blend_cells[0][0][0], &blend_cells[0][0][0] + sizeof blend_cells / sizeof(int16_t), int16_t{-1});
}

int16_t get_view_radius() {
  const int32_t r = (rect_width(window_rect) / 236 * 7 + 7) / 4 + 1;
  return static_cast<int16_t>(std::clamp<int32_t>(r, 1, max_view_radius));
}

int16_t get_floor_layer(int32_t x, int32_t y, int16_t bit) {
  if (bit < 0 || bit > 7) return 0;
  if (!on_map(x, y)) return 1;
  return (current_zone_map().floor_layer[x][y] >> bit) & 1;
}

int16_t get_blend_cell(int32_t x, int32_t y, int16_t layer) {
  if (layer < 0 || layer > 7 || !on_map(x, y) || !get_floor_layer(x, y, layer)) return -1;
  auto has = [&](int32_t dx, int32_t dy) { return get_floor_layer(x + dx, y + dy, layer) != 0; };
  const bool n = has(0, -1), w = has(-1, 0), s = has(0, 1), e = has(1, 0);
  const bool nw = has(-1, -1), sw = has(-1, 1), se = has(1, 1), ne = has(1, -1);
  if (n && w && s && e) {
    if (nw && sw && se && ne) return 0;
    if (!nw && sw && se && ne) return 10;
    if (nw && !sw && se && ne) return 9;
    if (nw && sw && !se && ne) return 12;
    if (nw && sw && se && !ne) return 11;
    if (!nw && !ne && sw && se) return 7;
    if (!nw && !sw && se && ne) return 1;
    if (!nw && !sw && !se && !ne) return 3;
    if (!se && !ne && nw && sw) return 5;
  } else if (!n && w && s && e) {
    return 7;
  } else if (!w && n && s && e) {
    return 1;
  } else if (!s && n && w && e) {
    return 3;
  } else if (!e && n && w && s) {
    return 5;
  } else if (!n && !w && s && e) {
    if (se) return 8;
  } else if (!w && !s && n && e) {
    if (ne) return 2;
  } else if (!s && !e && n && w) {
    if (nw) return 4;
  } else if (!n && !e && w && s) {
    if (sw) return 6;
  }
  if (!full_detail()) return -1;
  return static_cast<int16_t>(13 + (x + y) % 2);
}

void build_blend_cells() {
  std::fill(&blend_cells[0][0][0], &blend_cells[0][0][0] + sizeof blend_cells / sizeof(int16_t), int16_t{-1});
  const int32_t reach = get_view_radius() + 1;
  const point v = view_center_tile;
  const bool minimum = graphics_detail() >= 2;
  for (int32_t x = v.x - reach; x <= v.x + reach; ++x)
    for (int32_t y = v.y - reach; y <= v.y + reach; ++y) {
      int16_t* cells = blend_cells[x - v.x + 50][y - v.y + 50];
      for (int16_t k = 0; k < blend_layer_count; ++k) {
        int16_t c = get_blend_cell(x, y, k);
        if (minimum && c > 0) c = 0;
        cells[k] = c;
      }
      // A lower layer under the same cell of a higher one would be covered anyway.
      for (int lo = 0; lo < blend_layer_count; ++lo)
        for (int hi = lo + 1; hi < blend_layer_count; ++hi)
          if (cells[lo] >= 0 && cells[lo] == cells[hi]) {
            cells[lo] = -1;
            break;
          }
    }
}

int16_t kept_blend_cell(int32_t x, int32_t y, int16_t layer) {
  const int32_t i = x - view_center_tile.x + 50, j = y - view_center_tile.y + 50;
  if (i < 0 || j < 0 || i >= blend_cells_side || j >= blend_cells_side || layer < 0 || layer > 7) return -1;
  return blend_cells[i][j][layer];
}

namespace {

// Set when the view was placed (zone entry, a load, a portrait's click, a screen closing) and
// the pointer has not since left the scrolling band at the window's edges. A pointer left
// resting on a screen's OK button at the window's foot, or where the last click before a zone
// change was made, must not carry the view off the party the moment the view was put on it.
bool edge_scroll_held = false;

// Where the seen tiles reach on the screen around a view point, in iso pixels (the screen less
// the screen centre plus the view point): the outermost pixels of the seen tiles whose rows lie
// in the game area (left, right) and of those whose columns lie in it (top, bottom). What lies
// off the game area's rows cannot fill its left or right edge, so it does not count there; with
// nothing seen across the game area, every seen tile counts.
struct seen_reach {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
};

// The iso box a seen tile's picture fills, as get_tile_screen_rect places it: 118 x 80 with its
// foot at the tile's far corner, moved by (1, 1). Right and bottom outside.
int_rect tile_iso_box(int32_t x, int32_t y) {
  const point foot = world_to_iso((x + 1) * 256, (y + 1) * 256);
  const int32_t left = foot.x - tile_width / 2 + 1, top = foot.y - tile_height + 1;
  return int_rect{top, left, top + tile_height, left + tile_width};
}

seen_reach reach_of_seen_tiles(const point& view) {
  const int_rect& b = current_zone_map().bounds;
  const int32_t left = std::clamp<int32_t>(b.left, 0, zone_tiles - 1);
  const int32_t right = std::clamp<int32_t>(b.right, left, zone_tiles - 1);
  const int32_t top = std::clamp<int32_t>(b.top, 0, zone_tiles - 1);
  const int32_t bottom = std::clamp<int32_t>(b.bottom, top, zone_tiles - 1);
  const short_rect& g = game_area_rect;
  // The game area in iso pixels at this view point.
  const int32_t rows_top = g.top - screen_center.y + view.y, rows_bottom = g.bottom - screen_center.y + view.y;
  const int32_t cols_left = g.left - screen_center.x + view.x, cols_right = g.right - screen_center.x + view.x;
  constexpr int32_t none_low = INT32_MAX, none_high = INT32_MIN;
  seen_reach in_band{none_low, none_low, none_high, none_high, false},
      all{none_low, none_low, none_high, none_high, false};
  for (int32_t x = left; x <= right; ++x)
    for (int32_t y = top; y <= bottom; ++y) {
      if (!explored(x, y)) continue;
      const int_rect t = tile_iso_box(x, y);
      all = seen_reach{std::min(all.left, t.left), std::min(all.top, t.top), std::max(all.right, t.right),
                       std::max(all.bottom, t.bottom), true};
      if (t.bottom > rows_top && t.top < rows_bottom) {
        in_band.left = std::min(in_band.left, t.left);
        in_band.right = std::max(in_band.right, t.right);
      }
      if (t.right > cols_left && t.left < cols_right) {
        in_band.top = std::min(in_band.top, t.top);
        in_band.bottom = std::max(in_band.bottom, t.bottom);
      }
    }
  if (!all.any) return all;
  if (in_band.left == none_low) in_band.left = all.left, in_band.right = all.right;
  if (in_band.top == none_low) in_band.top = all.top, in_band.bottom = all.bottom;
  in_band.any = true;
  return in_band;
}

// The view points along one axis at which the seen area's reach meets the game area's edges:
// from `low` its near edge lies on the game area's near edge, up to `high` where its far edge
// lies on the far one. Where the seen area is narrower than the game area the two swap, and
// the range holds the points that show it whole.
struct view_range {
  int32_t low, high;
};
view_range range_showing(int32_t seen_low, int32_t seen_high, int32_t area_low, int32_t area_high, int32_t centre) {
  const int32_t a = seen_low - (area_low - centre), b = seen_high - (area_high - centre);
  return view_range{std::min(a, b), std::max(a, b)};
}

// One axis of a scroll from `from` toward `to`: inside the range it goes all the way, stopping at
// the range's end; from outside it may come back toward the range but goes no farther out.
int32_t bounded_scroll(int32_t from, int32_t to, const view_range& r) {
  if (to > from) return std::min(to, std::max(from, r.high));
  if (to < from) return std::max(to, std::min(from, r.low));
  return to;
}

void place_view(int32_t x, int32_t y) {
  view_center = point{x, y};
  view_iso_point = world_to_iso(x, y);
}

// The share of the game area (0-1) that shows black at a view point: sampled every 16 pixels,
// a sample black where the tile under it is off the layer's bounds or never seen.
float black_share(const point& view) {
  const short_rect& g = game_area_rect;
  const int_rect& b = current_zone_map().bounds;
  constexpr int32_t step = 16;
  int32_t samples = 0, black = 0;
  for (int32_t py = g.top + step / 2; py < g.bottom; py += step)
    for (int32_t px = g.left + step / 2; px < g.right; px += step) {
      const int32_t ix = px - screen_center.x + view.x, iy = py - screen_center.y + view.y;
      const int32_t wx = ix * 32 / 15 + iy * 16 / 5, wy = -ix * 32 / 15 + iy * 16 / 5;
      const int32_t tx = wx >> 8, ty = wy >> 8;
      ++samples;
      if (tx < b.left || tx > b.right || ty < b.top || ty > b.bottom || !explored(tx, ty)) ++black;
    }
  return samples > 0 ? static_cast<float>(black) / static_cast<float>(samples) : 0.0f;
}

// Along a side of the seen area that runs slantwise across the screen, its outermost tile can
// meet a game area's edge while the side leaves a wedge of black over much of the screen: a
// scroll may leave at most this share of the game area black, or no more than it showed
// already (a view placed by a script). A corner of a seen area drawn as a diamond at an edge of
// the game area leaves about a fifth to a quarter black beside it. A seen area smaller than the
// game area, kept whole on it, shows the same black wherever it stands, but for the sampling's
// wobble as it moves.
constexpr float most_black_share = 1.0f / 3.0f;
constexpr float black_share_wobble = 0.02f;

bool black_allowed(const point& from, const point& to, bool seen_whole) {
  const float after = black_share(to);
  if (after <= most_black_share) return true;
  return after <= black_share(from) + (seen_whole ? black_share_wobble : 0.0f);
}

}  // namespace

void scroll_view(int32_t dx, int32_t dy) {
  int32_t sx = view_iso_point.x + dx, sy = view_iso_point.y + dy;
  // Past the seen area there is only black: the view goes no farther than where the seen
  // area's edge meets the game area's edge, so black fills no more than the notches between
  // the tiles along it, and no farther into a wedge of black beside a slanting side of it.
  // Each axis is held by what lies across the game area at the view point it moves to; a view
  // placed beyond (by a script) may scroll back but no farther out.
  if (const seen_reach seen = reach_of_seen_tiles(point{sx, sy}); seen.any) {
    const short_rect& g = game_area_rect;
    sx = bounded_scroll(view_iso_point.x, sx, range_showing(seen.left, seen.right, g.left, g.right, screen_center.x));
    const seen_reach across = reach_of_seen_tiles(point{sx, sy});
    sy = bounded_scroll(view_iso_point.y, sy,
                        range_showing(across.top, across.bottom, g.top, g.bottom, screen_center.y));
    // A step into a wedge of black is refused, or kept to the one axis the black allows.
    const point from = view_iso_point;
    const bool whole = seen.right - seen.left <= rect_width(g) && across.bottom - across.top <= rect_height(g);
    if (!black_allowed(from, point{sx, sy}, whole)) {
      if (sx != from.x && sy != from.y && black_allowed(from, point{sx, from.y}, whole))
        sy = from.y;
      else if (sx != from.x && sy != from.y && black_allowed(from, point{from.x, sy}, whole))
        sx = from.x;
      else
        return;
    }
  }
  const int32_t wx = sx * 32 / 15 + sy * 16 / 5;
  const int32_t wy = -sx * 32 / 15 + sy * 16 / 5;
  if (wx < view_world_min || wx > view_world_max || wy < view_world_min || wy > view_world_max) return;
  view_iso_point = point{sx, sy};
  view_center = point{wx, wy};
}

void set_view_center(int32_t x, int32_t y) {
  place_view(x, y);
  edge_scroll_held = true;
}

void hold_edge_scroll() { edge_scroll_held = true; }

int16_t edge_scroll_step() {
  switch (settings.words[sw_scroll_speed]) {
    case 2: return 8;
    case 1: return 32;
    default: return 16;
  }
}

void scroll_view_at_edges(int32_t mx, int32_t my) {
  if (cutscene_running) return;
  const int32_t s = edge_scroll_step();
  const short_rect& g = game_area_rect;
  const bool up = my < 30 || my < g.top - 100;
  const bool left = mx < 30 || mx < g.left - 100;
  const bool down = my > window_rect.bottom - 30 || my > g.bottom + 100;
  const bool right = mx > window_rect.right - 30 || mx > g.right + 100;
  if (edge_scroll_held) {
    if (!up && !left && !down && !right) edge_scroll_held = false;
    return;
  }
  // Behind the whole map (Tab) the view is not seen, and must not wander off unseen.
  if (whole_map_view) return;
  if (up) scroll_view(0, -s);
  if (left) scroll_view(-2 * s, 0);
  if (down) scroll_view(0, s);
  if (right) scroll_view(2 * s, 0);
}

short_rect get_tile_screen_rect(int32_t x, int32_t y) {
  short_rect r = get_sprite_screen_rect(get_tile_rect(x, y), tile_width, tile_height);
  offset_rect(r, 1, 1);
  return r;
}

void draw_grid_cell(const short_rect& t, int32_t cx, int32_t cy) {
  constexpr int16_t w = 58, h = 40;
  int32_t left = t.left + (tile_width - w) / 2, top = t.top;
  if ((cx & 1) && !(cy & 1)) {
    left = t.right - w;
    top = t.top + (tile_height - h) / 2;
  } else if (!(cx & 1) && (cy & 1)) {
    left = t.left;
    top = t.top + (tile_height - h) / 2;
  } else if ((cx & 1) && (cy & 1)) {
    top = t.bottom - h;
  }
  const short_rect dest = make_rect(left, top, w, h);
  const kit::picture* pict = interface_picture(133);
  const point hovered = hovered_grid_cell();
  const bool area_mode = ui_mode == ui_mode_pick_area;
  // Aiming an area: the ability's target point follows the mouse's cell (its centre).
  if (area_mode) {
    const point mouse = grid_mouse_point();
    if (mouse.x >= 0) {
      const point w = screen_to_world(mouse.x, mouse.y);
      const point cell = world_to_cell(w.x, w.y);
      area_aim_seam.set_target(cell.x * 128 + 64, cell.y * 128 + 64);
    }
  }
  if ((hovered.x == cx && hovered.y == cy) || (area_mode && area_aim_seam.affects_cell(cx, cy))) {
    set_draw_alpha(1.0f);
    draw_graphic_clipped(pict, make_rect(60, 142, w, h), dest, window_rect, 1, 0, 0);
    reset_draw_state();
    return;
  }
  const uint8_t flags = cell_in_range(cx, cy) ? get_cell_flags(cx, cy) : cell_flag_wall;
  if (flags & cell_flag_wall) return;
  float alpha = 1.0f;
  if (flags & cell_flag_neutral) {
    set_draw_tint(-12, -12, 0);
  } else if (flags & cell_flag_friend) {
    set_draw_tint(-12, 0, -12);
  } else if (flags & cell_flag_hostile) {
    set_draw_tint(0, -12, -12);
  } else if (flags & cell_flag_near_hostile) {
    set_draw_tint(0, -16, -16);
    alpha = 0.7f;
  } else if (flags & cell_flag_near_friend) {
    set_draw_tint(-16, 0, -16);
    alpha = 0.7f;
  } else {
    if (!settings.words[sw_full_combat_grid]) return;
    int16_t who = -1;
    if (rect_is_passable(get_cell_rect(cx, cy), &who, false))
      set_draw_tint(-16, -25, -25);
    else
      set_draw_tint(0, -31, -31);
    alpha = 0.7f;
  }
  set_draw_alpha(alpha);
  draw_graphic_clipped(pict, make_rect(1, 142, w, h), dest, window_rect, 1, 0, 0);
  reset_draw_state();
}

void draw_fog_edges(int32_t x, int32_t y, const short_rect& t, int16_t pass) {
  if (!full_detail()) return;
  const kit::picture* pict = interface_picture(128);
  auto un = [&](int32_t dx, int32_t dy) { return !explored(x + dx, y + dy); };
  auto ex = [&](int32_t dx, int32_t dy) { return explored(x + dx, y + dy); };
  auto piece = [&](int16_t offset) {
    draw_graphic_clipped(pict, make_rect(1 + offset, 910, tile_width, tile_height), t, window_rect, 1, 0, 0);
  };
  constexpr int32_t last = zone_tiles - 1;
  if (pass == 0) {
    if (y == 0 || un(0, -1)) piece(119);
    if (x > 0 && y > 0 && un(-1, -1) && ex(-1, 0) && ex(0, -1)) piece(714);
    if (x == 0 || un(-1, 0)) piece(0);
    return;
  }
  if (y == last || un(0, 1)) piece(238);
  if (x == last || un(1, 0)) piece(357);
  if (x < last && y > 0 && un(1, -1) && ex(1, 0) && ex(0, -1)) piece(595);
  if (x > 0 && y < last && un(-1, 1) && ex(-1, 0) && ex(0, 1)) piece(476);
  if (x < last && y < last && un(1, 1) && ex(1, 0) && ex(0, 1)) piece(833);
}

bool draw_terrain() {
  view_center_tile = world_to_tile(view_center.x, view_center.y);
  build_blend_cells();
  const zone_map& m = current_zone_map();
  const int32_t r = get_view_radius();
  const point v = view_center_tile;
  const int16_t phase_step = static_cast<int16_t>(std::clamp(ui_phase / 85, 0, 2));
  for (int32_t x = v.x - r; x <= v.x + r; ++x)
    for (int32_t y = v.y - r; y <= v.y + r; ++y) {
      const short_rect t = get_tile_screen_rect(x, y);
      if (!rects_overlap(t, window_rect)) continue;
      // Off the map or never seen: nothing at all.
      if (!on_map(x, y) || (!explored(x, y) && get_tile_visibility(x, y) == 0)) continue;
      int16_t tint[3];
      tile_tint(x, y, tint);
      const int16_t terrain = m.terrain[x][y];
      const terrain_type_record* tr = terrain >= 0 && terrain < num_terrain_types ? &terrain_types[terrain] : nullptr;
      const bool suppress_floor = tr && tr->suppress_floor;
      uint8_t corners = 0;
      if (terrain_is_wall(x, y) && !wall_corners(x, y, terrain, corners)) continue;

      const uint8_t floor = m.floor[x][y];
      // Floor 0 shows the ground alone and 255 is no floor; a floor type without a picture
      // draws no decoration rather than ending the pass.
      const bool has_floor = floor > 0 && floor < 255 && !graphic_spec_unset(floor_types[floor].graphic);
      graphic_spec floor_graphic;
      int16_t column = 0, row = 0;
      const kit::picture* floor_pict = nullptr;
      if (has_floor) {
        const floor_type_record& f = floor_types[floor];
        floor_graphic = f.graphic;
        floor_graphic.appearadj = 0;
        column = f.which_icon;
        pick_floor_59_icon(x, y, &floor_graphic.sheet, &column);
        const int16_t tn = floor_graphic.template_num;
        if (tn >= 0 && tn < num_graphic_templates && graphic_templates[tn].all_in_one_sheet) {
          row = floor_graphic.sheet;
          floor_graphic.sheet = 0;
        }
        floor_pict = sheet_picture(floor_graphic);
        if (!floor_pict) return false;
      }

      const bool visible_now = get_tile_visibility(x, y) > 0;
      const bool exit_tile = tile_on_exit(x, y);
      if (!visible_now)
        for (int16_t& c : tint) c = static_cast<int16_t>(c - 9);
      if (exit_tile) {
        tint[0] = static_cast<int16_t>(tint[0] - 5);
        tint[1] = static_cast<int16_t>(tint[1] - 5);
      }
      if (!suppress_floor) {
        graphic_spec ground;
        ground.template_num = ground_style_template(m.ground_graphic);
        if (ground.template_num >= 0)
          if (const kit::picture* p = sheet_picture(ground)) {
            const int32_t n = (y % 3) * 3 + x % 3;
            draw_tinted_cell(p, tile_cell(n % 4, n / 4), t, tint, m.ground_coloradj);
          }
        for (int16_t k = 0; k < blend_layer_count; ++k) {
          const int16_t cell = kept_blend_cell(x, y, k);
          if (cell < 0) continue;
          graphic_spec blend;
          blend.template_num = blend_style_template(m.overlay_graphic[k]);
          if (blend.template_num < 0) continue;
          if (k == 3 || k == 4) blend.template_num = static_cast<int16_t>(blend.template_num + phase_step);
          const kit::picture* p = sheet_picture(blend);
          if (!p) continue;
          const int32_t n = cell == 0 ? blend_variants[x % 9][y % 9] : cell + 8;
          draw_tinted_cell(p, tile_cell(n % 4, n / 4), t, tint, m.overlay_coloradj[k]);
        }
      }
      if (floor_pict) {
        // Fetched again: a ground or blend sheet that failed to load above empties the cache
        // to make room, which frees the floor sheet fetched before it.
        floor_pict = sheet_picture(floor_graphic);
        if (!floor_pict) return false;
        const short_rect src = tile_cell(column, row);
        set_draw_tint(tint[0], tint[1], tint[2]);
        draw_graphic(floor_pict, src, t, 1, 0, 0);
        if (exit_tile) {
          set_draw_alpha(0.5f);
          draw_graphic(floor_pict, src, t, 1, 1, 0);
        }
        reset_draw_state();
      }
      draw_corner_pieces(corners, t);
      if (is_combat() && visible_now) {
        const int32_t cx = 2 * x, cy = 2 * y;
        if (!(corners & corner_c)) draw_grid_cell(t, cx, cy);
        if (!(corners & corner_d)) draw_grid_cell(t, cx + 1, cy);
        if (!(corners & corner_a)) draw_grid_cell(t, cx, cy + 1);
        if (!(corners & corner_b)) draw_grid_cell(t, cx + 1, cy + 1);
      }
      draw_fog_edges(x, y, t, 0);
      if (terrain == 0 || terrain == 235) draw_fog_edges(x, y, t, 1);
    }
  return true;
}

namespace {

// The creature or object under the mouse once more, in red.
void draw_hovered_highlight() {
  if (hovered_who < 0) return;
  set_draw_tint(31, 0, 0);
  if (who_is_char(hovered_who))
    draw_creature(hovered_who, creature_draw_highlight);
  else if (who_is_object(hovered_who))
    draw_object(map_objects[hovered_who - first_object_who], true);
  reset_draw_state();
}

// Debug labels near the view tile: mode 1 every creature and object, mode 2 the selected
// creature only.
void draw_debug_labels(int16_t mode) {
  const int32_t ox = view_center_tile.x * 256, oy = view_center_tile.y * 256;
  auto near = [&](const map_body& b) { return dist_max_axis(b.position.x, b.position.y, ox, oy) <= 1024; };
  for (int16_t slot = 0; slot < creature_slots; ++slot) {
    const creature_record& c = creatures[slot];
    if (!char_on_current_layer(c) || !near(c.body)) continue;
    if (mode == 2 && slot != get_selected_pc()) continue;
    draw_creature_debug_label(slot, slot);
  }
  if (mode != 1) return;
  for (int16_t slot = 0; slot < map_object_slots; ++slot) {
    const map_object_record& o = map_objects[slot];
    if (!object_on_current_layer(o) || !near(o.body)) continue;
    draw_object_debug_number(o);
  }
}

}  // namespace

void draw_zone_view() {
  // The terrain pass is a kept layer: the 2D back end shows its last picture again, or moves
  // it with the view, whenever the pass draws exactly what it drew before. Its origin is
  // where the iso origin lies in the window, so that a scroll is seen as a move.
  kit::window* w = kit::window::current();
  if (w)
    w->begin_kept_layer(static_cast<float>(screen_center.x - view_iso_point.x + shake_offset.x),
                        static_cast<float>(screen_center.y - view_iso_point.y + shake_offset.y));
  draw_terrain();
  if (w) w->end_kept_layer();
  draw_sorted_list();
  if (debug_drawing_mode == 1) {
    const int32_t cx = view_center.x / 64, cy = view_center.y / 64;
    for (int32_t px = cx - 20; px < cx + 20; ++px)
      for (int32_t py = cy - 20; py < cy + 20; ++py) {
        if (!path_cell_is_blocked(px, py, false)) continue;
        const point s = world_to_screen(px * 64 + 32, py * 64 + 32);
        fill_rect_clipped(make_rect(s.x - 2, s.y - 2, 4, 4), window_rect, 25, 25, 25, 1.0f);
      }
    const short_rect marker = world_rect_to_screen_rect(make_int_rect(14112, 8224, 14115, 8227));
    fill_rect_clipped(marker, window_rect, 0, 25, 25, 1.0f);
  }
  draw_hovered_highlight();
  if (drag_select_on) {
    fill_rect_clipped(drag_select_rect, window_rect, 31, 31, 31, 0.2f);
    frame_rect_clipped(drag_select_rect, window_rect, 31, 31, 31, 0.9f);
  }
  if (debug_drawing_mode == 1 || debug_drawing_mode == 2) draw_debug_labels(debug_drawing_mode);
}
