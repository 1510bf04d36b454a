#pragma once
// Everything that stops movement or sight on the current layer, as axis-aligned rectangles in
// world units filed by 2048-unit blocks (8 x 8 tiles), so that a box or a line is tested only
// against the few rectangles near it. The same rebuild refreshes two finer grids derived from
// them: the cell flags (128-unit cells, with the creatures standing there) and the two
// path-cell bit maps (64-unit cells) that the pathfinder reads.
//
// Edits to the map mark a region dirty (mark_blockage_dirty); the region is rebuilt before the
// next test that needs it (refresh_dirty_blockage).

#include <cstdint>

#include "world/geometry.h"

constexpr int blockage_block_size = 2048;  // world units per block side
constexpr int blockage_blocks = 16;        // blocks per side of a layer
constexpr int blockage_list_size = 80;     // rectangles per block and kind
constexpr int cells_per_side = 256;        // 128-unit cells
constexpr int path_cells_per_side = 512;   // 64-unit path cells
constexpr int path_cell_map_bytes = path_cells_per_side / 8 * path_cells_per_side;

// Blockage types of a rectangle.
constexpr int16_t blockage_sight = 1;
constexpr int16_t blockage_movement = 2;
constexpr int16_t blockage_both = 3;

// Cell flag bits.
constexpr uint8_t cell_flag_wall = 0x01;     // the cell's box is not passable by map blockage
constexpr uint8_t cell_flag_friend = 0x02;   // a friendly-side creature has its centre here
constexpr uint8_t cell_flag_hostile = 0x04;  // a hostile-side creature
constexpr uint8_t cell_flag_neutral = 0x08;  // a neutral creature (attitude 4)
constexpr uint8_t cell_flag_near_friend = 0x10;
constexpr uint8_t cell_flag_near_hostile = 0x20;

// One block's rectangles of one kind: the used entries first, the rest (-1, -1, -1, -1).
struct blockage_list {
  int_rect rects[blockage_list_size];
  int16_t count;
};

// The zone world area, (0, 0, 32768, 32768): every rectangle is cut to it first.
extern int_rect zone_world_area;
// Indexed [bx][by].
extern blockage_list sight_blockage[blockage_blocks][blockage_blocks];
extern blockage_list movement_blockage[blockage_blocks][blockage_blocks];
// The pending change and whether one is set.
extern int_rect pending_blockage_rect;
extern bool pending_blockage_set;
// [cx * 256 + cy].
extern uint8_t cell_flags[cells_per_side * cells_per_side];
// Cell (x, y) is bit (x mod 8) of byte (x / 8) * 512 + y.
extern uint8_t terrain_path_cells[path_cell_map_bytes];   // map blockage only
extern uint8_t occupied_path_cells[path_cell_map_bytes];  // map blockage and creatures

// Start-of-run state: every table zero, nothing pending.
void construct_blockage_tables();
// Every rectangle entry (-1, -1, -1, -1), both path-cell maps and all cell flags 0.
void clear_blockage();
// The pending change grows to hold r.
void mark_blockage_dirty(const int_rect& r);
// Rebuilds the pending change, if any, and clears it.
void refresh_dirty_blockage();
// Rebuilds the rectangle lists of every block r touches (cut to the zone), then the cell maps.
void rebuild_blockage(const int_rect& r);
void rebuild_cell_maps(const int_rect& r);

// Whether a world box is free of movement blockage and, with `creatures`, of blocking
// creatures. What blocks goes to who_out (an object's who-id, a creature slot, or -1).
bool rect_is_passable(const int_rect& box, int16_t* who_out, bool creatures);
// The first creature on the current layer that takes part in blockage whose box meets the box.
bool get_char_in_rect(const int_rect& box, int16_t* slot_out);
// The first creature on the current layer whose box holds the point; -1 out when none.
bool get_char_at_point(int32_t x, int32_t y, int16_t* slot_out);
// A segment against sight (mode 0), movement (1) or both (2), both ends moved by (dx, dy).
// Lines of 4096 units or more are blocked whatever lies between.
bool line_is_blocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t mode, bool creatures, int32_t dx,
                     int32_t dy);
// Whether a w x h box can slide straight from point 1 to point 2.
bool can_move_straight(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h, bool creatures);

// Path cells; look-ups outside the 512 x 512 grid count as blocked, edits there do nothing.
void set_path_cell_blocked(int32_t x, int32_t y, bool creature_only);
void clear_path_cell(int32_t x, int32_t y);
bool path_cell_is_blocked(int32_t x, int32_t y, bool terrain_only);
bool any_path_cell_blocked(int32_t x, int32_t y, int32_t w, int32_t h, bool terrain_only);

// The flag byte of a cell; a cell outside the grid reads as a wall.
uint8_t get_cell_flags(int32_t cx, int32_t cy);
