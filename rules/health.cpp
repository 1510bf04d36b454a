/*
 * Keeps creatures' health, vitality, statuses and death in the shared creatures table, indexed by
 * slot. Heals, cures and status changes clamp their counters and report through the message log
 * and floating text, and they stay quiet far from the party. damage_char passes an amount through
 * difficulty, absorption, statuses and get_damage_percent's product of protections, then either
 * lowers health or starts the dying animation with start_char_death. kill_char frees the slot or
 * knocks a party member out, and it awards experience and drops loot. start_char_turn runs once
 * per creature turn and handles summon time, resting, action points, damage over time and
 * cooldowns.
 */
#include "rules/health.h"
#include "world/utilities.h"
#include "rules/selection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/markers.h"
#include "world/sound.h"
#include "render/sfx.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/experience.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/summoning.h"
#include "rules/groups.h"
#include "rules/targets.h"
#include "rules/threat.h"
#include "rules/object_script_seam.h"
#include "world/text_libraries.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"

namespace {

// Floating-text colours.
constexpr int16_t float_red = 1;
constexpr int16_t float_green = 3;
constexpr int16_t float_heal = 4;

// Distances from the party beyond which messages about a creature are not worth showing.
constexpr int32_t status_quiet_distance = 2304;
// 2304 and 3072 are 9 and 12 times the 256 units that update_awareness counts to a tile.
constexpr int32_t damage_quiet_distance = 3072;

bool in_slot_range(int16_t n) { return n >= 0 && n < creature_slots; }
// strnlen stops at the field's end, so a name that fills the whole field without a terminator
// still yields a string of that length.
std::string char_name(const creature_record& c) { return std::string(c.name, strnlen(c.name, sizeof c.name)); }

// The name of status s (string 3 x s of text library 5).
std::string status_name(int16_t s) {
  char buf[256];
  get_text_library_string(buf, sizeof buf, 5, static_cast<int16_t>(3 * s));
  return buf;
}

void log_line(const std::string& text, int16_t kind = log_kind_normal) { add_log_line(text.c_str(), kind); }

int32_t dist_to_party(const creature_record& c) { return party_dist_approx(c.body.position.x, c.body.position.y); }

// What each status is resisted as (-1 none), its opposite (-1 none) and its visual: a particle
// kind for 0-16, a ring effect for 17-23 and 25, 0 for none.
struct status_row {
  // A damage type whose get_damage_percent scales the status amount; type 7 (mental_resistance) is
  // used instead as a chance to resist the whole amount.
  int16_t resisted_as;
  // A status whose running counter is spent first to cancel a new amount of this one; statuses 3
  // and 4, 5 and 6, 7 and 8, and 9 and 10 name each other.
  int16_t opposite;
  int16_t visual;
};
// One row per status, indexed by status number: row 4, for example, is resisted as damage type 3
// and cancels against status 3.
constexpr status_row status_rows[status_count] = {
    {4, -1, 1011},  {5, -1, 1009},  {5, -1, 1004},  {-1, 4, 1013},  {3, 3, 1012},   {-1, 6, 1014},
    {3, 5, 1015},   {-1, 8, 1029},  {3, 7, 1028},   {-1, 10, 1026}, {3, 9, 1027},   {7, -1, 1036},
    {7, -1, 1031},  {7, -1, 1034},  {7, -1, 1037},  {1, -1, 1032},  {3, -1, 1038},  {-1, -1, 2002},
    {-1, -1, 2008}, {-1, -1, 2009}, {-1, -1, 2000}, {3, -1, 2006},  {-1, -1, 2004}, {-1, -1, 2005},
    {-1, -1, 0},    {-1, -1, 2005}, {-1, -1, 0},    {-1, -1, 0},    {-1, -1, 0},    {-1, -1, 0},
};
// The damage type that set_char_status turns into an all-or-nothing roll, that mental ward lowers
// by one and that species 1-4 ignore.
constexpr int16_t mental_resistance = 7;

// Per damage type: the impact sparkle (-1 none), the item bonus that protects (-1 none), the
// log wording and the fatal text.
struct damage_row {
  int16_t sparkle;
  int16_t item_bonus;
  // A printf format that takes the name, the damage taken and the part blocked, in that order.
  const char* line;
  const char* fatal;
};
// Indexed by damage type; rows 7 and 8 reuse the physical wording, and row 9 has no words, sparkle
// or protecting bonus.
constexpr damage_row damage_rows[damage_type_count] = {
    {23, 200, "%s takes %d points of physical damage. (%d blocked.)", " points of damage."},
    {17, 205, "%s takes %d points of magical damage. (%d resisted.)", " points of magical damage."},
    {0, 206, "%s takes %d points of fire damage. (%d resisted.)", " points of fire damage."},
    {16, 209, "%s takes %d points of disruption damage. (%d resisted.)", " points of disruption damage."},
    {12, 207, "%s takes %d points of poison damage. (%d resisted.)", " points of poison damage."},
    {13, 208, "%s takes %d points of acid damage. (%d resisted.)", " points of acid damage."},
    {1, 211, "%s takes %d points of cold damage. (%d resisted.)", " points of cold damage."},
    {-1, 210, "%s takes %d points of physical damage. (%d blocked.)", " points of damage."},
    {-1, -1, "%s takes %d points of physical damage. (%d blocked.)", " points of damage."},
    {-1, -1, "", ""},
};

// The cure order: the damage over time first, then the weakening statuses, the mental ones
// last. Status 2 is taken once (the order used to name it twice, so a cure spent two of its
// steps on it).
constexpr int16_t cure_order[] = {0, 1, 2, 6, 4, 10, 14, 15, 16, 21, 8, 11, 12, 13};
// Statuses 11-15 are the only ones a mental_only cure reaches, and all five stand in cure_order.
bool status_is_mental(int16_t s) { return s == 11 || s == 12 || s == 13 || s == 14 || s == 15; }

void attach_status_visual(creature_record& c, int16_t s) {
  const int16_t visual = status_rows[s].visual;
  if (visual <= 0) return;
  // Statuses 0-16 get a particle (attached effect kind 1) and the rest a lasting ring (kind 2);
  // either is added only when the creature does not already carry that visual, so repeated
  // applications do not stack it.
  if (s <= 16) {
    if (!char_has_attached_effect(c, 1, visual)) place_particle(c, visual, 8, 3, 0);
  } else if (!char_has_attached_effect(c, 2, visual)) {
    // A ring turns around the creature for as long as the status lasts.
    add_char_attached_effect(c, visual, 0, 0, 8, 0, 0, 1, 0, 2, 0, 0);
  }
}

// Applies p x f / 100 with truncation.
// One factor of the damage percent. Item parts reach 32767, so a few of them pass 32 bits: the
// product is taken wide and held far out, keeping its sign for the final clamp to 10-100.
int32_t scale(int32_t p, int32_t f) {
  constexpr int64_t held = 1000000000;
  // Example: scale(80, 95) is 7600 / 100 = 76. A protection above 100 makes f negative, and the
  // clamp keeps any such product within a billion either way.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{p} * f / 100, -held, held));
}

// Frees a creature's slot, so that nothing keeps pointing at it.
void free_char_slot(int16_t slot) {
  // The creature's script goes with it. When the death came from inside that script (a
  // kill_char of its own owner), the script floor keeps the record until the run returns.
  object_script_seam.free_char(slot);
  // The reset record gets its own slot number back.
  reset_char(creatures[slot]);
  creatures[slot].slot = slot;
  forget_threat_target(slot);
}

}  // namespace

