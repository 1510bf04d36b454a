/*
 * Holds the one ability engine record and gives its setters, getters, modifier and power
 * calculations and per-target rolls. Each setter checks its input and, on bad input, prints one
 * red refusal and leaves the field as it was. Each getter that can fail returns a fallback (the
 * first PC or 0) after its refusal. abil_calc_modifiers fills the four modifier fields, and
 * abil_get_power(0) adds accuracy_bonus, so modifiers must be calculated before accuracy is read.
 * roll_hit_for_target uses power mode 0 and roll_effect_amount uses mode 1; every result is
 * saturated to 16 bits.
 */
#include "rules/ability_engine.h"

#include <algorithm>

#include "world/char_slots.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/equipment.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/zone.h"

ability_engine_record ability_engine;

namespace {

ability_engine_record& E = ability_engine;

// Saturates instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768.
int16_t hold16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

void refuse(const char* text) { print_message(text, log_kind_red); }

// Checks only the range; whether the creature is present is a separate test.
bool user_slot_valid() { return E.user >= 0 && E.user < creature_slots; }

// The user when it is in a slot at all (present or not); null otherwise.
creature_record* user_record() { return user_slot_valid() ? &creatures[E.user] : nullptr; }

// The range test runs first, so the presence and usability queries only ever get a valid slot.
bool user_present_or_usable() { return user_slot_valid() && (char_is_present(E.user) || char_is_usable(E.user)); }

// A negative type marks an empty item copy.
bool holds_item(const item_record& item) { return item.type >= 0; }

// Special item n of the party record, 0 outside the table.
int16_t special_item(int n) { return n >= 0 && n < num_special_items ? party.special_items[n] : int16_t{0}; }

// Each of the 40 per-item parts of an item bonus scales value by (part + 100) percent.
// Each part can multiply by more than 300, so a few large parts pass 32 bits: the product is
// taken wide and held far beyond what the 16-bit modifier keeps, which it still saturates.
void scale_by_item_parts(const creature_record& u, int16_t code, int32_t& value) {
  // Keeping value within ±1e9 keeps the next product in int64: 1e9 times the largest factor,
  // 32767+100, is about 3.3e13.
  constexpr int64_t held = 1000000000;
  int16_t parts[40];
  get_char_item_bonus(u, code, parts, 40);
  // Integer division truncates at each step. Value 100 with part 50 gives 150, and a part of -100
  // gives 0, which stays 0 through the rest of the parts.
  for (int16_t p : parts)
    value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} * (p + 100) / 100, -held, held));
}

}  // namespace

namespace {
// An idle engine: the table's values, with both item copies empty.
void make_idle() {
  // Value-initialisation restores every field default (user -1, percents 100, accuracy 0) and
  // clears all the per-creature hit, parry and riposte arrays.
  E = ability_engine_record{};
  construct_item_record(E.item);
  construct_item_record(E.weapon);
}
}  // namespace

void construct_ability_engine_tables() { make_idle(); }

// ---------------------------------------------------------------------------------------------
// Setters

void abil_reset() {
  // A locked engine keeps its contents; abil_end_use clears the lock before resetting.
  if (E.locked) {
    refuse("Tried to change a locked ability.");
    return;
  }
  make_idle();
}

void abil_set_lock(bool flag) { E.locked = flag ? 1 : 0; }

void abil_set_user(int16_t slot) {
  // A negative slot is stored without checks and means no user; a non-negative one must be active
  // or usable.
  if (slot < 0 || char_is_active(slot) || char_is_usable(slot)) {
    E.user = slot;
    return;
  }
  refuse("Inactive creature given as ability user.");
}

void abil_set_roster_slot(int16_t n) {
  if (n >= 0 && n < char_ability_slots)
    E.roster_slot = n;
  else
    refuse("Abil roster number out of range.");
}

void abil_set_abil_num(int16_t n) {
  if (n >= 0 && n < num_abilities)
    E.abil_num = n;
  else
    refuse("Abil number out of range.");
}

void abil_set_item(item_record& item) {
  // Assignment copies the item into the engine, so the caller's record is not tied to it
  // afterwards.
  if (item_exists(item))
    E.item = item;
  else
    refuse("NULL item given to ability engine.");
}

