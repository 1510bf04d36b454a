/*
 * Builds small fights by writing straight into the global world tables for creatures, abilities
 * and item types. reset_fight_world clears the world and switches to combat. place_fighter puts a
 * zeroed creature in a slot, and make_ability and make_node fill ability rows.
 * place_worked_example combines these into one fixed user, foe and four abilities. Nothing here
 * resets the world on its own, so earlier state stays unless the world is reset first.
 */
#include "support/combat_fixtures.h"

#include "support/world_fixtures.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/map_body.h"

namespace test_support {

void reset_fight_world() {
  reset_world();
  party.console_shown = 1;
  game_mode = game_mode_combat;
}

void place_worked_example() {
  using namespace worked;
  // Tile (10, 10) puts the user's body at map position (2560, 2560).
  creature_record& u = place_fighter(user, 10, 10, 0, 10);
  u.stats[0] = 8;
  u.stats[1] = 4;
  u.stats[2] = 6;
  u.abilities[0] = ability_slot{melee, 2, -1, 3, 50, 2, 0};
  u.abilities[1] = ability_slot{missile, 2, -1, 3, 50, 2, 0};
  item_types[bow_type].level = 3;
  u.items[11] = make_item(bow_type, 1);
  creature_record& f = place_fighter(foe, 10, 10, 10, 4);
  f.stats[1] = 6;
  // The foe's box starts at x 2688, which is 2560 + 128, the edge of the user's 128-wide box. The
  // two boxes touch without overlapping.
  move_map_body_to(f.body, 2560 + 128, 2560);
  make_ability(melee, 0, 0, true, 1, {make_node(0, 0, 2, 3)});
  make_ability(missile, 2, 0, true, 8, {make_node(0, 0, 1, 4)});
  // The area size is set on node 0 after the row is built, because make_node does not take an
  // effect range.
  make_ability(fireball, 4, 2, false, 8, {make_node(100, 2, 5, 2)}).nodes[0].effect_range = 2;
  make_ability(heal, 10, -1, false, 5, {make_node(20, 0, 4, 2)});
}

creature_record& place_fighter(int16_t slot, int tx, int ty, int16_t attitude, int16_t level) {
  creature_record& c = make_creature(slot);
  c.attitude = attitude;
  c.level = level;
  // Every statistic is cleared so that only the values a case sets can change its results.
  for (int16_t& s : c.stats) s = 0;
  c.speed_level = 0;
  c.max_health = c.health = 100;
  c.walk_speed = 4;
  // Tiles are 256 map units wide, so tile 10 maps to 2560. The footprint is 128 by 128 at the
  // tile's top-left.
  place_map_body(c.body, static_cast<int16_t>(tx * 256), static_cast<int16_t>(ty * 256), 128, 128, 0, 0);
  return c;
}

void set_initiative(creature_record& c, int16_t initiative, int16_t speed_level) {
  // At level 1, level / 2 is 0 in integer division, so initiative equals Dexterity (stats[1])
  // exactly.
  c.level = 1;
  c.stats[1] = initiative;
  c.speed_level = speed_level;
}

ability_record& make_ability(int16_t n, int16_t abil_type, int16_t attack_type, bool uses_weapon, int16_t range,
                             std::initializer_list<ability_node> nodes) {
  ability_record& a = abilities[n];
  a = ability_record{};
  // Every node is reset so that slots the list does not fill are empty rather than
  // default-constructed.
  for (ability_node& node : a.nodes) reset_ability_node(node);
  a.abil_type = abil_type;
  a.attack_type = attack_type;
  a.uses_weapon = uses_weapon ? 1 : 0;
  a.range = range;
  int i = 0;
  // Nodes fill the slots from 0 in list order.
  for (const ability_node& node : nodes) a.nodes[i++] = node;
  return a;
}

ability_node make_node(int16_t code, int16_t effect_type, int16_t base, int16_t per_level) {
  ability_node n;
  reset_ability_node(n);
  n.type = code;
  n.effect_type = effect_type;
  n.base_amount = base;
  n.amount_per_level = per_level;
  return n;
}

}  // namespace test_support