void heal_char(int16_t slot, int16_t amount, bool show) {
  if (!in_slot_range(slot) || amount <= 0) return;
  creature_record& c = creatures[slot];
  // The unconscious and the dying are brought back only by revival, never by a heal.
  if (c.type < 0 || c.health < 0) return;
  const int16_t before = c.health;
  // Example: health 40 of 50 and a heal of 30 gives 50, so the log below reports 10 restored.
  c.health = saturate16(std::min<int32_t>(c.max_health, int32_t{before} + amount));
  if (!show) return;
  // The particle's size follows the amount offered, not what was restored: a heal of 30 gives 30 /
  // 6 + 6 = 11.
  place_particle(c, 1001, 11, static_cast<int16_t>(amount / 6 + 6), 0);
  // The words say what the creature got back, not what the heal could have given: a hero at
  // full health gains nothing from a draught.
  const int32_t restored = c.health - before;
  if (restored <= 0) {
    log_line(char_name(c) + " is already at full health.");
    run_text_on_char(slot, "Full Health", float_heal);
    return;
  }
  log_line(char_name(c) + " is healed for " + std::to_string(restored) + ".");
  run_text_on_char(slot, ("Heal " + std::to_string(restored)).c_str(), float_heal);
}

void restore_vitality_char(int16_t slot, int16_t amount, bool show) {
  if (!in_slot_range(slot) || amount <= 0) return;
  creature_record& c = creatures[slot];
  if (c.type < 0) return;
  const int16_t before = c.vitality;
  // Held between 0 and max_vitality, with a negative maximum taken as 0; unlike heal_char, a
  // creature with health below 0 still gains vitality.
  c.vitality = saturate16(std::clamp<int32_t>(int32_t{c.vitality} + amount, 0, std::max<int16_t>(0, c.max_vitality)));
  if (!show) return;
  // As with health: what came back, nothing when the vitality was full.
  const int32_t restored = std::max<int32_t>(0, c.vitality - before);
  log_line(char_name(c) + " gains " + std::to_string(restored) + " vitality.");
  run_text_on_char(slot, (std::to_string(restored) + " Vitality").c_str(), float_heal);
  // Example: 40 vitality gives a particle of 40 / 5 + 6 = 14, whatever was actually restored.
  place_particle(c, 1003, 11, static_cast<int16_t>(amount / 5 + 6), 0);
}

