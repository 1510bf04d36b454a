#pragma once
// Questions about the ability held in the ability engine: may it be aimed at this creature,
// can it be aimed at this spot, does one of its area or cone slots reach this combat cell, and
// the lines that describe it in the mouseover box.
#include <cstdint>

// The damage type's name (0-9; empty for 8, 9 and anything else).
const char* damage_type_name(int16_t type);
// The least skill level an ability roster slot (0-39) asks for; 0 outside the table.
int16_t abil_slot_min_skill(int16_t slot);

bool abil_can_target_this_char(int16_t c, bool show);
// Mode 0: a single target in reach of the user; 1 inside the area around the target point;
// 2 inside the cone toward the target point; any other mode true. World units.
bool abil_can_target_this_location(int32_t x, int32_t y, int16_t mode);
// Cell coordinates (128 units).
bool abil_affects_this_combat_loc(int32_t cx, int32_t cy);
// Writes the held ability's lines into the mouseover box: with `heading` its name first, with
// `costs` its fatigue and recovery; the slot lines in the colour kind.
void abil_place_in_mouseover(bool heading, bool costs, int16_t colour);
// The description of an ability as the creature would use it (its name, costs and slot lines),
// the ability engine loaded for it and left idle again; nothing while the engine is locked.
void describe_ability(int16_t ability, int16_t creature);

// Start of run: the combat grid drawn below the rules (render/area_aim_seam.h) aims the held
// ability through abil_set_target_loc and marks the cells abil_affects_this_combat_loc names.
void fill_area_aim_seam();