void abil_set_weapon(item_record& item) {
  if (item_exists(item))
    E.weapon = item;
  else
    refuse("NULL weapon given to ability engine.");
}

// The slot indexes the user's item table when the item's charge is used: it is checked here
// rather than trusted (a script or a stale interface value could hand in anything).
void abil_set_item_slot(int16_t n) {
  if (n >= -1 && n < char_item_slots)
    E.item_slot = n;
  else
    refuse("Error: Item slot given to ability engine out of range.");
}

void abil_set_target_loc(int32_t x, int32_t y) {
  // Out-of-map points are dropped silently, unlike the other setters, which print a refusal.
  if (loc_outside_map_bounds(x, y)) return;
  // In combat the point snaps to its cell; elsewhere it is kept exact.
  E.target_loc = is_combat() ? snap_point_to_cell(x, y) : point{x, y};
}

void abil_set_target_char(int16_t c) {
  if (!char_is_present(c)) {
    refuse("Target char not present.");
    return;
  }
  // Only the position at this moment is stored, not the slot, so later movement of c is not
  // followed.
  E.target_loc = creatures[c].body.position;
}

// ---------------------------------------------------------------------------------------------
// Getters

int16_t abil_get_user() {
  if (user_slot_valid() && char_is_present(E.user)) return E.user;
  refuse("Ability engine queried for missing character.");
  return get_first_pc();
}

int16_t abil_get_abil_num() {
  if (E.abil_num >= 0 && E.abil_num < num_abilities) return E.abil_num;
  refuse("Ability engine queried for empty ability.");
  return 0;
}

int16_t abil_get_roster_slot() {
  if (E.roster_slot >= 0 && E.roster_slot < char_ability_slots) return E.roster_slot;
  refuse("Ability engine queried for ability out of char's roster.");
  return 0;
}

int16_t abil_get_range() {
  const ability_record* a = abil_held_record();
  if (a) return a->range;
  refuse("Ability engine queried for range of empty ability.");
  return 0;
}

point abil_get_target_loc() { return E.target_loc; }
bool abil_has_no_item() { return !holds_item(E.item); }
bool abil_effect_in_progress() { return E.effect_in_progress != 0; }
bool abil_is_locked() { return E.locked != 0; }

const ability_record* abil_held_record() {
  return E.abil_num >= 0 && E.abil_num < num_abilities ? &abilities[E.abil_num] : nullptr;
}

void abil_end_use() {
  abil_set_lock(false);
  abil_reset();
}

bool abil_engine_settled() {
  if (!E.locked || E.effect_in_progress) return true;
  if (ui_mode_is_targeting(ui_mode)) return true;  // a targeting mode waits for the player
  const creature_record* u = user_record();
  return u && char_ok(*u) && u->anim.type == 3 && !u->anim.ended;
}

// ---------------------------------------------------------------------------------------------
// Modifiers and power