void ease_health_bars(int16_t slot) {
  if (!in_slot_range(slot)) return;
  creature_record& c = creatures[slot];
  auto ease = [](int16_t& shown, int16_t real, int16_t maximum) {
    if (shown == real) return;
    const int32_t d = int32_t{real} - shown;
    // Example: shown 0 with real 100 steps by 100 / 32 + 1 = 4, while shown 100 with real 0 gives
    // -3 + 1 = -2, so a falling bar moves 2 per call; a gap of 1 closes exactly.
    int32_t step = d / 32 + 1;
    if (step <= 1) step = d > 0 ? 2 : -2;
    if (d == 1 || d == -1) step = d;
    shown = saturate16(std::clamp<int32_t>(shown + step, 0, std::max<int16_t>(0, maximum)));
  };
  ease(c.shown_health, c.health, c.max_health);
  ease(c.shown_vitality, c.vitality, c.max_vitality);
}

void alter_cooldowns(int16_t slot, int16_t abil_slot, int16_t amount) {
  if (!in_slot_range(slot) || abil_slot < 2 || abil_slot >= char_ability_slots) return;
  creature_record& c = creatures[slot];
  if (c.abilities[abil_slot].ability < 0) return;
  int16_t& cooldown = c.cooldowns[abil_slot];
  if (amount <= 0) {
    // A zero or negative amount shortens the cooldown, stopping at 0, and no reductions are
    // rolled.
    cooldown = saturate16(std::max<int32_t>(0, int32_t{cooldown} + amount));
    return;
  }
  // A positive amount is first cut by the item bonus 214 percent, then by 10 percent for each
  // point of stat 60 above 6 (stat 8 takes 20).
  int16_t d = roll_percent_reduction(amount, get_char_item_bonus(c, 214));
  const int16_t s60 = get_stat(c, 60);
  if (s60 > 6) d = roll_percent_reduction(d, static_cast<int16_t>(10 * (s60 - 6)));
  // The new cooldown can only lengthen an existing one, never shorten it.
  cooldown = std::max(cooldown, d);
  // Slots 10-29 come in pairs (10,11) ... (28,29) that share their cooldown.
  if (abil_slot >= 10 && abil_slot <= 29) {
    // XOR with 1 finds the partner: 14 pairs with 15, and 15 with 14.
    int16_t& partner = c.cooldowns[abil_slot ^ 1];
    partner = std::max(partner, d);
  }
}

void cure_char(int16_t slot, int16_t steps, bool show, bool mental_only) {
  if (!char_is_usable(slot) || steps <= 0) return;
  creature_record& c = creatures[slot];
  // With show, the message and particle appear even when no status was running.
  if (show) {
    place_particle(c, 1002, 11, 12, 0);
    run_text_on_char(slot, "Cured", float_heal);
    log_line(char_name(c) + " is cured.");
  }
  // Each step takes 8 off the next running status in the order, and statuses at 0 cost no step.
  // With 2 steps, status 0 at 5, status 4 at 20 and the rest at 0, status 0 drops to 0 and status
  // 4 to 12.
  for (int16_t s : cure_order) {
    if (steps <= 0) break;
    if (mental_only && !status_is_mental(s)) continue;
    if (c.statuses[s] <= 0) continue;
    c.statuses[s] = static_cast<int16_t>(std::max(0, c.statuses[s] - 8));
    --steps;
  }
}

void set_char_status(int16_t slot, int16_t amount, int16_t status, bool show, bool ignore_resistance) {
  if (status < 0 || status >= status_count) {
    add_log_line("Error: Status type out of range.", log_kind_red);
    return;
  }
  // Creatures with health 0 or below take no status.
  if (!char_is_usable(slot) || creatures[slot].health <= 0) return;
  creature_record& c = creatures[slot];
  if (slot >= party_slots && dist_to_party(c) >= status_quiet_distance) show = false;
  if (amount == 0) return;
  int16_t& counter = c.statuses[status];
  // A negative amount shortens the counter, stopping at 0, silently and without resistance.
  if (amount < 0) {
    counter = saturate16(std::max<int32_t>(0, int32_t{counter} + amount));
    return;
  }
  const int16_t r = status_rows[status].resisted_as;
  int32_t a = amount;
  if (!ignore_resistance) {
    // Other resisted statuses are scaled by the creature's damage percent for that type, so an
    // amount of 10 at 50 percent leaves about 5.
    if (r >= 0 && r != mental_resistance) a = roll_percent_of(saturate16(a), get_damage_percent(slot, r));
    // The mental type is all or nothing. At a damage percent of 30, a roll of 0-100 above 30
    // erases the whole amount, about seven times in ten.
    if (r == mental_resistance && get_ran(1, 0, 100) > get_damage_percent(slot, mental_resistance)) a = 0;
  }
  // A stun on a boss is rolled down by 40 percent per boss level, so 80 percent at level 2.
  if (status == status_stun && c.boss_level > 0)
    a = roll_percent_reduction(saturate16(a), saturate16(40 * c.boss_level));
  if (r == mental_resistance && c.statuses[status_mental_ward] > 0 && a > 0) --a;
  const int16_t species = get_char_species(c);
  // Species 1-4 shrug off every status resisted as the mental type or as type 4.
  if ((r == mental_resistance || r == 4) && species >= 1 && species <= 4) a = 0;
  const std::string name = char_name(c);
  if (a <= 0) {
    if (show) {
      log_line(name + " resists " + status_name(status) + ".");
      run_text_on_char(slot, (status_name(status) + " resisted.").c_str(), float_red);
    }
    return;
  }
  const int16_t opposite = status_rows[status].opposite;
  // A running opposite status absorbs the new amount first. An amount of 5 against an opposite at
  // 3 leaves the opposite at 0 and 2 to apply; against 8 it leaves the opposite at 3 and nothing
  // to apply.
  if (opposite >= 0 && c.statuses[opposite] > 0) {
    int16_t& other = c.statuses[opposite];
    if (other >= a) {
      other = saturate16(other - a);
      a = 0;
    } else {
      a -= other;
      other = 0;
    }
  }
  // The counter keeps the larger of its old and new values, so repeated applications refresh it
  // rather than add to it.
  if (a > 0) counter = std::max(counter, saturate16(a));
  if (show) {
    run_text_on_char(slot, status_name(status).c_str(), float_red);
    if (a == 0)
      log_line(name + " unaffected by " + status_name(status) + ".");
    else if (counter < 2)
      log_line(name + " gets status: " + status_name(status) + ". (1 turn.)");
    else
      log_line(name + " gets status: " + status_name(status) + ". (" + std::to_string(counter) + " turns.)");
  }
  // A daze or stun that lands while the creature still has action points ends its current turn and
  // spends one of its turns at once.
  if ((status == status_daze || status == status_stun) && counter > 0 && c.ap > 0) {
    c.ap = -10000;
    run_text_on_char(slot, "Lose Turn", float_red);
    --counter;
  }
  // Statuses from status_terror to status_daze drop both the foe and the friend the creature was
  // aiming at.
  if (a > 0 && status >= status_terror && status <= status_daze) {
    c.friend_target = -1;
    c.target = -1;
  }
  // Reached even when the opposite status absorbed the whole amount, so the visual, blockage and
  // maxima are refreshed then too.
  attach_status_visual(c, status);
  update_char_blockage(slot);
  recalc_char_maxima(c);
}

