#pragma once
// Operations on the creature table as a whole: placing a new creature, summoning for abilities,
// pets and turrets, the area procedures of the scripts (messages, heals, statuses, damage and
// particles around a point), reviving unconscious party members, free spots and moving
// creatures or the whole party to a point.
#include <cstdint>

#include "world/geometry.h"

// The scripts summoned creatures run, whatever their type's own: type 255, mines and turrets,
// a party member's summons, and every other summons.
inline constexpr int summon_script_name_count = 4;
extern const char* const summon_script_names[summon_script_name_count];

// Places a new creature of the type at (x, y) (world units; x < 0: at (0,0), off the map) on
// the layer in the slot (-1: the first free summon slot 208-229) with the attitude.
bool place_new_char(int32_t x, int32_t y, int16_t layer, int16_t type, int16_t slot, int16_t attitude);
// A creature of the type summoned by S for duration turns through ability a at raw training d;
// its slot, or -1.
int16_t create_summoned_char(int16_t summoner, int16_t type, int16_t duration, int16_t ability, int16_t training);
// Every creature on the layer within radius tiles of (x, y) (not exactly on it) whose attitude
// is key (any for a negative key) gets the message value.
void broadcast_char_message(int32_t x, int32_t y, int16_t radius, int16_t value, int16_t key);
// Side: 2 everyone, 1 attitude 10 or more, 0 the party's side.
void heal_nearby(int32_t x, int32_t y, int16_t radius, int16_t amount, int16_t side);
void damage_nearby(int32_t x, int32_t y, int16_t radius, int16_t amount, int16_t type, int16_t side);
void status_nearby(int32_t x, int32_t y, int16_t radius, int16_t status, int16_t amount, int16_t side);
void particle_nearby(int32_t x, int32_t y, int16_t radius, int16_t kind, int16_t pattern, int16_t side);
// Brings the first unconscious party member back with percent of its maximum health beside
// the first standing member.
void revive_char(int16_t percent);
// c's pet (not a turret or mine); -1 none.
int16_t get_pet(int16_t c);
// c's turrets and mines: their number, the first two to first and second (-1 none).
int16_t count_turrets(int16_t c, int16_t* first, int16_t* second);
// The first creature on the current layer whose box meets the box; -1 none.
int16_t creature_on_obj(const int_rect& box);
// A 128-unit box beside rect nearest to `near` where creature c (or, for -1, anything) can
// stand, seen by c when possible.
bool find_free_spot_near_rect(point near, const int_rect& rect, int_rect& out, int16_t c);
// Moves c to (x, y) or near it; true when it stands there (or needs not move).
bool relocate_char(int16_t c, int32_t x, int32_t y);
// Moves c up to tiles tiles from `from` on the line from `toward` (negative: beyond it).
bool teleport_char_to_loc(int16_t c, point from, point toward, int16_t tiles, bool quick);
// Moves c next to o (onto o's layer).
void telep_char_to_char(int16_t c, int16_t o);

// Start of run: the special effects (render/nearby_effect_seam.h) heal and hurt through
// heal_nearby and damage_nearby.
void fill_nearby_effect_seam();
