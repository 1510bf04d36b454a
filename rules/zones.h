#pragma once
// Entering and leaving zones: the zone's items, creatures, objects and scripts are set up from
// the campaign file (or from what the party left there), the party is placed at the entry point
// it came through, and leaving stores the floor and autosaves. Also spawning from the zone's
// creature starts, switching between a zone's two levels and linking the waypoint graph.
#include <cstdint>

// Entry 0-3 names the zone's entry point. A zone, level or entry out of range is refused
// with a red line and replaced by a safe value (zone 0, level 0, entry 0).
void enter_zone(int16_t zone, int16_t level, int16_t entry);
void leave_zone();
// Script procedure: the current zone's other level, the party at tile (x, y).
void change_layer(int16_t x, int16_t y, int16_t entry);
// Script procedure: the party (with its pets) moved to tile (x, y) of the current layer, in
// formation facing away from the side `facing` 0-3 names; turrets and mines are erased.
void teleport_party(int16_t x, int16_t y, int16_t facing);
// World point, level, entry index.
void place_party_in_zone(int32_t x, int32_t y, int16_t level, int16_t entry);
bool place_party_at_entry(int32_t x, int32_t y, int16_t entry, bool allow_random);
// Brings zone creature start slot - 8 to life in its slot (8-207), at its start or at the
// creature at_creature (-1 none).
bool spawn_creature(int16_t slot, int16_t at_creature);
void activate_hidden_group(int16_t code);
void spawn_wandering_groups();
void make_zone_hostile();

// The arrival point used for a new game: zone 3, level 1 always starts the party here.
inline constexpr int32_t new_game_arrival_x = 3072;
inline constexpr int32_t new_game_arrival_y = 3328;

// A floor-layer bit of a tile set or cleared; water or lava (bits 3, 4) turned on under
// creatures of the current layer drowns them.
// x and y are taken modulo 128 (never negative); a bit outside 0-7 is refused.
void set_floor_layer(int layer, int x, int y, int bit, int on);