void clear_char_statuses(int16_t slot) {
  if (!in_slot_range(slot)) return;
  for (int16_t& s : creatures[slot].statuses) s = 0;
}

void decrement_status(int16_t slot, int16_t status) {
  if (!char_is_usable(slot) || status < 0 || status >= status_count) return;
  creatures[slot].statuses[status] = step_toward_zero(creatures[slot].statuses[status]);
}

int16_t get_status_level(int16_t slot, int16_t status) {
  if (!char_is_usable(slot) || status < 0 || status >= status_count) return 0;
  return creatures[slot].statuses[status];
}

void update_awareness(int16_t slot) {
  if (!char_is_usable(slot)) return;
  creature_record& c = creatures[slot];
  // The aggression doubles as a range in tiles. Foes at or beyond it raise no alertness, and only
  // creatures with 8 or less count as calm.
  const int16_t w = c.aggression;
  const bool calm = w <= 8;
  // The nearest foe it may target within 8 tiles and sees (turrets aside).
  int16_t foe = -1;
  int32_t foe_tiles = 0;
  for (int16_t i = 0; i < creature_slots; ++i) {
    if (i == slot || !char_is_present(i) || get_char_species(creatures[i]) == 1) continue;
    // Sides first: most of a crowd are allies, and the side test costs far less than the
    // distance and sight tests of the full target check (which makes it again).
    if (!chars_are_enemies(slot, i) || !char_target_valid(slot, i, 8, target_enemies, true)) continue;
    const point p = creatures[i].body.position;
    const int32_t units = dist_approx(c.body.position.x, c.body.position.y, p.x, p.y);
    // A foe nearer in whole tiles replaces the current choice, and any foe within 63 units
    // replaces it regardless.
    if (foe < 0 || units / 256 < foe_tiles || units < 63) {
      foe = i;
      foe_tiles = units / 256;
    }
  }
  if (foe < 0) {
    if (c.alertness > 0) {
      if (c.alertness <= 2 && calm && party_can_see_rect(c.body.box, false)) log_line(char_name(c) + " calms down.");
      // With no foe, alertness falls by 2 a turn. The calming line appears only when it was 1 or
      // 2, and only for a calm creature the party can see.
      c.alertness = static_cast<int16_t>(std::max(0, c.alertness - 2));
    }
    return;
  }
  // A foe at or beyond the aggression range leaves alertness as it is, neither raised nor lowered.
  if (foe_tiles >= w) return;
  int32_t inc = w - foe_tiles;
  if (foe_tiles <= 3) inc += std::min(2, w / 2);
  // Example: aggression 10 with a foe at 2 tiles gives 10 - 2 + 2 = 10, which is doubled to 20 in
  // combat and then held at 14.
  if (is_combat()) inc *= 2;
  const int16_t old = c.alertness;
  c.alertness = saturate16(std::clamp<int32_t>(c.alertness + inc, 0, 14));
  // The bubble and line appear only on the first rise from 0, when it lands within 1-8, and only
  // for a calm creature with a hostile attitude.
  if (c.alertness >= 1 && c.alertness <= 8 && calm && old == 0 && c.attitude >= attitude_hostile_group) {
    // The "?" bubble replaces the creature's previous one.
    if (sfx_record* s = first_free_sfx()) {
      remove_who_sfx(slot, 1000);
      make_sfx(*s, 1000, slot, c.body.position.x, c.body.position.y, 0, "?", 30, 0);
    }
    log_line(char_name(c) + " starts to look suspicious.");
  }
}

