#include "support/combat_fixtures.h"

#include "support/world_fixtures.h"
#include "world/map_body.h"

namespace test_support {

creature_record& place_fighter(int16_t slot, int tx, int ty, int16_t attitude, int16_t level) {
  creature_record& c = make_creature(slot);
  c.attitude = attitude;
  c.level = level;
  for (int16_t& s : c.stats) s = 0;
  c.speed_level = 0;
  c.max_health = c.health = 100;
  c.walk_speed = 4;
  place_map_body(c.body, static_cast<int16_t>(tx * 256), static_cast<int16_t>(ty * 256), 128, 128,
                 0, 0);
  return c;
}

void set_initiative(creature_record& c, int16_t initiative, int16_t speed_level) {
  c.level = 1;
  c.stats[1] = initiative;
  c.speed_level = speed_level;
}

ability_record& make_ability(int16_t n, int16_t abil_type, int16_t attack_type, bool uses_weapon,
                             int16_t range, std::initializer_list<ability_node> nodes) {
  ability_record& a = abilities[n];
  a = ability_record{};
  for (ability_node& node : a.nodes) reset_ability_node(node);
  a.abil_type = abil_type;
  a.attack_type = attack_type;
  a.uses_weapon = uses_weapon ? 1 : 0;
  a.range = range;
  int i = 0;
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
