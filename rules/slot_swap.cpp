/*
 * Exchanges two creature records and rewrites every stored slot number equal to either: targets,
 * summoners, threat lists, party groups, the selection, the combat order and the last chosen
 * combatant. It then swaps the exploring turn times and the scripts' owners through the object
 * script seam.
 */
#include "rules/slot_swap.h"
#include "world/char_slots.h"
#include "rules/selection.h"

#include <utility>

#include "rules/combat.h"
#include "rules/main_loop.h"
#include "rules/object_script_seam.h"
#include "world/combat_turn.h"
#include "world/creatures.h"
#include "world/party_record.h"

namespace {
bool slot_in_range(int16_t n) { return n >= 0 && n < creature_slots; }
}  // namespace

void swap_char_slots(int16_t a, int16_t b) {
  if (!slot_in_range(a) || !slot_in_range(b) || a == b) return;
  std::swap(creatures[a], creatures[b]);
  // Each record carries its own index, so the index is set anew after the swap.
  creatures[a].slot = a;
  creatures[b].slot = b;
  // a becomes b and b becomes a; any other value is left alone.
  auto swapped = [a, b](int16_t& ref) {
    if (ref == a)
      ref = b;
    else if (ref == b)
      ref = a;
  };
  for (int16_t& s : selection_slots) swapped(s);
  for (creature_record& c : creatures) {
    if (c.type < 0) continue;
    swapped(c.target);
    swapped(c.friend_target);
    swapped(c.last_attacker);
    swapped(c.summoner);
    for (int16_t& t : c.threat_targets) swapped(t);
  }
  for (auto& group : party.creature_groups)
    for (int16_t& m : group) swapped(m);
  if (active_combatant == a || active_combatant == b) swapped(active_combatant);
  // The combat order and the exploring turn times follow the creatures, so that neither loses
  // its place in the round nor takes the other's turn.
  for (int16_t& s : combat_order) swapped(s);
  swapped(last_chosen_combatant);
  std::swap(char_turn_time[a], char_turn_time[b]);
  object_script_seam.swap_chars(a, b);
}