int16_t roll_dot_damage(int16_t slot, int16_t percent, int16_t base) {
  if (!in_slot_range(slot)) return 0;
  // A percent of the creature's maximum health, which clamp_short combines with two rolled limits.
  const int16_t v = roll_percent_of(creatures[slot].max_health, percent);
  const int16_t d = std::max<int16_t>(1, static_cast<int16_t>(base / 5));
  const int16_t low = saturate16(base + get_ran(1, 1, d));
  const int16_t high = saturate16(2 * (base + get_ran(1, 1, d)));
  // Example: base 8 gives d = 1, so the limits are 9 and 18.
  return clamp_short(low, high, v);
}

void start_char_turn(int16_t slot) {
  // Nothing runs during a cutscene, and nothing runs for a creature whose health is below 0.
  if (!char_is_usable(slot) || cutscene_running) return;
  creature_record& c = creatures[slot];
  if (c.health < 0) return;
  if (c.action == 0 && (c.anim.type == 1 || c.anim.type == 2 || c.anim.type == 11)) stop_char_moving(slot);

  // Summoned creatures count their turns down and go when their time is up.
  if (c.summon_level == 100) {
    // A summon whose time ran out (summon_level 100) is killed outright when off the current
    // layer; on it, the summon loses its action points and fades.
    if (!char_on_current_layer(c)) {
      kill_char(slot, true);
      return;
    }
    if (dist_to_party(c) < damage_quiet_distance) log_line("A summoned " + char_name(c) + " disappears.");
    deduct_char_ap(c, 30000);
    start_fade(c.fade, 3, 64);
    return;
  }
  if (c.summon_level > 100) {
    // Above 100 the level counts turns down toward 100. On layer 1, a summon standing in a
    // different region from the party is killed at once.
    --c.summon_level;
    if (party.current_layer == 1 && char_on_current_layer(c) &&
        get_party_region() != get_tile_region(c.body.tile.x, c.body.tile.y)) {
      kill_char(slot, true);
      return;
    }
  }

  // A quick slot pointing at a scarab's ability goes when the scarab is gone.
  for (int16_t& q : c.quick_slots)
    if (q >= 30 && q <= 33 && c.items[q - 18].type < 0) q = -1;

  const bool on_layer = char_on_current_layer(c);
  if (is_combat() && on_layer) {
    // In combat on the current layer, threats are tidied and spread. A creature overlapping
    // another is moved to a free spot nearby, and only the first overlap found is handled.
    prune_threats(slot);
    spread_threat_near(slot);
    settle_at_destination(slot);
    for (int16_t i = 0; i < creature_slots; ++i) {
      if (i == slot || !char_is_present(i)) continue;
      if (int_rects_overlap(c.body.box, creatures[i].body.box)) {
        int_rect spot{};
        if (find_free_spot_near_rect(c.body.position, c.body.box, spot, slot))
          place_char_at_loc(slot, spot.left, spot.top, spot.left, spot.top, false);
        break;
      }
    }
  }

  // Out of combat with no hostile in sight, or off the current layer, the turn is a rest and
  // returns early, so no damage over time, action points or regeneration follow.
  if (is_exploring() && (!on_layer || !hostile_in_view())) {
    // A rest turn.
    heal_char(slot, static_cast<int16_t>(c.max_health / 5), false);
    for (int16_t& cd : c.cooldowns) cd = static_cast<int16_t>(std::max(0, cd - 2));
    for (int16_t& s : c.statuses) s = static_cast<int16_t>(std::max(0, s - 1));
    return;
  }

  if (is_combat()) {
    if (c.statuses[8] == 0) c.speed_flag = 0;
    // For slow status 8, a coin flip on a turn with the flag clear makes the creature sluggish and
    // zeroes its action points. While the flag is set, a coin flip clears it again, and it clears
    // outright once status 8 ends.
    if (c.speed_flag == 0 && c.statuses[8] > 0 && get_ran(1, 0, 1) == 0) {
      log_line(char_name(c) + " feels incredibly sluggish.");
      run_text_on_char(slot, "Moving Slowly", 0);
      c.speed_flag = 1;
      c.ap = 0;
    } else if (c.statuses[8] > 0 && get_ran(1, 0, 1) == 0) {
      c.speed_flag = 0;
    }
  }
  // Haste adds 5000 action points before inactivity, daze or stun can zero them.
  if (c.statuses[status_haste_turn] > 0) c.ap = saturate16(int32_t{c.ap} + 5000);
  if (c.inactive) {
    c.ap = 0;
  } else if (c.statuses[status_daze] > 0) {
    run_text_on_char(slot, "Dazed - Miss Turn", float_red);
    c.ap = 0;
  } else if (c.statuses[status_stun] > 0) {
    run_text_on_char(slot, "Stunned - Miss Turn", float_red);
    c.ap = 0;
  }
  // Speed level -1 keeps two thirds of the action points (9000 becomes 6000); level -2 keeps none.
  if (c.speed_level == -1) c.ap = saturate16(int32_t{c.ap} * 2 / 3);
  if (c.speed_level == -2) c.ap = 0;

  if (on_layer) {
    if (c.statuses[status_regeneration] > 0) heal_char(slot, saturate16(20 + get_ran(3, 1, 8)), false);
    for (int16_t s = 0; s < status_count; ++s) {
      if (c.statuses[s] <= 0) continue;
      // Statuses 0-2 deal damage over time as damage types 4 and 5 before each counter goes down
      // by one; status 2 uses 35 percent of maximum health with base 60.
      if (s == 0) damage_char(slot, roll_dot_damage(slot, 10, 8), 4, false, true);
      if (s == 1) damage_char(slot, roll_dot_damage(slot, 20, 15), 5, false, true);
      if (s == 2) damage_char(slot, roll_dot_damage(slot, 35, 60), 5, false, true);
      if (c.type < 0) return;  // the damage killed and freed it
      --c.statuses[s];
      if (s == status_charm && c.statuses[s] == 0) update_char_blockage(slot);
    }
  } else {
    for (int16_t& s : c.statuses) s = static_cast<int16_t>(std::max(0, s - 1));
  }

  if (c.statuses[status_confusion] > 0) {
    // Confusion: a roll of 0 charms, 1 terrifies and 2 costs the turn, each for at least one turn;
    // a roll of 3 does nothing and shows no text.
    const int16_t r = get_ran(1, 0, 3);
    if (r < 3) run_text_on_char(slot, "Acting Confused", float_red);
    if (r == 0) c.statuses[status_charm] = std::max<int16_t>(c.statuses[status_charm], 1);
    if (r == 1) c.statuses[status_terror] = std::max<int16_t>(c.statuses[status_terror], 1);
    if (r == 2) c.ap = 0;
  }

  if (c.health < 0) return;
  if (slot >= party_slots) {
    const creature_type_record* t = c.type < num_creature_types ? &creature_types[c.type] : nullptr;
    // Creatures outside the party regenerate their type's rate plus a quarter of their level plus
    // 1, so rate 2 at level 8 heals 5.
    heal_char(slot, saturate16((t ? t->regen_rate : 0) + c.level / 4 + 1), false);
  }
  // new_abil 22 speeds every cooldown by one extra turn, and 23 by two.
  const int16_t extra = c.new_abil == 22 ? 1 : c.new_abil == 23 ? 2 : 0;
  for (int16_t& cd : c.cooldowns) cd = static_cast<int16_t>(std::max(0, cd - 1 - extra));
  recalc_char_maxima(c);
}

