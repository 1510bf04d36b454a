/*
 * Answers questions about the creature slots and the party: whether a slot is active, present or
 * usable, which party member to pick by stat, role, chance or selection, and party-wide stat and
 * item totals. Party members fill slots 0 to party_slots - 1 of the creature table. Their health
 * and presence decide whether they count, while later slots count whenever their type is set.
 * Groups in the party record hold raw slot numbers, filtered through slot_creature and char_ok.
 * The player's selection is a fixed array of slot numbers that char_is_selected scans.
 */
#include "world/char_slots.h"

#include <algorithm>

#include "world/creatures.h"
#include "world/equipment.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {
bool slot_in_range(int16_t n) { return n >= 0 && n < creature_slots; }
bool group_in_range(int group) { return group >= 0 && group < num_creature_groups; }
// The creature a member slot names, or -1 for an empty slot. A slot holding a number outside
// 0-229 (a damaged save) names no creature and counts as empty.
int16_t slot_creature(int16_t value) { return value >= 0 && value < creature_slots ? value : int16_t{-1}; }
bool creature_is_ok(int16_t creature) {
  return creature >= 0 && creature < creature_slots && char_ok(creatures[creature]);
}
bool has_ok_member(int16_t group) { return num_chars_in_group(group) > 0; }
bool terrified_or_charmed(const creature_record& c) { return c.statuses[11] > 0 || c.statuses[status_charm] > 0; }
}  // namespace

bool char_is_active(int16_t n) {
  if (!slot_in_range(n) || creatures[n].type < 0) return false;
  // A party member also needs health at least 0 and presence 2; any other used slot counts as
  // active at once.
  if (n < party_slots) return creatures[n].health >= 0 && creatures[n].presence == 2;
  return true;
}

bool char_is_present(int16_t n) {
  if (!slot_in_range(n) || !char_on_current_layer(creatures[n])) return false;
  return n >= party_slots || creatures[n].health >= 0;
}

bool char_slot_used(int16_t n) { return slot_in_range(n) && creatures[n].type >= 0; }

bool char_is_usable(int16_t n) {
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

// Only positive values compete, and the strict comparison keeps the lowest slot on a tie: values
// 0, 5, 5 give 5 from slot 1. If none is positive, 0 comes back with the first ok member's slot,
// or -1.
int16_t get_highest_stat(int16_t stat, int16_t* out_slot) {
  int16_t best = 0;
  int16_t best_slot = -1;
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_is_active(n)) continue;
    const int16_t v = get_stat(creatures[n], stat);
    if (v > 0 && v > best) {
      best = v;
      best_slot = n;
    }
  }
  if (best_slot < 0) best_slot = get_first_pc();
  if (out_slot) *out_slot = best_slot;
  return best;
}

int16_t get_stat_total(int16_t stat) {
  int32_t total = 0;
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_is_active(n)) total += get_stat(creatures[n], stat);
  // Summed in 32 bits and then clamped, so two members at 20000 give 32767 rather than a wrapped
  // negative.
  return static_cast<int16_t>(std::clamp<int32_t>(total, -32768, 32767));
}

bool take_item(int16_t type, bool equipped_only, bool take) {
  if (type < 0) return false;
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_is_active(n)) continue;
    // Stops at the first active member for whom take_char_item answers true, so later members are
    // never asked.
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

// Looks only at the first min(n, party_slots) slots; n of 0 or less gives 0.
int16_t count_usable_pcs(int16_t n) {
  int16_t count = 0;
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
  // Health -1 makes char_is_active and char_is_present pass the member over. States 0 and 2 refill
  // health and vitality, and any other state changes only presence.
  if (state == 1) c.health = -1;
  if (state == 0 || state == 2) {
    c.health = c.max_health;
    c.vitality = c.max_vitality;
  }
}

// A usable party member drawn at random. The draw is bounded: after 100 misses (a scripted roll
// source can keep missing) the first usable member answers; -1 when there is none.
int16_t random_party_member() {
  int16_t first = -1;
  for (int16_t n = 0; n < party_slots && first < 0; ++n)
    if (char_ok(creatures[n])) first = n;
  if (first < 0) return -1;
  for (int tries = 0; tries < 100; ++tries) {
    // The roll is range-checked before it indexes the table, so an out-of-range roll is simply
    // another miss.
    const int16_t n = get_ran(1, 0, party_slots - 1);
    if (n >= 0 && n < party_slots && char_ok(creatures[n])) return n;
  }
  return first;
}

int16_t num_chars_in_group(int16_t group) {
  if (!group_in_range(group)) return 0;
  int16_t count = 0;
  for (const int16_t slot : party.creature_groups[group])
    if (creature_is_ok(slot_creature(slot))) ++count;
  return count;
}

int16_t first_group_member(int16_t group) {
  // Any ok member lets the group answer, but the loop then returns the first slot naming a
  // creature, ok or not.
  if (!group_in_range(group) || !has_ok_member(group)) return -1;
  for (const int16_t slot : party.creature_groups[group])
    if (slot_creature(slot) >= 0) return slot;
  return -1;  // not reached: a group with an ok member has a used slot
}

bool char_is_player_controlled(int16_t slot) {
  if (!slot_in_range(slot)) return false;
  const creature_record& c = creatures[slot];
  if (c.type < 0 || c.anim.type == 6) return false;
  if (terrified_or_charmed(c)) return false;
  if (slot < party_slots) return true;
  // Other slots count only as summons of positive level whose summoner is a party member present
  // on this layer, excluding species 1 and 2.
  if (c.summon_level <= 0) return false;
  const int16_t s = c.summoner;
  if (!slot_in_range(s) || s >= party_slots || !char_is_present(s)) return false;
  const int16_t species = get_char_species(c);
  return species != 1 && species != 2;
}

// ---- the player's selection ----

int16_t selection_slots[selection_size];

bool char_is_selected(int16_t who) {
  // Negative numbers are turned away first, so they never match entries in the array.
  if (who < 0) return false;
  return std::find(std::begin(selection_slots), std::end(selection_slots), who) != std::end(selection_slots);
}

int16_t get_selected_pc() {
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_is_active(n) && char_is_selected(n)) return n;
  // Without a selected active member, the first ok party member answers, or -1 when there is none.
  return get_first_pc();
}
