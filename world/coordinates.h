#pragma once
// The three grids of the world and the isometric mapping between the world and the screen.
//
// World units: 256 per tile (128 x 128 tiles per layer, coordinates 0-32767). A cell is half a
// tile, 128 units (256 x 256 per layer): combat spots, cell flags and combat distances. The
// screen shows the world as x' = (x - y) * 15 / 64, y' = (x + y) * 10 / 64 around the view
// centre, so one tile spans 120 pixels across and 80 down its diagonals.

#include <cstdint>

#include "world/geometry.h"

// View state. The map drawing moves the view (set_view_center, scroll_view) and the window
// layout sets the screen centre; everything here only reads them.
extern point view_center;       // world point drawn at the screen centre
extern point view_iso_point;    // world_to_iso of the view centre (the scroll position)
extern point screen_center;     // screen point where the view centre is drawn
extern point view_center_tile;  // the view centre's tile

// The view state back at (0, 0) (part of the start-of-run construction).
void construct_coordinates_tables();

// Tiles.
point world_to_tile(int32_t x, int32_t y);  // arithmetic shift: -1 lies in tile -1
point get_tile_center(int32_t tx, int32_t ty);
int_rect get_tile_rect(int32_t tx, int32_t ty);
int_rect get_tile_rect_at(int32_t x, int32_t y);  // division toward zero
bool tile_in_range(int32_t tx, int32_t ty);
// The point lies in the current layer's bounds, their last row and column of tiles included.
bool loc_in_map_bounds(int32_t x, int32_t y);

// Cells.
point world_to_cell(int32_t x, int32_t y);  // division toward zero: -1 lies in cell 0
point get_cell_corner(int32_t cx, int32_t cy);
int_rect get_cell_rect(int32_t cx, int32_t cy);
int_rect get_cell_rect_at(int32_t x, int32_t y);
point snap_point_to_cell(int32_t x, int32_t y);
bool cell_in_range(int32_t cx, int32_t cy);
// The cell's flags have any of 1, 2, 4, 8; a cell off the grid counts as blocked.
bool cell_is_blocked(int32_t cx, int32_t cy);
// Side 0 (the party's): the cell borders a hostile creature; side 2: a friendly one.
bool cell_next_to_foe(int32_t cx, int32_t cy, int side);
int who_cell_dist_max_axis(int16_t a, int16_t b);
int who_cell_dist_approx(int16_t a, int16_t b);

// Screen.
point world_to_iso(int32_t x, int32_t y);
point world_to_screen(int32_t x, int32_t y);
point screen_to_world(int32_t sx, int32_t sy);
short_rect world_rect_to_screen_rect(const int_rect& r);
// A w x h picture standing on the world box: its feet at the box's bottom-right corner.
short_rect get_sprite_screen_rect(const int_rect& box, int w, int h);

// A point moved n units in direction 0-7: 0 up (y - n), 1 up-left, 2 left, 3 down-left,
// 4 down, 5 down-right, 6 right, 7 up-right. Any other direction leaves the point as it is.
point offset_loc_by_dir(int32_t x, int32_t y, int16_t direction, int32_t n);
