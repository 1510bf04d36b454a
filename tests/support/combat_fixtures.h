#pragma once
// Small fights for tests of combat and abilities: creatures with every statistic cleared and
// only the values a case names, standing on the current layer of an empty zone, and abilities
// built by hand.
#include <cstdint>
#include <initializer_list>

#include "world/creatures.h"
#include "world/definitions.h"

namespace test_support {

// A standing creature (the party for slots 0-7) with a 128-unit footprint at the top-left of
// tile (tx, ty), of the attitude, at the level, with every statistic 0, full health and no
// speed or type bonuses.
creature_record& place_fighter(int16_t slot, int tx, int ty, int16_t attitude, int16_t level = 1);
// Initiative level / 2 + Dexterity comes out as `initiative` (the level is set to 1).
void set_initiative(creature_record& c, int16_t initiative, int16_t speed_level);
// Ability row n made afresh: targeting type, attack type, weapon use, range in tiles, its
// effect slots (the rest empty).
ability_record& make_ability(int16_t n, int16_t abil_type, int16_t attack_type, bool uses_weapon,
                             int16_t range, std::initializer_list<ability_node> nodes);
// One effect slot: code, effect type, base amount, amount per level; probability 100, no
// training band, no hit requirement, no sound.
ability_node make_node(int16_t code, int16_t effect_type, int16_t base, int16_t per_level);

}  // namespace test_support