int16_t get_damage_percent(int16_t slot, int16_t t) {
  // 100 means full damage; an unusable slot or a type out of range takes all of it.
  if (!in_slot_range(slot) || t < 0 || t >= damage_type_count) return 100;
  const creature_record& c = creatures[slot];
  int32_t p = 100;
  // Only the first 16 item slots count. Physical damage is cut by each item's full protection and
  // types 1, 2, 4, 5 and 6 by half of it, so protections 20 and 10 against physical give 80, then
  // 72.
  for (int i = 0; i < 16; ++i) {
    if (c.items[i].type < 0) continue;
    const int32_t v = get_item_protection(c.items[i]);
    if (t == 0)
      p = scale(p, 100 - v);
    else if (t == 1 || t == 2 || t == 4 || t == 5 || t == 6)
      p = scale(p, 100 - v / 2);
  }
  auto bonus_parts = [&](int16_t code) {
    int16_t parts[40];
    get_char_item_bonus(c, code, parts, 40);
    for (int16_t v : parts)
      if (v > 0) p = scale(p, 100 - v);
  };
  if (damage_rows[t].item_bonus >= 0) bonus_parts(damage_rows[t].item_bonus);
  // Bonus 204 protects against every type except physical.
  if (t > 0) bonus_parts(204);
  const bool weakening = t > 0 && t != 3 && t != 7;
  if (c.statuses[9] > 0 && weakening) p = scale(p, 80);
  if (c.statuses[10] > 0 && weakening) p = scale(p, 120);
  // Mental ward, and the boss term below, subtract points outright rather than scaling.
  if (c.statuses[status_mental_ward] > 0 && t == 7) p -= 50;
  if (c.statuses[23] > 0 && t != 3 && t != 7) p = scale(p, 70);

  auto s = [&c](int16_t n) { return int32_t{get_stat(c, n)}; };
  const bool magic = t == 1 || t == 2 || t == 6;
  if (t == 4 || t == 5) p = scale(p, 100 - 2 * s(3));
  if (magic) {
    p = scale(p, 100 - 3 * s(13));
    p = scale(p, 100 - 4 * s(29));
  }
  if (t == 0 && s(29) > 2) p = scale(p, 100 - 5 * (s(29) - 2));
  if ((t == 4 || t == 5 || t == 7) && s(29) > 6) p = scale(p, 100 - 10 * (s(29) - 6));
  if ((t == 4 || t == 5 || t == 6) && s(43) > 2) p = scale(p, 100 - 6 * (s(43) - 2));
  if ((t == 1 || t == 2) && s(43) > 6) p = scale(p, 100 - 12 * (s(43) - 6));
  if (t == 0) p = scale(p, 100 - 3 * s(58));
  if (t == 7 && s(58) > 2) p = scale(p, 100 - 8 * (s(58) - 2));
  if (magic && s(58) > 6) p = scale(p, 100 - 10 * (s(58) - 6));
  if (t == 0) p = scale(p, 100 - 4 * s(74));
  if (magic && s(74) > 2) p = scale(p, 100 - 5 * (s(74) - 2));

  if (t == 7 && c.boss_level > 0) p -= 45 * c.boss_level;
  if (magic && party.special_items[40] > 0) p = scale(p, 99);
  if (magic && party.special_items[41] > 0) p = scale(p, 98);
  if (t == 0 && party.special_items[44] > 0) p = scale(p, 98);
  if (t == 7 && party.special_items[45] > 0) p = scale(p, 92);
  // Creatures outside the party gain one factor per level; at level 10 against physical, the
  // truncating 0.95 steps take 100 down to 57.
  if (slot >= party_slots) {
    const int32_t f = t == 0 ? 95 : (t == 4 || t == 5 || t == 7) ? 99 : 97;
    const int levels = std::clamp<int>(c.level, 0, 100);
    for (int i = 0; i < levels; ++i) p = scale(p, f);
  }
  // The clamp holds the combined protections to 10-100 before the creature's own resistance
  // applies, and that resistance can still move the result outside the range: 10 with resistance
  // 50 gives 5.
  p = std::clamp<int32_t>(p, 10, 100);
  return saturate16(scale(p, 100 - c.resistances[t]));
}

