#pragma once
// Small fights for tests of combat and abilities: creatures with every statistic cleared and
// only the values a case names, standing on the current layer of an empty zone, and abilities
// built by hand.
#include <cstdint>
#include <initializer_list>

#include "world/creatures.h"
#include "world/definitions.h"

namespace test_support {

// The world reset for a fight: in combat, with the console shown so that refusals reach the log.
void reset_fight_world();

// The worked example of the ability tests: user 0 at tile (10, 10) (level 10, Strength 8,
// Dexterity 4, Intelligence 6; melee in ability slot 0 and missile in slot 1, training 2 each;
// a level-3 bow in its missile slot) and the foe in slot 10 (level 4, Dexterity 6) whose box
// touches the user's. Abilities: melee (type 0, physical, weapon, slot 15 x 1-3 + 2), missile
// (type 2, physical, weapon, 1-4 + 1), fireball (type 4, fire, area 2, 1-2 + 5) and heal (type
// 10, 1-2 + 4).
namespace worked {
inline constexpr int16_t melee = 1, missile = 2, fireball = 3, heal = 4;
inline constexpr int16_t user = 0, foe = 10;
inline constexpr int16_t bow_type = 7;
}  // namespace worked
void place_worked_example();

// A standing creature (the party for slots 0-7) with a 128-unit footprint at the top-left of
// tile (tx, ty), of the attitude, at the level, with every statistic 0, full health and no
// speed or type bonuses.
creature_record& place_fighter(int16_t slot, int tx, int ty, int16_t attitude, int16_t level = 1);
// Initiative level / 2 + Dexterity comes out as `initiative` (the level is set to 1).
void set_initiative(creature_record& c, int16_t initiative, int16_t speed_level);
// Ability row n made afresh: targeting type, attack type, weapon use, range in tiles, its
// effect slots (the rest empty).
ability_record& make_ability(int16_t n, int16_t abil_type, int16_t attack_type, bool uses_weapon, int16_t range,
                             std::initializer_list<ability_node> nodes);
// One effect slot: code, effect type, base amount, amount per level; probability 100, no
// training band, no hit requirement, no sound.
ability_node make_node(int16_t code, int16_t effect_type, int16_t base, int16_t per_level);

}  // namespace test_support
