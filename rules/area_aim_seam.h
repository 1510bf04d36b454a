#pragma once
// Seam: the combat grid's drawing aims the held ability at the mouse's cell and asks the
// ability engine which cells it would affect. The grid is drawn below the rules; it reaches
// the engine through these two calls only, which rules/ability_engine.h and
// rules/ability_targeting.h define with the rest of the engine.
#include <cstdint>

void abil_set_target_loc(int32_t x, int32_t y);
// Cell coordinates (128 units).
bool abil_affects_this_combat_loc(int32_t cx, int32_t cy);