void damage_char(int16_t slot, int16_t amount, int16_t type, bool kill, bool show) {
  if (!char_is_usable(slot)) return;
  creature_record& c = creatures[slot];
  if (c.health < 0) return;
  // A plain loss comes straight off health with no resistance, message or death handling, even
  // when it takes health below 0.
  if (type == damage_plain_loss) {
    c.health = saturate16(int32_t{c.health} - amount);
    return;
  }
  if (slot >= party_slots && !char_is_player_controlled(slot) && dist_to_party(c) >= damage_quiet_distance)
    show = false;
  if (type < 0 || type >= damage_type_count) {
    add_log_line("Error: Damage type out of bounds.", log_kind_red);
    return;
  }
  int32_t a = amount;
  if (slot < party_slots) {
    // Difficulty scales only party damage: 10 becomes 5 at difficulty 0, 15 at 2 and 20 at 3.
    switch (party.difficulty) {
      case 0: a = a / 2; break;
      case 2: a = a * 3 / 2; break;
      case 3: a = a * 2; break;
      default: break;
    }
  }
  // What the blocked part is measured against: the amount after difficulty (for a creature
  // outside the party, the amount as given).
  const int32_t before_resistance = a;
  const int16_t s59 = get_stat(c, 59);
  // Stat 59 above 6 absorbs damage of types 1, 2 and 6 at 10 percent per point. That chance is
  // rolled against the amount and against each running cooldown, which loses a turn on success.
  if (s59 > 6 && (type == 1 || type == 2 || type == 6)) {
    run_text_on_char(slot, "Absorb!", float_green);
    const int32_t chance = 10 * (s59 - 6);
    for (int16_t& cd : c.cooldowns)
      if (get_ran(1, 0, 100) < chance && cd > 0) --cd;
    a = roll_percent_reduction(saturate16(a), saturate16(chance));
  }
  if (c.statuses[5] > 0) a = a * 9 / 10;
  if (c.statuses[6] > 0) a = a * 11 / 10;
  const int16_t p = get_damage_percent(slot, type);
  // Each point gets through on its own roll against the percent.
  a = roll_percent_of(saturate16(a), p);
  const std::string name = char_name(c);
  // When nothing gets through, Immune shows only for a percent of 0 or less.
  if (a <= 0) {
    if (p <= 0) run_text_on_char(slot, "Immune!", float_green);
    if (show) log_line(name + " takes no damage.");
    return;
  }
  // The kill flag skips the floating number and the sparkle, whose count grows by one per 8
  // points, up to 16.
  if (!kill) {
    if (show) run_number_on_char(slot, saturate16(a), float_red);
    if (damage_rows[type].sparkle >= 0)
      run_sfx_on_who(slot, damage_rows[type].sparkle, static_cast<int16_t>(std::min<int32_t>(16, a / 8 + 1)), 0);
  }
  if (c.health < 0) return;
  const int16_t tmpl = get_char_template(c);
  const int16_t hit_frames = get_template_frame_count(tmpl, 6);
  // An idle creature that is not moving plays its hit animation when its template has one.
  if (!char_is_moving(c) && c.anim.type == 0 && hit_frames > 0) {
    c.action = 0;
    start_anim(c.anim, loop_now, 7, hit_frames, 6, 1, 64);
  }
  // Any damage that gets through ends a daze.
  c.statuses[status_daze] = 0;
  // The kill flag forces death whatever the amount, but only once some damage has got past the
  // rolls above.
  if (a >= c.health || kill) {
    c.health = -1;
    if (!kill && show) log_line(name + " takes " + std::to_string(a) + damage_rows[type].fatal);
    // An unkillable creature is left at 1 health with no dying animation.
    if (c.unkillable) {
      c.health = 1;
      return;
    }
    if (show && c.type < num_creature_types) play_sound(creature_types[c.type].sound_when_slain);
    if (slot < party_slots) c.health = 0;
    start_char_death(slot);
    return;
  }
  c.health = saturate16(int32_t{c.health} - a);
  if (!kill && show) {
    char line[160];
    std::snprintf(line, sizeof line, damage_rows[type].line, name.c_str(), static_cast<int>(a),
                  static_cast<int>(std::max<int32_t>(0, before_resistance - a)));
    log_line(line);
  }
}

