#pragma once
// Who is whose enemy, who obeys the player, and which creature a creature picks: the side tests
// on attitude and charm, the target test of every area effect, the nearest-creature searches,
// the spreading of a new target to nearby allies, and the player's orders on creatures and
// objects.
//
// Sides. Attitude 0-3 is the party's side, 4 neutral, 10 and above the hostile groups (two
// different values of 10 or more fight each other). Attitudes 5-9 are read with the party's
// side everywhere here, as the death, awareness, area and drawing rules read "hostile" as
// attitude 10 or more; charm (status 13) turns a creature to the other side.
#include <cstdint>

#include "world/map_body.h"

// Side classes of get_side_class.
inline constexpr int16_t side_party = 0;
inline constexpr int16_t side_neutral = 1;
inline constexpr int16_t side_hostile = 2;

// Side filters of char_target_valid.
inline constexpr int16_t target_any_side = 0;
inline constexpr int16_t target_enemies = 1;
inline constexpr int16_t target_by_charm = 2;

// Actions given to approach_and_act_on_char.
inline constexpr int16_t action_talk = 15;
inline constexpr int16_t action_use_held_ability = 16;

// Attitude 10 or more and not charmed, or below 10 (not neutral) and charmed.
bool char_is_hostile(int16_t slot);
// Whether creature c and the who-id x are on opposing sides (an object always is).
bool chars_are_enemies(int16_t c, who_id x);
// 0 the party's side, 1 neutral, 2 hostile.
int16_t get_side_class(int16_t slot);
// Whether observer c may take x as a target: within range tiles (negative: any distance;
// exploring by exact world distance, in combat by cell distance), of the side the filter asks
// for, and, with sight, seen by c.
bool char_target_valid(int16_t c, who_id x, int16_t range, int16_t side, bool sight);
// c takes t as its target (a party-side non-member hit by a party-side creature turns hostile)
// and same-attitude allies near c that have no target take it too.
void set_char_target(int16_t c, int16_t t);
// The nearest enemy c may target within range tiles and sees; distance in tiles to out.
int16_t find_nearest_target(int16_t c, int16_t range, int16_t* out_dist);
// The nearest creature c sees within radius tiles (negative: any), by filter: 0 any, 1 party
// side (attitude 3 or less), 2 attitude 10 or more, 3 not c's enemy, 4 c's enemy, 5 a party
// member.
int16_t get_nearest_char(int16_t c, int16_t radius, int16_t* out_dist, int16_t filter);
// The nearest foe (or, without foe, friend) c may target, by health filter: 0 any, 1 hurt,
// 2 below half health; -1 when c is too calm to pick one.
int16_t get_foe_target(int16_t c, int16_t range, bool foe, int16_t health_filter, int16_t* out_dist);
// c walks to map object n and uses it (value kept for the use).
void approach_and_use_object(int16_t c, int16_t object, int16_t value);
// c walks to t and talks (15) or uses its held ability on it (16); true while walking.
bool approach_and_act_on_char(int16_t c, int16_t t, int16_t action);
// The value an object use keeps while its user walks up to the object; -1 none.
extern int16_t object_use_value;
// The player's attack order of party member c on t.
void order_attack_char(int16_t c, int16_t t);

// The foes that hem a cell in: enemies of the actor that can act, centred on the cell's
// eight neighbours.
int count_foes_next_to_cell(int16_t who, int32_t cx, int32_t cy);
