#pragma once
// The depth-sorted draw list: everything that stands on the isometric map (walls, creatures,
// map objects, floor items, missiles, special effects, floating texts and ground markers) is
// drawn from one list so that nearer things cover farther ones. The world tick rebuilds the
// list when anything moved; every frame draws it in its stored order after the terrain pass,
// each wall piece chosen per tile by the autotile rules from the explored state around it.
//
// The order is not a strict weak ordering (int_rect_in_front can hold both ways for crossing
// boxes), so the list is sorted by exchanges with a cap, never by std::sort.
#include <cstdint>

#include "world/geometry.h"

struct zone_map;

constexpr int draw_list_size = 1200;
// More entries than this at the end of a build sets draw_list_overflow.
constexpr int draw_list_overflow_count = 1198;
// Ground markers and floor items together stay below this many entries.
constexpr int draw_list_marker_item_cap = 1000;
// The sort gives up after this many exchanges and the list is drawn as it stands.
constexpr int draw_list_max_exchanges = 60000;

// Entry ids: the base plus the slot; walls 100000 + x * 1000 + y.
constexpr int32_t draw_id_creature = 7000;
constexpr int32_t draw_id_missile = 8000;
constexpr int32_t draw_id_object = 9000;
constexpr int32_t draw_id_sfx = 10000;
constexpr int32_t draw_id_item = 11000;
constexpr int32_t draw_id_marker = 12000;
constexpr int32_t draw_id_wall = 100000;
// The depth key before a class is chosen.
constexpr int32_t draw_depth_unset = 9000000;

// The list: five parallel arrays (fixed globals) and a count.
extern int32_t draw_list_id[draw_list_size];         // -1 empty
extern int32_t draw_list_kind[draw_list_size];       // id / 1000; walls 100 and above
extern int32_t draw_list_depth[draw_list_size];      // class x 1,000,000 + tile x x 1000 + tile y
extern int_rect draw_list_box[draw_list_size];       // world box
extern uint8_t draw_list_fits_tile[draw_list_size];  // the box lies inside its tile
extern int16_t draw_list_count;
// Set by a build that ends with more than 1198 entries; while set, ground markers other than
// destination rings are left out. Cleared by the sprite-cache reset.
extern uint8_t draw_list_overflow;
// Exchanges made by the last sort (for tests and the benchmark).
extern int32_t draw_list_last_exchanges;
// The length of the round of exchanges the last sort found repeating for ever and skipped to
// its cap; 0 when it found none (for tests).
extern int32_t draw_list_last_repeat;

// Depth classes: lower classes are drawn first.
constexpr int32_t depth_class_open_wall = 2;
constexpr int32_t depth_class_marker = 4;
constexpr int32_t depth_class_flat_object = 6;
constexpr int32_t depth_class_floor_item = 8;
constexpr int32_t depth_class_standing = 9;
constexpr int32_t depth_class_floating_text = 10;

// Refreshes every screen box, fills and sorts the list.
void build_draw_list();
// Sorts entries 0 .. draw_list_count - 1 in place by exchanges (exposed for tests).
void sort_draw_list();
// True when entry b must be drawn before entry a.
bool must_draw_before(int a, int b);
// Draws every entry in list order, then the light pools.
void draw_sorted_list();
void draw_light_pools();
// One light sprite (pool 0-9 of interface picture 135) centred on r, at the alpha and tint;
// nothing at graphics quality Partial or Minimum.
void draw_light_pool(const short_rect& r, int16_t index, float alpha, int16_t red, int16_t green, int16_t blue);
// Arrows toward hostile creatures outside the game area, combat bars and hover labels.
void draw_offscreen_arrows();
// The source rectangle of light pool n; empty for pool 1 and numbers outside 0-9.
short_rect light_pool_source(int16_t index);

// The wall piece a tile's terrain becomes by the explored state around it (the autotile
// rules); other pieces unchanged.
int16_t autotile_wall_piece(int32_t x, int32_t y, int16_t piece);
// Where a wall piece's picture comes from, after the wall styles and the variation by tile.
struct wall_sprite {
  int16_t template_num = -1;  // -1 nothing drawn
  int16_t sheet = 0;
  int16_t column = 0;
  int16_t effects = 0;
};
// On the current layer's map, or on the map `m` (the data checker looks at zones not in play).
wall_sprite choose_wall_sprite(int32_t x, int32_t y, int16_t piece);
wall_sprite choose_wall_sprite(const zone_map& m, int32_t x, int32_t y, int16_t piece);

// Start-of-run state: the list empty, the overflow flag clear.
void construct_draw_list_tables();