void abil_calc_modifiers() {
  const ability_record* L = abil_held_record();
  // Item uses and calls with no ability held leave the modifiers as they were (100/0/100/100 after
  // a reset).
  if (!user_present_or_usable() || holds_item(E.item) || !L) return;
  const creature_record& u = creatures[E.user];
  const int16_t at = get_abil_attack_type(*L);
  const int16_t reach = get_abil_reach(*L);
  const bool W = L->uses_weapon != 0;
  auto stat = [&](int16_t n) -> int32_t { return get_stat(u, n); };

  // A, B, C and D end up as damage_percent, accuracy_bonus, status_percent and healing_percent.
  // The attack bonus goes in full to the percents and half to accuracy: a bonus of 10 gives A 110
  // and B 5.
  int32_t A = 100, B = 0, C = 100, D = 100;
  const int32_t X = u.attack_bonus;
  A += X;
  B += X / 2;
  C += X;
  D += X;
  if (u.statuses[3] > 0) {
    B += 10;
    // The multiplier comes after the attack bonus, so it scales the bonus too: A 110 becomes 121.
    A = A * 11 / 10;
  }
  if (u.statuses[4] > 0) {
    B -= 15;
    A = A * 85 / 100;
  }
  B += get_char_item_bonus(u, 202);
  if (at == 0 && W) A += 5 * stat(14);
  if (stat(14) > 2) C += 5 * (stat(14) - 2);
  A += 5 * stat(30);
  if (at == 0 && W && stat(30) > 6) B += 5 * (stat(30) - 6);
  if (at > 0) {
    A += 4 * stat(45);
    if (stat(45) > 2) D += 8 * (stat(45) - 2);
    if (stat(45) > 6) C += 10 * (stat(45) - 6);
  }
  if (!W) {
    B += 5 * stat(60);
    if (special_item(54) > 0) A += 2;
    if (special_item(55) > 0) D += 2;
    if (special_item(56) > 0) C += 2;
  }
  // With reach 0 the full stat counts; otherwise only the part above 2 counts. A stat of 5 gives
  // B+5 and A+25 with reach 0, and B+3 and A+15 otherwise.
  if (at == 0 && reach == 0) {
    B += stat(73);
    A += 5 * stat(73);
  } else if (at == 0 && reach != 0 && stat(73) > 2) {
    B += stat(73) - 2;
    A += 5 * (stat(73) - 2);
  }
  if (at == 0 && W) {
    if (reach == 1) {
      if (special_item(42) > 0) A += 2;
      if (special_item(52) > 0) B += 2;
      if (special_item(53) > 0) A += 2;
    } else if (reach == 0) {
      if (special_item(43) > 0) A += 2;
      if (special_item(50) > 0) B += 2;
      if (special_item(51) > 0) A += 2;
    }
  }
  const int16_t damage_code = at == 0 && reach == 0 ? 215 : at == 0 && W ? 220 : 216;
  // The percentage scaling covers only the additive terms so far; the enhancement counts added
  // below are not scaled.
  scale_by_item_parts(u, damage_code, A);
  scale_by_item_parts(u, 217, C);
  scale_by_item_parts(u, 219, D);
  B += 3 * count_char_enhancement(u, 1, 1);
  if (at == 0 && reach == 0) A += 2 * count_char_enhancement(u, 2, 1);
  if (at > 0) A += 2 * count_char_enhancement(u, 3, 1);
  C += 5 * count_char_enhancement(u, 4, 1);
  const int32_t e10 = count_char_enhancement(u, 10, 1);
  A += 4 * e10;
  C += 4 * e10;
  if (u.attitude < 10 && u.summon_level >= 100) A += 50;
  if (E.user < party_slots && party.current_zone >= 10 && party.current_zone <= 14 && special_item(39) > 0) {
    const int32_t s = 3 * special_item(39);
    A += s;
    B += s;
    C += s;
    D += s;
  }
  // Each modifier is saturated to 16 bits when stored.
  E.damage_percent = hold16(A);
  E.accuracy_bonus = hold16(B);
  E.status_percent = hold16(C);
  E.healing_percent = hold16(D);
}

