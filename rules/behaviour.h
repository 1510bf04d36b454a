#pragma once
// The combat behaviour of every creature the player does not control (and of charmed party
// members): each call of take_ai_combat_turn either starts one walk or one ability use, or ends
// the turn. The walking operations also serve the player's attacks and the scripts.
//
// Distances named "cells" are 128-unit cells.
#include <cstdint>

#include "world/geometry.h"
#include "world/map_body.h"

struct ability_record;

// Whether creature c would use the ability now, by the ability's use condition; the point it
// would aim at goes to out ((-1,-1) none).
bool abil_use_condition_met(int16_t c, const ability_record& ability, point* out);
void take_ai_combat_turn(int16_t c);
// At each new round: a creature outside the party may panic.
void check_fear(int16_t c);
// The turn of a terrified creature.
void flee_in_terror(int16_t c);
// Walks into reach of the target or starts the held ability; true while something was started.
bool continue_attack(int16_t c);
// Walks next to creature or object x (objects as 1000 + n); true when a walk started.
bool approach_char(int16_t c, who_id x);
// Walks to a cell within range cells of x whose walk costs at most budget; true when a walk
// started. allow lets the walk pass beside foes at a cost.
bool move_into_range(int16_t c, who_id x, bool allow, int32_t budget, int16_t range);
// Walks up to `cells` cells away from x; true when a walk started.
bool flee_char(int16_t c, who_id x, int16_t cells, bool no_random);
