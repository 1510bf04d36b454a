/*
 * Keeps each creature's threat list inside its creature record. add_threat finds the target's
 * entry, else a free slot, else pushes out weaker entries, and clamps every hate it writes to
 * 0-max_hate. spread_threat and spread_threat_near feed the lists from enemies in range,
 * prune_threats and forget_threat_target empty entries whose creatures are gone, and
 * best_threat_target reads a list back. Every public call except forget_threat_target returns
 * early for an inactive creature.
 */
#include "rules/threat.h"

#include "world/char_slots.h"
#include "world/creatures.h"
#include "world/geometry.h"
#include "world/map_body.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "rules/targets.h"

namespace {

constexpr int16_t species_never_hated = 1;  // turrets
constexpr int16_t notice_range_tiles = 4;

// The record's arrays and threat_list_size must agree in length; changing one without the other
// stops the build here.
static_assert(sizeof(creature_record::threat_targets) / sizeof(int16_t) == threat_list_size);
static_assert(sizeof(creature_record::threat_hate) / sizeof(int16_t) == threat_list_size);

// Works in 32 bits so a sum past the int16 range is clamped rather than wrapped: 900 + 300 gives
// 1000, and 50 - 80 gives 0.
int16_t clamp_hate(int32_t hate) { return static_cast<int16_t>(hate < 0 ? 0 : hate > max_hate ? max_hate : hate); }

void empty_entry(creature_record& c, int i) {
  c.threat_targets[i] = -1;
  c.threat_hate[i] = 0;
}

// Distance in tiles between two creatures' tiles (approximate, as every threat range is).
int32_t tile_distance(const creature_record& a, const creature_record& b) {
  return dist_approx(a.body.tile.x, a.body.tile.y, b.body.tile.x, b.body.tile.y);
}

// Pairs that never enter a list: either side neutral, a turret as the target, and a party
// summon against the party it fights for.
bool may_hate(const creature_record& c, int16_t target) {
  const creature_record& t = creatures[target];
  if (c.attitude == attitude_neutral || t.attitude == attitude_neutral) return false;
  if (get_char_species(t) == species_never_hated) return false;
  if (c.attitude < attitude_hostile_group && c.summon_level > 0 && target < party_slots) return false;
  return true;
}

}  // namespace

void clear_threats(int16_t creature) {
  if (!char_is_active(creature)) return;
  for (int i = 0; i < threat_list_size; ++i) empty_entry(creatures[creature], i);
}

void add_threat(int16_t creature, int16_t target, int16_t amount) {
  if (!char_is_active(creature) || !char_is_active(target)) return;
  creature_record& c = creatures[creature];
  if (!may_hate(c, target)) return;
  // Three passes in order: raise or lower the target's existing entry, else fill the first slot
  // whose target is not active (this includes -1 and out-of-range values from saved games), else
  // replace weaker entries. A new target with a negative amount is stored with hate 0.
  for (int i = 0; i < threat_list_size; ++i) {
    if (c.threat_targets[i] != target) continue;
    c.threat_hate[i] = clamp_hate(int32_t{c.threat_hate[i]} + amount);
    return;
  }
  for (int i = 0; i < threat_list_size; ++i) {
    if (char_is_active(c.threat_targets[i])) continue;
    c.threat_targets[i] = target;
    c.threat_hate[i] = clamp_hate(amount);
    return;
  }
  // A full list: a strong enough threat pushes out every weaker one, so the list may then name
  // the new target more than once.
  if (amount <= 0) return;
  for (int i = 0; i < threat_list_size; ++i) {
    // Each entry whose hate is below amount is overwritten: with hates 5, 20 and 3 and an amount
    // of 10, the first and third entries both become the target at 10.
    if (c.threat_hate[i] >= amount) continue;
    c.threat_targets[i] = target;
    c.threat_hate[i] = clamp_hate(amount);
  }
}

void prune_threats(int16_t creature) {
  if (!char_is_active(creature)) return;
  creature_record& c = creatures[creature];
  for (int i = 0; i < threat_list_size; ++i) {
    const int16_t t = c.threat_targets[i];
    // An empty entry's -1 also fails char_is_active, so empty entries are simply emptied again.
    if (!char_is_active(t) || !chars_are_enemies(creature, t)) empty_entry(c, i);
  }
}

void spread_threat(int16_t source, int16_t range, int16_t amount, bool need_sight) {
  if (!char_is_active(source)) return;
  const creature_record& s = creatures[source];
  for (int16_t n = 0; n < creature_slots; ++n) {
    // Each enemy n gains hate for the source, not the other way round; sight is tested from the
    // source towards n.
    if (!char_is_present(n) || !chars_are_enemies(source, n)) continue;
    if (tile_distance(s, creatures[n]) > range) continue;
    if (need_sight && !can_see_char(s, n)) continue;
    add_threat(n, source, amount);
  }
}

void spread_threat_near(int16_t creature) {
  if (!char_is_active(creature)) return;
  const creature_record& c = creatures[creature];
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!char_is_present(n) || !chars_are_enemies(creature, n)) continue;
    const int32_t d = tile_distance(c, creatures[n]);
    if (d > notice_range_tiles || !can_see_char(c, n)) continue;
    // The closer the foe, the more hate: at 1 tile with a roll of 2 the amount is 2 - 1 + 4 = 5,
    // while at 4 tiles it is just the roll.
    add_threat(creature, n, static_cast<int16_t>(get_ran(1, 0, 4) - d + notice_range_tiles));
  }
}

int16_t get_threat(int16_t creature, int16_t target) {
  if (!char_is_active(creature) || !char_is_active(target)) return -1;
  const creature_record& c = creatures[creature];
  for (int i = 0; i < threat_list_size; ++i)
    if (c.threat_targets[i] == target) return c.threat_hate[i];
  return -1;
}

int16_t best_threat_target(int16_t creature, int16_t range) {
  if (!char_is_active(creature)) return -1;
  const creature_record& c = creatures[creature];
  const point here = get_who_center_cell(creature);
  int16_t best = -1;
  int16_t best_hate = 0;
  for (int i = 0; i < threat_list_size; ++i) {
    const int16_t t = c.threat_targets[i];
    if (!char_is_present(t)) continue;
    const point there = get_who_center_cell(t);
    if (dist_max_axis(here.x, here.y, there.x, there.y) > range) continue;
    // The first present entry in range is taken whatever its hate, and a later entry replaces it
    // only with strictly more hate, so ties keep the earlier entry.
    if (best >= 0 && c.threat_hate[i] <= best_hate) continue;
    best = t;
    best_hate = c.threat_hate[i];
  }
  return best;
}

void forget_threat_target(int16_t target) {
  if (target < 0 || target >= creature_slots) return;
  // Walks every record, active or not, so a reused slot is left in no list.
  for (creature_record& c : creatures)
    for (int i = 0; i < threat_list_size; ++i)
      if (c.threat_targets[i] == target) empty_entry(c, i);
}
