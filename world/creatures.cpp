/*
 * Holds the table of creature records and the rules that read and change one creature: set-up from
 * its type, statistics, abilities, look, sight, action points, combat values and attached visual
 * effects. Each record stores its own slot index, and a slot below party_slots makes it a party
 * member for many of these rules. Set-up runs construct_creature_record, which zeroes the record
 * and then applies reset_char's defaults; then, with c.type set, init_char_from_type and
 * init_char_abilities fill it from the type, and both return early without a valid type.
 * Statistics are stored as type values plus level bonus, and get_stat adds bonus picks and item
 * bonuses when they are read. recalc_char_maxima derives health and vitality from level and
 * statistics, so changes to either are followed by it.
 */
#include "world/creatures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "world/char_slots.h"
#include "world/text_libraries.h"
#include "world/message_log.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

// Every creature slot. construct_creature_tables writes each record's index into its slot field.
creature_record creatures[creature_slots]{};

namespace {

// The creature's type record, or nullptr for an empty slot or a type number no table holds
// (a damaged save may carry one).
const creature_type_record* type_of(const creature_record& c) {
  if (c.type < 0 || c.type >= num_creature_types) return nullptr;
  return &creature_types[c.type];
}

// Returns graphic template t, or nullptr for a number outside the table.
const graphic_template_record* template_of(int16_t t) {
  if (t < 0 || t >= num_graphic_templates) return nullptr;
  return &graphic_templates[t];
}

// True when the current action code is one of codes; the char_action_is_* tests are built on it.
bool action_in(const creature_record& c, std::initializer_list<int16_t> codes) {
  return std::find(codes.begin(), codes.end(), c.action) != codes.end();
}

// An empty slot: ability -1 and sound -1, with pose 2, step time 1, launch step 8 and reverse 1 as
// animation defaults, in the field order init_char_abilities fills.
void construct_ability_slot(ability_slot& a) { a = ability_slot{-1, 0, -1, 2, 1, 8, 1}; }

void set_point_none_all(point* points, int n) {
  for (int i = 0; i < n; ++i) set_point_none(points[i]);
}

// char_clear_action and char_cannot_be_selected use this test to leave a dying creature alone.
bool in_death_animation(const creature_record& c) { return c.anim.type == 5; }

// Statistic n is named by string n of text library 1, as in item descriptions: strings 0-99
// name the 100 statistics and the class texts begin at string 100.
void stat_name(char* buf, int size, int16_t n) { get_text_library_string(buf, size, 1, n); }

// The three statistics a class raises by one at a respec, twice over: by role % 5.
constexpr int16_t class_respec_stats[5][6] = {{0, 1, 10, 16, 21, 22},
                                              {0, 1, 25, 31, 36, 37},
                                              {2, 1, 40, 46, 51, 52},
                                              {2, 1, 55, 61, 66, 67},
                                              {2, 1, 70, 76, 81, 82}};

// Rebuilds every statistic from the type and the level bonus.
void rebuild_stats_from_type(creature_record& c) {
  const creature_type_record* t = type_of(c);
  if (!t) return;
  // Only statistics 0-3 receive a level bonus; the others take the type value alone, and a sum
  // outside 16 bits saturates.
  for (int16_t i = 0; i < stat_count; ++i)
    c.stats[i] = saturate16(static_cast<int32_t>(t->statistics[i]) + get_stat_level_bonus(c, i));
}

// Drawing facing 0-7 of each direction index 0-63.
int16_t facing_of_direction(int16_t d) {
  // Each facing covers a band centred on index 8 * (facing + 1) modulo 64, alternately seven and
  // nine wide, and facing 7 wraps over 60-63 and 0-4. Example: index 30 falls in 28-36 and gives
  // facing 3.
  if (d <= 4) return 7;
  if (d <= 11) return 0;
  if (d <= 20) return 1;
  if (d <= 27) return 2;
  if (d <= 36) return 3;
  if (d <= 43) return 4;
  if (d <= 52) return 5;
  if (d <= 59) return 6;
  return 7;
}

int16_t roll(int16_t low, int16_t high) { return get_ran(1, low, high); }

// Returns the first effect whose kind is negative, or -1 when all attached_effect_slots are in
// use.
int free_effect_slot(const creature_record& c) {
  for (int i = 0; i < attached_effect_slots; ++i)
    if (c.effects[i].kind < 0) return i;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and validity

void construct_creature_record(creature_record& c) {
  // Zeroing first leaves every field that the later initialisers skip, reserved ones included, at
  // 0.
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  init_map_body(c.body);
  for (ability_slot& a : c.abilities) construct_ability_slot(a);
  for (item_record& item : c.items) construct_item_record(item);
  init_anim(c.anim);
  init_fade(c.fade);
  for (attached_effect_record& e : c.effects) init_attached_effect(e);
  // A placeholder; construct_creature_tables sets the real index after construction.
  c.slot = 0;
  reset_char(c);
}

void construct_creature_tables() {
  for (int16_t i = 0; i < creature_slots; ++i) {
    construct_creature_record(creatures[i]);
    creatures[i].slot = i;
  }
}

bool char_exists(const creature_record& c) { return c.type >= 0; }

bool char_ok(const creature_record& c) {
  if (c.type < 0) return false;
  // Party slots count only while standing and in the party (presence 2). Any other used slot
  // counts whatever its health.
  if (c.slot >= 0 && c.slot < party_slots) return c.health >= 0 && c.presence == 2;
  return true;
}

bool char_on_current_layer(const creature_record& c) { return char_ok(c) && c.body.layer == party.current_layer; }

// Party membership goes by slot number alone, not by type or presence.
bool char_is_pc(const creature_record& c) { return c.slot >= 0 && c.slot < party_slots; }

bool char_is_main_pc(creature_record& c) {
  if (c.role < 0 || c.role > 9) return false;
  c.presence = 2;
  return true;
}

bool char_cannot_be_selected(const creature_record& c) {
  return !char_ok(c) || in_death_animation(c) || c.inactive > 0;
}

bool char_action_is_attack(const creature_record& c) { return action_in(c, {3, 4, 11}); }
bool char_action_is_use_object(const creature_record& c) { return action_in(c, {5, 6, 12}); }
bool char_action_is_approach_char(const creature_record& c) { return action_in(c, {7, 8, 15, 16}); }
// Codes 1-10 all count as moving, which covers the path, attack 3-4, use 5-6 and approach 7-8
// codes. Codes 11, 12, 13, 15 and 16 do not.
bool char_is_moving(const creature_record& c) { return c.action >= 1 && c.action <= 10; }
bool char_is_following_path(const creature_record& c) { return action_in(c, {2, 4, 6, 8}); }
bool char_is_doing_action(const creature_record& c) { return c.action != 0; }

// ---------------------------------------------------------------------------------------------
// Set-up

void reset_char(creature_record& c) {
  // Type -1 marks the slot empty, so char_exists and char_ok fail for it from here on.
  c.type = -1;
  std::memset(c.name, 0, sizeof c.name);
  c.role = -1;
  c.presence = -1;
  c.facing = 0;
  set_point_none(c.step_goal);
  set_point_none_all(c.path, 64);
  c.path_index = -1;
  c.arrival_facing = -1;
  c.move_failures = 0;
  set_point_none_all(c.destinations, 64);
  c.ignore_in_blockage = 0;
  c.level = 1;
  c.boss_level = 0;
  // Health, vitality and their maxima start at 1 rather than 0.
  c.health = c.max_health = c.shown_health = 1;
  c.vitality = c.max_vitality = c.shown_vitality = 1;
  std::fill(std::begin(c.resistances), std::end(c.resistances), 0);
  std::fill(std::begin(c.statuses), std::end(c.statuses), 0);
  c.attitude = c.strategy = c.courage = c.aggression = c.alertness = 0;
  c.summon_level = 0;
  c.summoner = -1;
  c.walk_speed = 30;
  std::fill(std::begin(c.memory_cells), std::end(c.memory_cells), 0);
  c.spawn_code = -1;
  c.ap = 0;
  std::fill(std::begin(c.stats), std::end(c.stats), 0);
  std::fill(std::begin(c.bonus_picks), std::end(c.bonus_picks), -1);
  // Only the ability number is cleared; each slot's level, sound and animation values keep what
  // they held.
  for (ability_slot& a : c.abilities) a.ability = -1;
  std::fill(std::begin(c.cooldowns), std::end(c.cooldowns), 0);
  c.xp = 0;
  c.unspent_points = 0;
  // Items are emptied by type alone, and their other fields stay as they were.
  for (item_record& item : c.items) item.type = -1;
  std::memset(c.script_name, 0, sizeof c.script_name);
  c.reserved5432 = -1;
  c.act_at_distance = 0;
  c.script_state = 0;
  c.friend_target = -1;
  c.target = -1;
  c.target_set = 0;
  c.last_attacker = -1;
  c.inactive = 0;
  c.missile_mode = 0;
  c.start_loc = point{0, 0};
  c.turn_flag = 0;
  c.attacked_this_turn = 0;
  c.forced_ability = -1;
  std::fill(std::begin(c.threat_targets), std::end(c.threat_targets), -1);
  std::fill(std::begin(c.threat_hate), std::end(c.threat_hate), 0);
  c.action = 0;
  c.anim_end_time = 0;
  c.has_sfx = 0;
  c.coloradj_override = -1;
  for (attached_effect_record& e : c.effects) init_attached_effect(e);
  c.script_message = -1;
  c.reserved6534 = -1;
  c.attack_bonus = 0;
  c.new_abil = 0;
  std::fill(std::begin(c.quick_slots), std::end(c.quick_slots), -1);
  c.default_attack = 0;
  c.unkillable = 0;
  c.health_bonus = 0;
  c.home_layer = 0;
  c.speed_level = 0;
  c.scaling = 0;
  c.gender = 0;
  c.speed_flag = 0;
  c.reserved6564 = 0;
  c.appearadj_override = 0;
  c.banked_skill_points = 0;
  std::fill(std::begin(c.reserved6570), std::end(c.reserved6570), 0);
}

void init_char_from_type(creature_record& c, bool full) {
  const creature_type_record* t = type_of(c);
  if (!t) return;
  // Without full, level, statistics, health, name and experience stay and only transient state is
  // cleared. With full, they are reloaded from the type as well.
  if (full) {
    c.level = t->base_level;
    c.strategy = t->default_strategy;
    c.courage = t->default_courage;
    c.aggression = t->default_aggression;
    std::copy(std::begin(t->resistances), std::end(t->resistances), c.resistances);
    // Statistics are rebuilt after the level is set and before recalc_char_maxima reads level and
    // statistic 3. Health and vitality are then filled to the new maxima.
    rebuild_stats_from_type(c);
    recalc_char_maxima(c);
    c.health = c.max_health;
    c.vitality = c.max_vitality;
    c.summon_level = 0;
    c.xp = 0;
    c.walk_speed = t->walk_speed;
    std::fill(std::begin(c.memory_cells), std::end(c.memory_cells), 0);
    set_definition_text(c.name, t->name);
  }
  c.alertness = 0;
  std::fill(std::begin(c.statuses), std::end(c.statuses), 0);
  c.action = 0;
  reset_anim_to_idle(c.anim);
  c.anim.next_step_time = anim_always_due;
  c.inactive = 0;
  c.has_sfx = 0;
  set_point_none(c.start_loc);
  c.script_message = -1;
}

void init_char_abilities(creature_record& c) {
  if (c.type < 0 || c.type >= num_creature_types) return;
  // Taken non-const because the second loop writes into the shared type record, so every creature
  // of this type sees the filled entries.
  creature_type_record& t = creature_types[c.type];
  for (int i = 0; i < char_ability_slots; ++i) {
    const creature_abil_entry& e = t.abils[i];
    // Slots whose type entry has no ability keep whatever they already held.
    if (e.abil_num < 0) continue;
    c.abilities[i] = ability_slot{e.abil_num,      e.level,          e.casting_sound,  e.pose_for_casting,
                                  e.time_per_step, e.step_of_launch, e.anim_in_reverse};
  }
  // Empty entries of the type take the pose and timing of entry 0, so abilities given later
  // by scripts animate like the type's first one.
  for (int i = 1; i < num_creature_abil_entries; ++i) {
    creature_abil_entry& e = t.abils[i];
    if (e.abil_num >= 0) continue;
    e.pose_for_casting = t.abils[0].pose_for_casting;
    e.time_per_step = t.abils[0].time_per_step;
    e.step_of_launch = t.abils[0].step_of_launch;
    e.anim_in_reverse = t.abils[0].anim_in_reverse;
  }
}

// ---------------------------------------------------------------------------------------------
// Statistics

int16_t get_stat_bonus_pick_class(int16_t n) {
  // Statistics 10-84 form five blocks of 15, and the first nine of each block fall into classes
  // 0-2 in threes. Example: 40 gives 0, so class 0; 47 gives 7, so class 2; 50 gives 10, so -1.
  if (n < 10 || n >= 85) return -1;
  const int16_t k = static_cast<int16_t>((n - 10) % 15);
  return k < 9 ? static_cast<int16_t>(k / 3) : -1;
}

int16_t get_stat(const creature_record& c, int16_t n, bool raw) {
  if (n < 0 || n >= stat_count) return 0;
  int32_t v = c.stats[n];
  if (!raw) {
    const int16_t cls = get_stat_bonus_pick_class(n);
    // Bonus picks add only to a statistic already above 0. Example: stored 2, two picks of its
    // class and item bonus -5 give -1, which is returned as 0.
    if (v > 0 && cls >= 0) v += count_char_bonus_picks(c, cls);
    v += get_char_item_bonus(c, n);
  }
  return v < 0 ? 0 : saturate16(v);
}

int16_t get_stat_level_bonus(const creature_record& c, int16_t n) {
  if (char_is_pc(c)) {
    // Party slots get a fixed bonus: 2 on statistics 0-2 and 3 on statistic 3, at any level.
    if (n >= 0 && n <= 2) return 2;
    return n == 3 ? 3 : 0;
  }
  int32_t b;
  if (n >= 0 && n <= 2)
    b = c.level / 2;
  else if (n == 3)
    b = c.level / 2 + 1;
  else
    return 0;
  // Summoned allies keep the plain bonus; everyone else scales with the difficulty.
  if (c.attitude < 10 && c.summon_level != 0) return saturate16(b);
  // Example: level 9 at difficulty 2 gives 4 * 3 / 2 = 6 on statistic 0 and 5 * 3 / 2 = 7 on
  // statistic 3. Difficulty 1 and unknown values keep the plain bonus.
  switch (party.difficulty) {
    case 0: return saturate16(b * 3 / 4);
    case 2: return saturate16(b * 3 / 2);
    case 3: return saturate16(b * 2);
    default: return saturate16(b);
  }
}

int16_t count_char_bonus_picks(const creature_record& c, int16_t v) {
  return static_cast<int16_t>(std::count(std::begin(c.bonus_picks), std::end(c.bonus_picks), v));
}

// Sums the code's bonus over equipped slots, and over pack slots only when the item type's
// abil_work_in_pack is above 0, then adds the code's enhancement amounts. A given list is zeroed
// over size entries and receives each positive part in order until full; negative parts reach only
// the sum.
int16_t get_char_item_bonus(const creature_record& c, int16_t code, int16_t* list, int16_t size) {
  int count = 0;
  if (list)
    for (int i = 0; i < size; ++i) list[i] = 0;
  int32_t sum = 0;
  auto add = [&](int32_t part) {
    sum += part;
    if (list && part > 0 && count < size) list[count++] = saturate16(part);
  };
  for (int s = 0; s < char_item_slots; ++s) {
    const item_record& item = c.items[s];
    if (item.type < 0 || item.type >= num_item_types) continue;
    if (s >= equipped_slot_count && item_types[item.type].abil_work_in_pack <= 0) continue;
    add(get_item_stat_bonus(item, code));
  }
  switch (code) {
    case 204: add(count_char_enhancement(c, 1, 0)); break;
    // Example: count_char_enhancement returning 2 adds 8 to code 200.
    case 200: add(4 * count_char_enhancement(c, 2, 0)); break;
    case 205: add(4 * count_char_enhancement(c, 3, 0)); break;
    case 207:
    case 208:
    case 209: add(6 * count_char_enhancement(c, 4, 0)); break;
    case 0: add(count_char_enhancement(c, 6, 2)); break;
    case 1: add(count_char_enhancement(c, 7, 2)); break;
    case 2: add(count_char_enhancement(c, 8, 2)); break;
    case 3: add(count_char_enhancement(c, 9, 2)); break;
    default: break;
  }
  // Code 204 takes both its switch part and this one.
  if (code == 204) add(5 * count_char_enhancement(c, 10, 0));
  return saturate16(sum);
}

// Health is the type base plus 5 per level, 5 per point of statistic 3, and health_bonus.
// Non-party creatures add 5 per level past 2, and bosses multiply by boss_level + 1 and add 100
// per boss level. Statistics 15 and 43 then add 5% and 4% per point. Example: non-party base 20,
// level 4, statistic 3 of 2 gives 50 + 10 = 60.
void recalc_char_maxima(creature_record& c) {
  const creature_type_record* t = type_of(c);
  if (!t) return;
  // Computed wide: boss multipliers and skill percentages can pass the 16-bit range.
  int32_t h = t->base_health + 5 * c.level + 5 * get_stat(c, 3) + c.health_bonus;
  if (c.slot >= party_slots && c.level > 2) h += 5 * (c.level - 2);
  if (c.slot >= party_slots && c.boss_level > 0) h = h * (c.boss_level + 1) + 100 * c.boss_level;
  h = h * (100 + 5 * get_stat(c, 15)) / 100;
  h = h * (100 + 4 * get_stat(c, 43)) / 100;
  c.max_health = saturate16(h);
  // Current values are only clipped down, never raised.
  if (c.health > c.max_health) c.health = c.max_health;
  // Each product is halved after multiplying, so level 5 contributes 3 * 5 / 2 = 7.
  const int32_t v = t->base_vitality + 3 * c.level / 2 + 3 * get_stat(c, 3) / 2;
  c.max_vitality = saturate16(v);
  if (c.vitality > c.max_vitality) c.vitality = c.max_vitality;
}

void alter_stat(creature_record& c, int16_t n, int16_t amount, bool show) {
  // Empty slots, zero amounts and numbers outside the statistics do nothing.
  if (c.type < 0 || amount == 0 || n < 0 || n >= stat_count) return;
  c.stats[n] = saturate16(static_cast<int32_t>(c.stats[n]) + amount);
  if (show) {
    char name[64];
    stat_name(name, sizeof name, n);
    char line[160];
    std::snprintf(line, sizeof line, "%s%s%s by %d.", c.name, amount < 0 ? " decreases " : " increases ", name,
                  amount < 0 ? -amount : amount);
    add_log_line(line, log_kind_blue);
  }
  // Maxima follow every change, so lowering statistic 3 can clip current health.
  recalc_char_maxima(c);
}

void respec_char(creature_record& c) {
  if (c.type < 0) return;
  rebuild_stats_from_type(c);
  // role % 5 picks the row, and each of its six entries gains one point; a negative role gains
  // none.
  const int cls = c.role >= 0 ? c.role % 5 : -1;
  if (cls >= 0)
    for (int16_t s : class_respec_stats[cls]) alter_stat(c, s, 1, false);
  c.unspent_points = static_cast<int16_t>(c.level - 1);
  std::fill(std::begin(c.bonus_picks), std::end(c.bonus_picks), -1);
  c.banked_skill_points = 0;
  if (char_is_pc(c)) {
    // One attribute point for each level gained, in the order of the level-up rule.
    static constexpr int16_t by_level[4] = {2, 3, 0, 1};
    // Points cycle from j = 1 through statistics 3, 0, 1, 2, so level 5 raises each of them once.
    for (int j = 1; j <= c.level - 1; ++j) alter_stat(c, by_level[j % 4], 1, false);
  }
  // alter_stat refreshes the maxima after each point; a creature that got none (no class and
  // level 1) still needs them to follow its rebuilt statistics.
  recalc_char_maxima(c);
}

void change_char_level(creature_record& c, int16_t delta) {
  // A change that would leave level 0 or below is refused.
  if (c.type < 0 || c.level + delta <= 0) return;
  // Health is carried over as a ratio in tenths, so a creature never drops to 0 by this.
  const int32_t a = std::max(1, c.health / 10);
  const int32_t b = std::max(1, c.max_health / 10);
  c.level = saturate16(c.level + delta);
  rebuild_stats_from_type(c);
  recalc_char_maxima(c);
  // Example: health 45 of 90 gives 4 and 9; a new maximum of 120 gives 4 * 120 / 9 = 53. b of at
  // least 1 keeps the division defined below 10 maximum health.
  c.health = saturate16(std::max<int32_t>(1, a * c.max_health / b));
}

uint16_t get_char_xp(const creature_record& c) {
  // Experience is an unsigned 16-bit count (the last level needs 50100).
  const uint16_t own = static_cast<uint16_t>(c.xp);
  // Roles 0-9 report their own count. Other creatures add the main party member's, capped at
  // 65535, or report their own when there is none.
  if (c.role >= 0 && c.role <= 9) return own;
  const int16_t main_pc = get_main_pc();
  if (main_pc < 0) return own;
  const int32_t sum = own + static_cast<uint16_t>(creatures[main_pc].xp);
  return static_cast<uint16_t>(std::min<int32_t>(sum, 65535));
}

// ---------------------------------------------------------------------------------------------
// Abilities

void set_char_ability_slot(creature_record& c, int16_t slot, int16_t ability, int16_t level, int16_t sound) {
  if (slot < 0 || slot >= char_ability_slots) {
    print_message("Ability with bad slot given.", log_kind_red);
    return;
  }
  c.abilities[slot].ability = ability;
  c.abilities[slot].level = level;
  c.abilities[slot].casting_sound = sound;
}

int16_t get_char_slot_abil(const creature_record& c, int16_t slot) {
  if (slot < 0 || slot >= char_ability_slots) {
    print_message("Abil slot out of range.", log_kind_red);
    return -1;
  }
  if (slot >= 30 && slot <= 33) {
    // Slots 30-33 read the ability of items 12-15 instead of the ability table, with any negative
    // value reported as -1.
    const item_record& scarab = c.items[slot - 18];
    const int16_t a = get_item_ability(scarab);
    return a < 0 ? -1 : a;
  }
  return c.abilities[slot].ability;
}

// ---------------------------------------------------------------------------------------------
// Look, size and sight

int16_t get_char_template(const creature_record& c) {
  // Starts from the type's template. Exploring with an alternate missile template switches to it.
  // Type 29 with flag (100, 11) at 1 uses 290, and roles 5-9 then shift by 25.
  const creature_type_record* t = type_of(c);
  if (!t) return 0;
  int32_t tmpl = t->graphic.template_num;
  if (is_exploring() && t->alt_missile_template >= 0) tmpl = t->alt_missile_template;
  if (c.type == 29 && get_flag(100, 11) == 1) tmpl = 290;
  if (c.role >= 5 && c.role <= 9) tmpl += 25;
  if (char_is_pc(c)) {
    if (c.statuses[25] > 0) {
      static constexpr int16_t by_zone[3] = {152, 159, 167};
      const int zone = party.current_zone;
      // The double modulo keeps a negative zone number within 0-2.
      return by_zone[((zone % 3) + 3) % 3];
    }
    if (is_combat()) {
      // In combat, missile mode with a variety on item 11 adds 3. Otherwise a reach-0 ability on
      // item 0 adds 1 for variety 3 and 2 for any other.
      if (c.missile_mode && get_item_variety(c.items[11]) >= 0) {
        tmpl += 3;
      } else if (c.items[0].type >= 0 && get_abil_reach(get_item_ability(c.items[0])) == 0) {
        tmpl += get_item_variety(c.items[0]) == 3 ? 1 : 2;
      }
    }
  } else if (c.missile_mode && t->alt_missile_template >= 0) {
    tmpl = t->alt_missile_template;
  }
  return saturate16(tmpl);
}

void update_char_screen_rect(creature_record& c) {
  if (!char_ok(c)) return;
  const graphic_template_record* tmpl = template_of(get_char_template(c));
  short_rect& s = c.body.screen_box;
  // Party members are resized to the template's icon size about the current centre. Without a
  // template the size stays and only the 10-unit rise applies.
  if (char_is_pc(c) && tmpl) {
    const point centre = rect_center(s);
    s.left = static_cast<int16_t>(centre.x - tmpl->icon_width / 2);
    s.right = static_cast<int16_t>(s.left + tmpl->icon_width);
    s.top = static_cast<int16_t>(centre.y - tmpl->icon_height / 2);
    s.bottom = static_cast<int16_t>(s.top + tmpl->icon_height);
  }
  move_map_body_by(c.body, 0, 0);
  offset_rect(s, tmpl ? tmpl->horiz_offset : 0, -10);
}

int32_t get_char_width(const creature_record& c) { return int_rect_width(c.body.box); }

void get_char_size(const creature_record& c, int16_t* size1, int16_t* size2, int16_t* screen_w, int16_t* screen_h) {
  const creature_type_record* t = type_of(c);
  if (!t) return;
  // Null outputs are skipped, and without a valid type nothing is written, so callers' values stay
  // as they were.
  if (size1) *size1 = t->size[0];
  if (size2) *size2 = t->size[1];
  if (screen_w) *screen_w = static_cast<int16_t>(rect_width(c.body.screen_box));
  if (screen_h) *screen_h = static_cast<int16_t>(rect_height(c.body.screen_box));
}

int16_t get_char_species(const creature_record& c) {
  const creature_type_record* t = type_of(c);
  return t ? t->species : 0;
}

int16_t facing_of_direction_index(int16_t d) { return facing_of_direction(d); }

int16_t face_char_to_point(creature_record& c, int32_t x, int32_t y) {
  // Returns -1 with the facing unchanged for a point inside the box, outside the map or at the
  // position. Otherwise it sets the facing from the direction's band.
  if (point_in_int_rect(x, y, c.body.box)) return -1;
  if (loc_outside_map_bounds(x, y)) return -1;
  if (points_equal(c.body.position.x, c.body.position.y, x, y)) return -1;
  const int16_t d = get_direction_to_point(c.body.position.x, c.body.position.y, x, y);
  c.facing = facing_of_direction(d);
  return d;
}

bool char_can_see_point(const creature_record& c, int32_t x, int32_t y) {
  const point from = int_rect_center(c.body.box);
  return !line_is_blocked(from.x, from.y, x, y, 0, false, 0, 0);
}

bool char_can_see_rect(const creature_record& c, const int_rect& r) {
  const point to = int_rect_center(r);
  return char_can_see_point(c, to.x, to.y);
}

bool can_see_char(const creature_record& c, int16_t n) {
  if (n < 0 || n >= creature_slots) {
    add_log_line("Error: Character num out of range in can_see_char.", log_kind_red);
    return false;
  }
  if (!char_is_present(n)) return false;
  const int_rect& b = creatures[n].body.box;
  // Seen when the line from this creature's box centre to any corner of the target's box is clear.
  // Absent targets are never seen.
  const point corners[4] = {{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}};
  for (const point& p : corners)
    if (char_can_see_point(c, p.x, p.y)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Action points and turns

void deduct_char_ap(creature_record& c, int32_t n) {
  // Points change only in combat and only while some remain.
  if (!is_combat() || c.ap <= 0) return;
  int32_t ap = c.ap - n;
  // Below 1000, a creature that is not moving loses the rest: 1500 - 600 leaves 0 standing still
  // and 900 while moving.
  if (ap < 1000 && !char_is_moving(c)) ap = 0;
  c.ap = saturate16(std::max<int32_t>(0, ap));
}

int16_t get_char_ap(const creature_record& c) { return c.ap; }

int16_t get_char_speed_level(const creature_record& c) {
  // A nonzero speed_level overrides the type's bonus_aps, and without a type the result is 0.
  if (c.speed_level != 0) return c.speed_level;
  const creature_type_record* t = type_of(c);
  return t ? t->bonus_aps : 0;
}

// ---------------------------------------------------------------------------------------------
// Combat values

int16_t get_char_initiative(const creature_record& c) { return saturate16(c.level / 2 + get_stat(c, 1)); }

int16_t get_attack_stat(const creature_record& c, int16_t type, bool defending, bool ranged) {
  int16_t stat = -1;
  if (!defending) {
    const int cls = c.role >= 0 ? c.role % 5 : -1;
    const bool fighter_pc = char_is_pc(c) && (cls == 0 || cls == 1 || cls == 4);
    // Attacking: type 0 uses statistic 0, or 1 when ranged. Types 1-7 do the same for party
    // members with role % 5 of 0, 1 or 4, and use statistic 2 otherwise. Defending: types 0-2 use
    // 1, 3 and 7 use 2, 4-6 use 3. Any other type gives 0.
    if (type == 0 || (type >= 1 && type <= 7 && fighter_pc))
      stat = ranged ? 1 : 0;
    else if (type >= 1 && type <= 7)
      stat = 2;
  } else {
    if (type == 3 || type == 7)
      stat = 2;
    else if (type >= 4 && type <= 6)
      stat = 3;
    else if (type >= 0 && type <= 2)
      stat = 1;
  }
  return stat < 0 ? 0 : get_stat(c, stat);
}

int16_t get_char_defense(const creature_record& c, int16_t attack_type) {
  // Example: level 4 with defending statistic 3 gives 25 + 10 + 7 = 42 before statuses, items and
  // enhancements.
  int32_t d = 25 + 5 * c.level / 2 + 5 * get_attack_stat(c, attack_type, true, false) / 2;
  if (c.statuses[5] > 0) d += 10;
  if (c.statuses[6] > 0) d -= 10;
  d += get_char_item_bonus(c, 212);
  d += 3 * count_char_enhancement(c, 5, 0);
  // Types below 3 and type 6 add 5 per point of statistic 74 above 6.
  if (attack_type < 3 || attack_type == 6) {
    const int16_t s = get_stat(c, 74);
    if (s > 6) d += 5 * (s - 6);
  }
  return saturate16(d);
}

int16_t get_parry_chance(const creature_record& c) {
  int32_t p = get_char_item_bonus(c, 222);
  const int16_t s13 = get_stat(c, 13);
  // Statistic 13 of 5 adds 4 * 3 = 12, and the total stops at 80.
  if (s13 >= 3) p += 4 * (s13 - 2);
  return saturate16(std::min<int32_t>(p, 80));
}

int16_t get_riposte_chance(const creature_record& c) {
  int32_t p = get_char_item_bonus(c, 223);
  if (c.statuses[23] > 0) p += 50;
  const int16_t s13 = get_stat(c, 13), s28 = get_stat(c, 28), s73 = get_stat(c, 73);
  if (s13 > 6) p += 6 * (s13 - 6);
  if (s28 > 2) p += 5 * (s28 - 2);
  if (s73 > 6) p += 10 * (s73 - 6);
  return saturate16(std::min<int32_t>(p, 80));
}

int16_t get_crit_chance(const creature_record& c) {
  int32_t p = get_char_item_bonus(c, 221);
  const int16_t s14 = get_stat(c, 14), s30 = get_stat(c, 30);
  if (s14 > 6) p += s14 - 6;
  if (s30 > 2) p += s30 - 2;
  p += get_stat(c, 59);
  p += count_char_enhancement(c, 5, 1);
  // Points are summed, then multiplied by 5 with no cap: statistic 14 of 8 and statistic 59 of 1
  // give 15.
  return saturate16(5 * p);
}

// Level 13 gives 2 slots, and level 21 and above gives 4.
int16_t count_scarab_slots(const creature_record& c) { return static_cast<int16_t>(std::clamp(c.level / 7 + 1, 1, 4)); }

// ---------------------------------------------------------------------------------------------
// Per-tick update, actions and animations

void char_clear_action(creature_record& c) {
  // A dead creature in its death animation keeps it rather than returning to idle.
  if (in_death_animation(c) && c.health <= 0) return;
  c.action = 0;
  reset_anim_to_idle(c.anim);
  c.anim.finishing = 0;
}

void run_char_animation(creature_record& c, int16_t n, int16_t mode, int32_t step_ms) {
  const int16_t frames = get_template_frame_count(get_char_template(c), n);
  // A template with no frames for animation n leaves the creature untouched.
  if (frames <= 0) return;
  // Action 13 counts for char_is_doing_action but not for char_is_moving.
  c.action = 13;
  start_anim(c.anim, loop_now, 8, frames, n, mode, step_ms);
}

// ---------------------------------------------------------------------------------------------
// Attached effects

void add_char_attached_effect(creature_record& c, int16_t kind, int16_t angle, int16_t height, int16_t turning_speed,
                              int16_t rise_speed, int16_t lifetime, int16_t count, int16_t repeats, int16_t motion,
                              int16_t turn_acceleration, int16_t rise_acceleration) {
  if (!char_ok(c)) return;
  // Kinds in the 2000s are rings. Two rings already attached turn count 0 into -20, and with no
  // free slot nothing is added.
  if (kind / 1000 == 2) {
    // Rings are staggered: each one already attached delays the new one by 10 steps.
    for (const attached_effect_record& e : c.effects)
      if (e.kind >= 0 && e.kind / 1000 == 2) count = static_cast<int16_t>(count - 10);
  }
  const int i = free_effect_slot(c);
  if (i < 0) return;
  set_attached_effect(c.effects[i], kind, angle, height, turning_speed, rise_speed, lifetime, count, repeats, motion,
                      turn_acceleration, rise_acceleration);
}

void place_particle(creature_record& c, int16_t kind, int16_t pattern, int16_t count, int16_t flags) {
  if (!char_ok(c)) return;
  // The screen box height bounds the random heights, and an unknown pattern returns before placing
  // anything further.
  const int16_t h = static_cast<int16_t>(rect_height(c.body.screen_box));
  for (int n = 0; n < count; ++n) {
    // The values of one effect: angle, height, turning speed, rise speed, lifetime, count,
    // repeats, motion, turn and rise acceleration.
    int16_t v[10] = {roll(0, 359), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto spin = [](int16_t s) { return static_cast<int16_t>(roll(0, 1) ? s : -s); };
    switch (pattern) {
      case 0:
        v[1] = roll(0, h);
        v[2] = spin(8);
        v[4] = 30;
        break;
      case 1:
        v[3] = 2;
        v[4] = static_cast<int16_t>(20 + roll(0, 15));
        v[5] = -roll(0, 25);
        break;
      case 2:
        v[1] = static_cast<int16_t>(h + roll(0, 10));
        v[3] = -2;
        v[4] = static_cast<int16_t>(30 + roll(0, 15));
        v[5] = -roll(0, 15);
        break;
      case 3:
        v[1] = static_cast<int16_t>(2 * h + roll(0, 10));
        v[3] = -3;
        v[4] = static_cast<int16_t>(30 + roll(0, 15));
        v[5] = -roll(0, 25);
        break;
      case 4:
      case 5:
        v[2] = spin(6);
        v[3] = 1;
        v[4] = pattern == 4 ? 50 : 30;
        v[5] = -roll(0, 40);
        v[6] = pattern == 5 ? 2 : 0;
        break;
      case 6:
      case 7:
        v[1] = h;
        v[2] = static_cast<int16_t>(roll(0, 24) - 12);
        v[3] = -1;
        v[4] = 50;
        v[5] = -roll(0, 40);
        v[6] = pattern == 7 ? 2 : 0;
        break;
      case 8:
        v[1] = roll(0, h);
        v[2] = static_cast<int16_t>(roll(0, 4) - 2);
        v[3] = static_cast<int16_t>(roll(0, 2) - 1);
        v[5] = -64;
        v[7] = 1;
        v[8] = static_cast<int16_t>(roll(0, 4) - 2);
        v[9] = static_cast<int16_t>(roll(0, 4) - 2);
        break;
      case 9:
        v[4] = 70;
        v[5] = -roll(0, 8);
        v[9] = roll(2, 3);
        break;
      case 10:
        v[1] = roll(0, h);
        v[4] = 100;
        v[8] = 7;
        break;
      case 11:
        v[1] = roll(0, h);
        v[4] = 32;
        v[5] = -roll(0, 15);
        break;
      case 12:
      case 13:
        v[1] = static_cast<int16_t>(roll(0, h) * 4 / 5 - 12);
        v[2] = pattern == 12 ? 8 : -8;
        v[7] = 2;
        break;
      default: return;
    }
    if (pattern >= 8 && pattern <= 11) {
      // These go through the staggering of rings; find where the effect landed for its flags.
      const int before = free_effect_slot(c);
      add_char_attached_effect(c, kind, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
      // before is the slot add_char_attached_effect fills, since it also takes the first free one.
      // With none free, nothing was added.
      if (before < 0) return;
      // Flags are set only when that slot now holds an effect.
      if (c.effects[before].kind >= 0) set_effect_flags(c.effects[before], flags);
    } else {
      // Other patterns skip ring staggering and fill the first free slot directly, and full slots
      // end the loop.
      const int i = free_effect_slot(c);
      if (i < 0) return;
      set_attached_effect(c.effects[i], kind, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
      set_effect_flags(c.effects[i], flags);
    }
  }
}

void remove_char_attached_effects(creature_record& c, int16_t motion, int16_t kind) {
  // Only effects matching both kind and motion are affected, and unused slots (kind < 0) never
  // match.
  for (attached_effect_record& e : c.effects)
    if (e.kind >= 0 && e.kind == kind && e.motion == motion) remove_visual_effect(e);
}

bool char_has_attached_effect(const creature_record& c, int16_t motion, int16_t kind) {
  for (const attached_effect_record& e : c.effects)
    if (e.kind >= 0 && e.kind == kind && e.motion == motion) return true;
  return false;
}

// Kind 15 shows while any of statuses 3, 5, 7 or 9 runs, and kind 14 shows for 4, 6, 8 or 10.
// Pattern 8 gives motion 1, which the checks match, so repeated calls add particles only when none
// are present. Kind 21 shows once for a party member in zone 14, layer 0, while flag (10, 15) is
// clear and flag (14, 60 + slot) is set.
void update_char_status_visuals(creature_record& c) {
  if (!char_ok(c)) return;
  struct group {
    int16_t kind;
    int16_t statuses[4];
  };
  static constexpr group groups[2] = {{15, {3, 5, 7, 9}}, {14, {4, 6, 8, 10}}};
  auto keep_present = [&c](int16_t kind, bool due, int16_t how_many) {
    if (!due) {
      remove_char_attached_effects(c, 1, kind);
    } else if (!char_has_attached_effect(c, 1, kind)) {
      for (int i = 0; i < how_many; ++i) place_particle(c, kind, 8, 1, 0);
    }
  };
  for (const group& g : groups) {
    bool runs = false;
    for (int16_t s : g.statuses) runs = runs || c.statuses[s] > 0;
    keep_present(g.kind, runs, 3);
  }
  const bool due = char_is_pc(c) && party.current_zone == 14 && party.current_layer == 0 && get_flag(10, 15) == 0 &&
                   get_flag(14, 60 + c.slot) != 0;
  keep_present(21, due, 1);
}