void start_char_death(int16_t slot) {
  if (!char_is_usable(slot)) return;
  creature_record& c = creatures[slot];
  // Animation type 5 is the dying animation started below, so a second call leaves a death already
  // under way alone.
  if (c.anim.type == 5) return;
  const creature_type_record* t = c.type < num_creature_types ? &creature_types[c.type] : nullptr;
  if (t && t->effect_when_slain >= 0) {
    // The effect is shifted by half of the width beyond 64, which centres a 64-unit effect on the
    // body; a 128-wide box moves it by 32.
    const int32_t s = int_rect_width(c.body.box);
    // Owned by nobody: the effect outlives the creature's slot.
    if (sfx_record* e = first_free_sfx())
      make_sfx(*e, t->effect_when_slain, -1, c.body.position.x + (s - 64) / 2, c.body.position.y + (s - 64) / 2, 0, "",
               0, 0);
  }
  c.action = 0;
  c.ap = 0;
  int16_t frames = get_template_frame_count(get_char_template(c), 5);
  // A template without dying frames still plays 8.
  if (frames < 1) frames = 8;
  start_anim(c.anim, loop_now, 5, frames, 5, 0, 80);
  prune_selection();
}

void kill_char(int16_t slot, bool erase) {
  if (!in_slot_range(slot) || creatures[slot].type < 0) return;
  creature_record& c = creatures[slot];

  // The creature's pet and its active turrets fade out with it.
  const int16_t pet = get_pet(slot);
  if (pet >= 0) start_fade(creatures[pet].fade, 3, 64);
  int16_t turret[2] = {-1, -1};
  count_turrets(slot, &turret[0], &turret[1]);
  for (int16_t t : turret)
    if (t >= 0 && char_is_active(t)) start_fade(creatures[t].fade, 3, 64);

  const bool summoned = c.summon_level > 0;
  const bool hostile = c.attitude >= attitude_hostile_group;
  // Scripts, stains, experience, kill records and loot apply only to creatures outside the party
  // that are not erased.
  if (slot >= party_slots && !erase) {
    object_script_seam.run_char_state(slot, 1);
    const creature_type_record* t = c.type < num_creature_types ? &creature_types[c.type] : nullptr;
    // Only the last two digits of the stain number are used, offset by 10.
    if (t && t->stain_when_slain >= 0)
      place_ground_marker(slot, c.body.position.x, c.body.position.y,
                          static_cast<int16_t>(t->stain_when_slain % 100 + 10), 8);
    // The experience value is the level, plus 3 per boss level, 3 for a new ability and 1 per 200
    // bonus health; level 5 at boss level 1 with 400 bonus health is worth 10.
    int16_t v = c.level;
    if (c.boss_level > 0) v = saturate16(v + 3 * c.boss_level);
    if (c.new_abil > 0) v = saturate16(v + 3);
    v = saturate16(v + c.health_bonus / 200);
    auto party_member = [](int16_t n) { return n >= 0 && n < party_slots && char_is_active(n); };
    // The kill counts for the party when the creature's target or last attacker is an active party
    // member, or when its target is a summon of one.
    const bool by_party =
        party_member(c.target) || party_member(c.last_attacker) ||
        (in_slot_range(c.target) && party_member(creatures[c.target].summoner) && creatures[c.target].summon_level > 0);
    // Experience goes only for hostile, unsummoned creatures within damage_quiet_distance of the
    // party.
    if (hostile && !summoned && dist_to_party(c) < damage_quiet_distance && by_party) award_party_xp(20, v, true);
    // Creatures in slots below first_summon_slot are recorded as killed in this zone.
    if (slot < first_summon_slot && !summoned) set_char_killed_in_zone(party.current_zone, slot, 0);
    if (hostile && !summoned) {
      for (item_record& item : c.items) {
        if (item.type < 0) continue;
        place_floor_item(item, c.body.position.x, c.body.position.y, nullptr, c.body.layer, true);
        construct_item_record(item);
      }
    }
  }

  if (slot < party_slots && !erase) {
    // A party member is knocked out rather than freed: its health is set to -1 and its slot is
    // kept.
    c.health = -1;
    add_log_line((char_name(c) + " collapses into unconsciousness. To revive this character,").c_str(), log_kind_blue);
    add_log_line("  get away from any foes and end combat.", log_kind_blue);
  } else {
    // Erased, a party member goes like anyone else.
    free_char_slot(slot);
  }

  // These run after the slot is freed or knocked out, so that blockage, selection, groups and
  // effects stop naming it.
  update_char_blockage(slot);
  prune_selection();
  remove_char_from_all_groups(slot);
  disown_sfx(slot);
}
