#include "rules/groups.h"

#include <string>

#include "world/sound.h"
#include "world/char_slots.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "rules/targets.h"

namespace {

// A scripted roll source can keep showing an empty slot for ever; after this many misses the
// draw settles on the first used slot instead.
constexpr int max_member_draws = 100;

bool group_in_range(int group) { return group >= 0 && group < num_creature_groups; }

// The creature a member slot names, or -1 for an empty slot. A slot holding a number outside
// 0-229 (a damaged save) names no creature and counts as empty.
int16_t slot_creature(int16_t value) { return value >= 0 && value < creature_slots ? value : int16_t{-1}; }

bool creature_is_ok(int16_t creature) {
  return creature >= 0 && creature < creature_slots && char_ok(creatures[creature]);
}

void report_bad_group() { print_message("Creature assigned to group out of range.", log_kind_red); }

int16_t* group_slots(int16_t group) { return party.creature_groups[group]; }

// Whether some member of a group in range is char_ok.
bool has_ok_member(int16_t group) { return num_chars_in_group(group) > 0; }

// Group 0 refilled from the party slots that stand, in slot order; the party never fills it.
void add_standing_party_members() {
  for (int16_t n = 0; n < party_slots; ++n) add_char_to_group(n, 0);
}

}  // namespace

void clear_group() {
  for (auto& group : party.creature_groups)
    for (int16_t& slot : group) slot = -1;
  add_standing_party_members();
}

void add_char_to_group(int16_t creature, int16_t group) {
  if (!group_in_range(group)) {
    report_bad_group();
    return;
  }
  if (!creature_is_ok(creature)) return;
  for (int16_t& slot : party.creature_groups[group]) {
    if (slot_creature(slot) >= 0) continue;
    slot = creature;
    return;
  }
  const std::string text = "Error: Creature " + std::to_string(creature) + " assigned to full group.";
  add_log_line(text.c_str(), log_kind_red);
}

void add_range_to_group(int16_t first, int16_t last, int16_t group) {
  if (!group_in_range(group)) {
    report_bad_group();
    return;
  }
  const int from = first < 0 ? 0 : first;
  const int to = last >= creature_slots ? creature_slots - 1 : last;
  for (int n = from; n <= to; ++n) add_char_to_group(static_cast<int16_t>(n), group);
}

void remove_char_from_group(int16_t creature, int16_t group) {
  if (!group_in_range(group) || slot_creature(creature) < 0) return;
  for (int16_t& slot : party.creature_groups[group]) {
    if (slot != creature) continue;
    slot = -1;
    return;
  }
}

bool char_in_group(int16_t creature, int16_t group) {
  if (!group_in_range(group) || slot_creature(creature) < 0) return false;
  for (const int16_t slot : party.creature_groups[group])
    if (slot == creature) return true;
  return false;
}

int16_t what_group_in(int16_t creature) {
  if (!creature_is_ok(creature)) return -1;
  for (int16_t g = 0; g < num_creature_groups; ++g)
    if (char_in_group(creature, g)) return g;
  return -1;
}

int16_t get_group_member(int16_t group, int16_t n) {
  if (!group_in_range(group) || n < 0 || n >= creature_group_size) return -1;
  const int16_t creature = slot_creature(group_slots(group)[n]);
  return creature_is_ok(creature) ? creature : int16_t{-1};
}

void remove_char_from_all_groups(int16_t creature) {
  if (slot_creature(creature) < 0) return;
  for (auto& group : party.creature_groups)
    for (int16_t& slot : group)
      if (slot == creature) slot = -1;
}

int16_t random_group_member(int16_t group) {
  if (!group_in_range(group) || !has_ok_member(group)) return -1;
  const int16_t* slots = group_slots(group);
  for (int tries = 0; tries < max_member_draws; ++tries) {
    const int16_t n = get_ran(1, 0, creature_group_size - 1);
    if (n < 0 || n >= creature_group_size) continue;
    const int16_t creature = slot_creature(slots[n]);
    if (creature >= 0) return creature;
  }
  return first_group_member(group);
}

void rebuild_party_group() {
  for (int16_t& slot : party.creature_groups[0]) slot = -1;
  add_standing_party_members();
}

void reset_char_actions() {
  object_use_value = -1;
  clear_delayed_sounds();
  for (creature_record& c : creatures) char_clear_action(c);
}
