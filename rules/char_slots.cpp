/*
 * Answers questions about the creature table by slot index (in use, standing, on the current
 * layer, counting for the party) and gathers party-wide figures (best stat, stat totals, item
 * counts) over the party slots below party_slots, where presence 2 marks a member in the party.
 * swap_char_slots exchanges two slots and then rewrites the slot numbers held in the selection,
 * the creature records, the party groups, the combat order and the scripts, so that those
 * references follow the creature rather than the index.
 */
#include "rules/char_slots.h"
#include "rules/selection.h"

#include <algorithm>
#include <utility>

#include "rules/combat.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "script/instances.h"
#include "world/creatures.h"
#include "world/equipment.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {
bool slot_in_range(int16_t n) { return n >= 0 && n < creature_slots; }
}  // namespace

bool char_is_active(int16_t n) {
  if (!slot_in_range(n) || creatures[n].type < 0) return false;
  // A party slot counts only while standing (health >= 0) and in the party (presence 2); any other
  // slot in use counts as soon as it is in use.
  if (n < party_slots) return creatures[n].health >= 0 && creatures[n].presence == 2;
  return true;
}

bool char_is_present(int16_t n) {
  if (!slot_in_range(n) || !char_on_current_layer(creatures[n])) return false;
  // Creatures outside the party still count as present at negative health; only party members drop
  // out when down.
  return n >= party_slots || creatures[n].health >= 0;
}

bool char_slot_used(int16_t n) { return slot_in_range(n) && creatures[n].type >= 0; }

bool char_is_usable(int16_t n) {
  // Mode 0 is the normal rule; any other value switches to the party-only test below.
  if (party.party_only_mode == 0) return char_is_active(n);
  // In this script-set mode only the party counts, standing or not.
  return slot_in_range(n) && n < party_slots && creatures[n].type >= 0 &&
         (creatures[n].presence == 0 || creatures[n].presence == 2);
}

int16_t get_first_pc() {
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_ok(creatures[n])) return n;
  return -1;
}

int16_t get_main_pc() {
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_ok(creatures[n]) && creatures[n].role >= 0 && creatures[n].role <= 9) return n;
  return -1;
}

int16_t get_highest_stat(int16_t stat, int16_t* out_slot) {
  int16_t best = 0;
  int16_t best_slot = -1;
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_is_active(n)) continue;
    const int16_t v = get_stat(creatures[n], stat);
    // Strict > keeps the first of equal values, and values of 0 or below never win: stats 3, 5, 5
    // give 5 at the second slot.
    if (v > 0 && v > best) {
      best = v;
      best_slot = n;
    }
  }
  // When nobody beats 0, the slot falls back to the first char_ok member, which is still -1 for a
  // party with none; the returned value stays 0.
  if (best_slot < 0) best_slot = get_first_pc();
  if (out_slot) *out_slot = best_slot;
  return best;
}

int16_t get_stat_total(int16_t stat) {
  int32_t total = 0;
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_is_active(n)) total += get_stat(creatures[n], stat);
  // Summed in 32 bits and clamped, so six members at 10000 give 32767 rather than wrapping.
  return static_cast<int16_t>(std::clamp<int32_t>(total, -32768, 32767));
}

bool take_item(int16_t type, bool equipped_only, bool take) {
  if (type < 0) return false;
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_is_active(n)) continue;
    // Stops at the first active member whose take_char_item call returns true, so later members
    // are not tried.
    if (take_char_item(creatures[n], type, take, equipped_only)) return true;
  }
  return false;
}

int16_t num_of_item(int16_t type) {
  if (type < 0) return 0;
  int32_t total = 0;
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_is_active(n)) total += count_char_item(creatures[n], type);
  return static_cast<int16_t>(std::min<int32_t>(total, 32767));
}

int16_t count_usable_pcs(int16_t n) {
  int16_t count = 0;
  // Only the first n slots are checked, capped at party_slots; n of 0 or below gives 0.
  for (int16_t i = 0; i < std::min<int16_t>(n, party_slots); ++i)
    if (char_is_usable(i)) ++count;
  return count;
}

int16_t get_pc_by_role(int16_t role) {
  for (int16_t n = 0; n < party_slots; ++n)
    if (creatures[n].type >= 0 && creatures[n].role == role) return n;
  return -1;
}

int16_t char_in_party(int16_t role) {
  for (int16_t n = 0; n < party_slots; ++n)
    if (creatures[n].type >= 0 && creatures[n].presence == 2 && creatures[n].role == role) return n;
  return -1;
}

void set_pc_presence(int16_t role, int16_t state) {
  const int16_t n = get_pc_by_role(role);
  if (n < 0) return;
  creature_record& c = creatures[n];
  c.presence = state;
  // State 1 sets health to -1, so char_is_active and char_is_present then treat the member as
  // down; states 0 and 2 refill health and vitality, and any other state changes presence only.
  if (state == 1) c.health = -1;
  if (state == 0 || state == 2) {
    c.health = c.max_health;
    c.vitality = c.max_vitality;
  }
}

void swap_char_slots(int16_t a, int16_t b) {
  if (!slot_in_range(a) || !slot_in_range(b) || a == b) return;
  std::swap(creatures[a], creatures[b]);
  // Each record's slot field must keep equal to its index after the swap.
  creatures[a].slot = a;
  creatures[b].slot = b;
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
  // Per-slot arrays outside the records are swapped by index, and each script's owner is rewritten
  // to its new slot.
  std::swap(char_turn_time[a], char_turn_time[b]);
  std::swap(creature_scripts[a], creature_scripts[b]);
  if (creature_scripts[a]) creature_scripts[a]->owner = a;
  if (creature_scripts[b]) creature_scripts[b]->owner = b;
}

// A usable party member drawn at random. The draw is bounded: after 100 misses (a scripted roll
// source can keep missing) the first usable member answers; -1 when there is none.
int16_t random_party_member() {
  int16_t first = -1;
  for (int16_t n = 0; n < party_slots && first < 0; ++n)
    if (char_ok(creatures[n])) first = n;
  if (first < 0) return -1;
  for (int tries = 0; tries < 100; ++tries) {
    const int16_t n = get_ran(1, 0, party_slots - 1);
    // The result is checked again before indexing, in case get_ran returns a value outside 0 to
    // party_slots-1.
    if (n >= 0 && n < party_slots && char_ok(creatures[n])) return n;
  }
  return first;
}
