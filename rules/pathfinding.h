#pragma once
// Finding ways across a zone layer: one A* engine over fixed lists serves the three searches
// (exploring legs on the 64-unit path cells, combat moves on the 128-unit cells, long trips
// over the layer's waypoint graph). Also the party's move order with its formation, the
// direction helper and the script teleport of whole rectangles.
#include <cstdint>

#include "world/geometry.h"

// The open and closed lists hold this many nodes each; a search that needs more fails.
inline constexpr int path_list_size = 640;
// A search gives up after accepting this many neighbours.
inline constexpr int path_accept_limit = 10000;
inline constexpr int route_buffer_size = 64;
// Goals this many cells away (path cells or combat cells) or more are not searched.
inline constexpr int path_distance_limit = 36;

// The last search's route, start first; route_length 0 after a failure.
extern point route_buffer[route_buffer_size];
extern int16_t route_length;

// An exploring leg for a box of w x h path cells (cell_size world units each, 64) from the
// start to the goal (world units). terrain_only: only map blockage blocks; else creatures too.
// The route is cell corners in world units.
bool find_path(int32_t sx, int32_t sy, int32_t gx, int32_t gy, int16_t cell_size, int16_t w, int16_t h,
               bool terrain_only);
// A combat move from the start's cell to the goal's cell. avoid 1: cells next to a creature
// hostile to the party are refused; 2: cells next to one friendly to the party; 0: neither.
// The route is 128-unit cell corners, the start cell first.
bool find_combat_path(int32_t sx, int32_t sy, int32_t gx, int32_t gy, int16_t avoid);
// A long trip over the current layer's waypoints (points tile x 256 + 64). explored_only: only
// waypoints on explored tiles (ignored during a cut-scene).
bool find_waypoint_route(int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool explored_only);
// The nearest used waypoint of the current layer within 8 tiles of a world point that the
// point can see; -1 none.
int16_t find_nearest_waypoint(int32_t x, int32_t y, bool explored_only);

// The player's move order to a world point: one mover walks there, several take up the
// formation around it.
void order_party_move(point p);

// The 12 formation places (along, side), in units of 48 world units back from the goal
// (32 when the party is placed at an entry point).
inline constexpr int formation_slots = 12;
extern const int16_t formation_offsets[formation_slots][2];

// Script procedure: everything in the source tile rectangle (all edges included), and the party
// with its summons, to random spots of the destination rectangle.
void run_port(int16_t src_top, int16_t src_left, int16_t src_bottom, int16_t src_right, int16_t dst_top,
              int16_t dst_left, int16_t dst_bottom, int16_t dst_right);
