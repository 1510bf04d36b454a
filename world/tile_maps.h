#pragma once
// Per-tile maps of the current zone layer derived from the zone record and the creatures:
// the regions of the second layer, what the party sees now and has ever seen in this visit,
// how bright each tile is; and small tile queries for movement, scripts, drawing and the
// automap. Every map is 128 x 128 bytes indexed [x][y], rebuilt at zone entry and after
// loading. Tiles outside the map are answered for, never indexed.

#include <cstdint>

#include "world/geometry.h"
#include "world/zone.h"

extern uint8_t region_map[zone_tiles][zone_tiles];     // region code, 0 none
extern uint8_t visible_tiles[zone_tiles][zone_tiles];  // 0 unseen, 1 a corner, 2 the centre
extern uint8_t previous_visible_tiles[zone_tiles][zone_tiles];
extern uint8_t explored_tiles[zone_tiles][zone_tiles];  // 1 seen in this zone visit
extern uint8_t light_map[zone_tiles][zone_tiles];       // 0-4

// Start-of-run state: every map 0.
void construct_tile_maps_tables();

// Regions (second layer only). Rectangles are clipped to the map; codes above 255 are not
// painted (the map holds one byte per tile) and get a red log line.
void build_region_map();
int16_t get_tile_region(int32_t x, int32_t y);
int16_t get_tile_region_short(int16_t x, int16_t y);
// The region under the party leader (the first member of creature group 0); 0 with none.
int16_t get_party_region();

// Visibility.
void clear_visible_tiles();
int16_t get_tile_visibility(int32_t x, int32_t y);
int16_t get_box_tile_visibility(const int_rect& box, int32_t x, int32_t y);
int16_t get_char_tile_visibility(int16_t slot, int32_t x, int32_t y);
// Every 250 ms: what the party sees now; true when anything changed since the last update.
bool update_visible_tiles();
bool rect_visible_on_tile(const int_rect& box, int32_t x, int32_t y);
bool rect_in_party_view(const int_rect& box, bool corners);
int32_t party_box_gap(const int_rect& box);

// Explored tiles of this zone visit.
void clear_explored_tiles();
bool tile_is_explored(int x, int y);
bool tile_is_explored_or_off_map(int x, int y);
void mark_tile_explored(int x, int y);

// Distances from a world point to the party on the current layer (30000 when none).
int32_t party_dist_max_axis(int32_t x, int32_t y);
int32_t party_dist_approx(int32_t x, int32_t y);

// Tile classes on the current layer; tiles off the map are none of them.
bool terrain_trait_is_20(int32_t x, int32_t y);
bool terrain_is_wall(int32_t x, int32_t y);
bool terrain_is_natural_obstacle(int32_t x, int32_t y);
// The tr_terrain_vertical_offset of the terrain under a world point (pixels an item lying on
// it is raised); 0 off the map or for no terrain.
int16_t get_terrain_vertical_offset_at(int32_t wx, int32_t wy);
bool tile_has_floor_59(int32_t x, int32_t y);
// Which piece of the joined floor 59 a tile shows; false (nothing written) for other tiles.
bool pick_floor_59_icon(int32_t x, int32_t y, int16_t* group, int16_t* variant);
// Floor-layer bit 2, 5 or 6 set (ambient creatures keep off); a tile off the map counts.
bool tile_has_floor_layer_2_5_or_6(int32_t x, int32_t y);

// A random reachable spot about `distance` tiles from (x, y), nearest the goal when the goal x
// is 1 or more. World units; false (out unchanged) when none of the tries found one.
bool find_random_open_spot(int32_t x, int32_t y, int32_t goal_x, int32_t goal_y, int16_t distance, int16_t tries,
                           int32_t size, point* out);

// Light.
void rebuild_light_map();
void update_light_map(int32_t top, int32_t left, int32_t bottom, int32_t right);  // tiles
int16_t get_tile_light(int32_t x, int32_t y);

// Patrol routes: -1 for an unused route. A first point outside 0-23 gets a red log line and
// the length 0; a length past 32767 stays at 32767.
int16_t count_route_points(const patrol_route& route);
int16_t get_route_length(const patrol_route& route, int16_t first_point);

// Some present creature that is player-controlled or a party slot sees the world box: its
// inside, or with `corners` any of the four points just outside its corners.
bool party_can_see_rect(const int_rect& box, bool corners);