int16_t abil_get_power(int16_t mode) {
  // Accuracy (mode 0) weights levels five times; power (mode 1) weights them once.
  const int32_t m = mode == 0 ? 5 : 1;
  int32_t v = 0;
  const ability_record* L = abil_held_record();
  if (holds_item(E.item)) {
    // An item use counts only the item's level, not the user's level, stats or skills.
    v += m * get_item_level(E.item);
  } else if (user_present_or_usable()) {
    const creature_record& u = creatures[E.user];
    const int16_t at = L ? get_abil_attack_type(*L) : -1;
    const int16_t reach = L ? get_abil_reach(*L) : 0;
    v += (m * u.level) / 2;
    v += m * get_attack_stat(u, at, false, reach != 0);
    if (E.roster_slot >= 0 && E.roster_slot < char_ability_slots) v += m * u.abilities[E.roster_slot].level;
    const int16_t s = L ? L->skill_ability_linked_to : -1;
    if (s >= 0 && s < stat_count) {
      const int32_t sv = get_stat(u, s);
      v += sv;
      // Above 6, power gets three times the excess: a skill of 8 adds 8 + 6 = 14.
      if (mode == 1 && sv > 6) v += 3 * (sv - 6);
    }
    if (mode == 1 && L && L->uses_weapon) {
      // The engine's weapon copy wins. Otherwise item slot 0 is used for reach 0 or roster slot 0,
      // and item slot 11 for the rest.
      if (holds_item(E.weapon))
        v += get_item_level(E.weapon);
      else if (reach == 0 || E.roster_slot == 0)
        v += get_item_level(u.items[0]);
      else
        v += get_item_level(u.items[11]);
    }
    if (mode == 1 && E.roster_slot >= 30 && E.roster_slot <= 33) {
      // Roster slots 30-33 read item slots 12-15.
      const item_record& scarab = u.items[E.roster_slot - 18];
      if (holds_item(scarab))
        v += get_item_level(scarab);
      else
        refuse("Using scarab ability of nonexistant scarab.");
    }
  }
  // This is the value abil_calc_modifiers left; it is 0 on an idle engine.
  if (mode == 0) v += E.accuracy_bonus;
  if (user_slot_valid() && char_is_present(E.user)) {
    const int32_t boss = creatures[E.user].boss_level;
    // The right side uses v before the addition. With v 40, boss 2 and mode 1: 40 + 4 + 8 = 52.
    v += 2 * m * boss + v * boss / 10;
  }
  // The halving comes last, after the boss bonus.
  if (mode == 1 && E.user >= 0 && E.user < party_slots && creatures[E.user].statuses[13] > 0) v /= 2;
  return hold16(v);
}

// ---------------------------------------------------------------------------------------------
// Rolls

void roll_hit_for_target(int16_t c) {
  const ability_record* L = abil_held_record();
  if (!L || c < 0 || c >= creature_slots || !user_slot_valid()) return;
  const int16_t at = get_abil_attack_type(*L);
  // With a negative attack type nothing is rolled, and the target's entries keep their earlier
  // values.
  if (at < 0) return;
  const creature_record& t = creatures[c];
  const int32_t needed = get_char_defense(t, at) - abil_get_power(0);
  // Defense 40 and accuracy 70 give -30, which is stored as 5; the clamp keeps the threshold
  // within 5-95.
  E.hit_needed[c] = static_cast<int16_t>(std::clamp<int32_t>(needed, 5, 95));
  const int16_t r = get_ran(1, 1, 100);
  E.hit_result[c] = 0;
  if (r >= E.hit_needed[c]) E.hit_result[c] = 1;
  // The critical test runs after the hit test and overwrites its result whenever the roll reaches
  // it.
  if (r >= 100 - get_crit_chance(creatures[E.user])) E.hit_result[c] = 2;
  // The parry and riposte states are not cleared here; only a reset clears them.
  if (t.statuses[14] > 0) return;  // dazed: no parry, no riposte
  const int16_t type = L->abil_type;
  // A parry cancels any hit, including a critical, for ability types 0 and 2.
  if ((type == 0 || type == 2) && get_ran(1, 0, 100) < get_parry_chance(t)) {
    E.parry_state[c] = 1;
    E.hit_result[c] = 0;
  }
  // Riposte is rolled separately from parry and only for type 0.
  if (type == 0 && get_ran(1, 0, 100) < get_riposte_chance(t)) E.riposte_state[c] = 1;
}

int16_t roll_effect_amount(const ability_node& node) {
  const ability_record* L = abil_held_record();
  int32_t T = 0;
  if (L && L->skill_ability_linked_to >= 0 && L->skill_ability_linked_to < stat_count && user_slot_valid())
    T = get_stat(creatures[E.user], L->skill_ability_linked_to);
  const int16_t P = abil_get_power(1);
  const int32_t amount = int32_t{get_ran(P, 1, node.amount_per_level)} + node.base_amount;
  // Training in the linked skill, times percent_per_level, sets the percent change applied to the
  // rolled amount.
  return roll_percent_change(hold16(amount), hold16(int64_t{node.percent_per_level} * T));
}

// 100 gives 150; 30000 would give 45000, which is held at 32767.
int16_t critical_damage(int16_t amount) { return hold16(int64_t{amount} * 15 / 10); }
