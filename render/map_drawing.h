#pragma once
// The isometric map of a frame; the whole frame, the interface over the map, is
// ui/screen_drawing.h. Inside a zone the map is drawn in two passes: draw_terrain lays down
// every visible tile's ground, blend layers, floor decoration, dark corners, combat grid and
// fog edges, and the depth-sorted draw list (render/draw_list.h) then puts walls, creatures,
// objects, items and effects on top. This module also moves the view: its centre, scrolling by keys and at the
// screen edges, and how many tiles are drawn around it.
//
// A tile is drawn as a 118 x 80 pixel diamond; tile art lies in cells 119 x 81 pixels, the
// cell (column c, row r) at (1 + 119c, 1 + 81r).
#include <cstdint>

#include "world/geometry.h"

// A translation of the whole frame in pixels, set by the ability engine to shake the screen.
extern point shake_offset;

// Blend-layer cell of each tile around the view tile: tile (x, y) at
// [x - view x + 50][y - view y + 50], layer 0-6; -1 none.
constexpr int blend_cells_side = 100;
constexpr int blend_layer_count = 7;
extern int16_t blend_cells[blend_cells_side][blend_cells_side][8];

// The zone style tables: a zone layer's settings index these.
constexpr int wall_template_count = 14;
constexpr int ground_template_count = 6;
constexpr int blend_template_count = 26;
extern const int16_t wall_templates[wall_template_count];
extern const int16_t ground_templates[ground_template_count];
extern const int16_t blend_templates[blend_template_count];
// The template a style index names, or -1 for an index outside its table.
int16_t wall_style_template(int16_t style);
int16_t ground_style_template(int16_t style);
int16_t blend_style_template(int16_t style);
// Calls mark(template) with every template the current zone's two layers draw their walls,
// ground and blend layers from (each wall style's template and the one after it).
template <typename Mark>
void for_each_zone_style_template(Mark&& mark);

// The fully covered blend variant of tile (x, y): row x mod 9, column y mod 9.
extern const uint8_t blend_variants[9][9];

// Tiles drawn on each side of the view tile: ((window width) / 236 x 7 + 7) / 4 + 1, at most
// 30 (the reach of the blend cells and the draw list).
int16_t get_view_radius();
// Nonzero when the layer bit 0-7 is set on the tile of the current layer; 0 for a bit outside
// 0-7, 1 for a tile off the map.
int16_t get_floor_layer(int32_t x, int32_t y, int16_t bit);
// The blend cell of a tile on layer k: -1 off the map or without the layer, else 0-14 by its
// eight neighbours.
int16_t get_blend_cell(int32_t x, int32_t y, int16_t layer);
void build_blend_cells();
// The blend cell kept for a tile near the view tile; -1 outside the kept square.
int16_t kept_blend_cell(int32_t x, int32_t y, int16_t layer);

// The view. A scroll stops where the edge of what the party has seen on this layer meets the
// game area's edge (a seen area smaller than the game area stays whole in it), each axis by the
// seen tiles across the game area; a view placed beyond only scrolls back toward it.
void scroll_view(int32_t dx, int32_t dy);
// Places the view; edge scrolling then waits until the pointer has left the window's edges.
void set_view_center(int32_t x, int32_t y);
// Edge scrolling waits until the pointer has left the window's edges, as after a placement:
// called when the world runs again after a screen stopped it.
void hold_edge_scroll();
// One 32-millisecond view step of scrolling by the mouse at the window's edges; nothing while
// the whole map (Tab) covers the view or the pointer still rests where it was when the view was
// placed or a screen closed.
void scroll_view_at_edges(int32_t mouse_x, int32_t mouse_y);
// The step of edge scrolling for the Scrolling Speed setting: 16 normal, 32 fast, 8 slow.
int16_t edge_scroll_step();

// The screen rectangle of a 118 x 80 sprite standing on the tile, moved by (1, 1).
short_rect get_tile_screen_rect(int32_t x, int32_t y);
// One quarter-tile cell (128-unit cell cx, cy) of the combat grid inside tile rectangle t.
void draw_grid_cell(const short_rect& t, int32_t cx, int32_t cy);
// Dark edges of tile (x, y) toward unexplored neighbours; pass 0 the back edges, pass 1 the
// front ones.
void draw_fog_edges(int32_t x, int32_t y, const short_rect& t, int16_t pass);

// The terrain pass; false when it stopped early because a floor sheet could not be had.
bool draw_terrain();
// The zone's map: terrain, the sorted list, the highlights and overlays above them.
void draw_zone_view();

// Whether the frame-rate meter ("fps") is on, and the frames counted in the last second.
extern uint8_t show_frame_rate;
extern int16_t frames_last_second;
// The debug drawing mode cycled by "ddraw": 0 off, 1 everything, 2 selected creatures.
extern int16_t debug_drawing_mode;

// Start-of-run state: view offsets and blend cells cleared.
void construct_map_drawing_tables();

// ---- template definitions -----------------------------------------------------------------

#include "world/zone.h"

template <typename Mark>
void for_each_zone_style_template(Mark&& mark) {
  for (const zone_map& m : current_zone_record.maps) {
    for (int16_t style : m.wall_graphic) {
      const int16_t t = wall_style_template(style);
      if (t < 0) continue;
      mark(t);
      mark(static_cast<int16_t>(t + 1));
    }
    const int16_t g = ground_style_template(m.ground_graphic);
    if (g >= 0) mark(g);
    for (int k = 0; k < blend_layer_count; ++k) {
      const int16_t b = blend_style_template(m.overlay_graphic[k]);
      if (b >= 0) mark(b);
    }
  }
}
