#pragma once
// Creatures: the 230-slot creature table, the record saved raw with every game, the validity
// tests, set-up from a creature type, statistics and their bonuses, levels, action points,
// combat values, sight, facing, actions and attached visual effects. The per-tick update, which
// runs the rules, is rules/animation_step.h.
#include <cstddef>
#include <cstdint>

#include "world/animation.h"
#include "world/attached_effects.h"
#include "world/geometry.h"
#include "world/items.h"
#include "world/map_body.h"

// One ability slot of a creature: the seven values of a creature type's ability entry.
struct ability_slot {
  int16_t ability;  // -1 empty
  int16_t level;
  int16_t casting_sound;
  int16_t casting_pose;
  int16_t time_per_step;
  int16_t launch_step;
  int16_t anim_in_reverse;
};
static_assert(sizeof(ability_slot) == 14);
static_assert(offsetof(ability_slot, launch_step) == 10);

inline constexpr int creature_slots = creature_slot_count;
inline constexpr int party_slots = 8;
inline constexpr int first_summon_slot = 208;
inline constexpr int char_item_slots = 55;
inline constexpr int char_ability_slots = 40;
inline constexpr int stat_count = 100;
inline constexpr int status_count = 30;
// Attitudes: 0-3 the party's side, 4 neutral, 5-9 hostile without a group, 10 and above hostile
// groups (two different values of 10 or more are enemies of each other).
inline constexpr int16_t attitude_neutral = 4;
inline constexpr int16_t attitude_hostile_group = 10;
// Charm (status 13) turns a creature to the other side.
inline constexpr int status_charm = 13;

struct creature_record {
  int16_t slot;  // own index 0-229
  int16_t type;  // creature type; -1 empty slot
  char name[24];
  int16_t role;      // 0-9 the main character (class = role % 5), else -1 or 10+
  int16_t presence;  // 2 in the party and standing on the map
  map_body body;
  int16_t facing;  // drawing facing 0-7
  uint8_t pad86[2];
  point step_goal;
  point path[64];
  int16_t path_index;
  int16_t arrival_facing;
  int16_t move_failures;
  uint8_t pad614[2];
  point destinations[64];
  int16_t ignore_in_blockage;
  int16_t level;  // 1-30
  int16_t boss_level;
  int16_t health;  // below 0: a PC is down, an NPC dead or dying
  int16_t max_health;
  int16_t shown_health;
  int16_t vitality;
  int16_t max_vitality;
  int16_t shown_vitality;
  int16_t resistances[10];
  int16_t statuses[status_count];
  int16_t attitude;  // 0-3 party side, 4 neutral, 10+ hostile groups
  int16_t strategy;
  int16_t courage;
  int16_t aggression;
  int16_t alertness;
  int16_t summon_level;  // 0 not summoned; 100 + turns left
  int16_t summoner;
  int16_t walk_speed;
  int16_t memory_cells[10];
  int16_t spawn_code;
  int16_t ap;  // action points x 1000
  int16_t stats[stat_count];
  int16_t bonus_picks[3];
  ability_slot abilities[char_ability_slots];
  int16_t cooldowns[char_ability_slots];
  int16_t xp;
  int16_t unspent_points;
  item_record items[char_item_slots];  // 0-11 equipped, 12-15 scarabs, 16-19 quick use, 20-54 pack
  char script_name[16];
  int16_t reserved5432;
  int16_t act_at_distance;
  int16_t script_state;
  int16_t friend_target;
  int16_t target;
  int16_t target_set;
  int16_t last_attacker;
  int16_t inactive;
  int16_t missile_mode;
  uint8_t pad5450[2];
  point start_loc;
  int16_t turn_flag;
  int16_t attacked_this_turn;
  int16_t forced_ability;
  int16_t threat_targets[8];
  int16_t threat_hate[8];
  int16_t action;  // action code (1-10 moves, 11 attack, 12 use, 13 anim, 15, 16)
  anim_record anim;
  int32_t anim_end_time;
  fade_record fade;
  int16_t has_sfx;
  int16_t coloradj_override;
  attached_effect_record effects[attached_effect_slots];
  int16_t script_message;
  int16_t reserved6534;
  int16_t attack_bonus;
  int16_t new_abil;
  int16_t quick_slots[4];
  int16_t default_attack;
  int16_t unkillable;
  int16_t health_bonus;
  int16_t home_layer;
  int16_t speed_level;
  int16_t scaling;
  int16_t gender;
  int16_t speed_flag;
  int16_t reserved6564;
  int16_t appearadj_override;
  int16_t banked_skill_points;
  int16_t reserved6570[5];
};
static_assert(sizeof(creature_record) == 6580);
static_assert(offsetof(creature_record, name) == 4);
static_assert(offsetof(creature_record, role) == 28);
static_assert(offsetof(creature_record, body) == 32);
static_assert(offsetof(creature_record, facing) == 84);
static_assert(offsetof(creature_record, step_goal) == 88);
static_assert(offsetof(creature_record, path) == 96);
static_assert(offsetof(creature_record, path_index) == 608);
static_assert(offsetof(creature_record, destinations) == 616);
static_assert(offsetof(creature_record, ignore_in_blockage) == 1128);
static_assert(offsetof(creature_record, level) == 1130);
static_assert(offsetof(creature_record, health) == 1134);
static_assert(offsetof(creature_record, resistances) == 1146);
static_assert(offsetof(creature_record, statuses) == 1166);
static_assert(offsetof(creature_record, attitude) == 1226);
static_assert(offsetof(creature_record, walk_speed) == 1240);
static_assert(offsetof(creature_record, memory_cells) == 1242);
static_assert(offsetof(creature_record, ap) == 1264);
static_assert(offsetof(creature_record, stats) == 1266);
static_assert(offsetof(creature_record, bonus_picks) == 1466);
static_assert(offsetof(creature_record, abilities) == 1472);
static_assert(offsetof(creature_record, cooldowns) == 2032);
static_assert(offsetof(creature_record, xp) == 2112);
static_assert(offsetof(creature_record, items) == 2116);
static_assert(offsetof(creature_record, script_name) == 5416);
static_assert(offsetof(creature_record, act_at_distance) == 5434);
static_assert(offsetof(creature_record, target) == 5440);
static_assert(offsetof(creature_record, missile_mode) == 5448);
static_assert(offsetof(creature_record, start_loc) == 5452);
static_assert(offsetof(creature_record, forced_ability) == 5464);
static_assert(offsetof(creature_record, threat_targets) == 5466);
static_assert(offsetof(creature_record, threat_hate) == 5482);
static_assert(offsetof(creature_record, action) == 5498);
static_assert(offsetof(creature_record, anim) == 5500);
static_assert(offsetof(creature_record, anim_end_time) == 5536);
static_assert(offsetof(creature_record, fade) == 5540);
static_assert(offsetof(creature_record, has_sfx) == 5568);
static_assert(offsetof(creature_record, effects) == 5572);
static_assert(offsetof(creature_record, script_message) == 6532);
static_assert(offsetof(creature_record, quick_slots) == 6540);
static_assert(offsetof(creature_record, health_bonus) == 6552);
static_assert(offsetof(creature_record, appearadj_override) == 6566);
static_assert(offsetof(creature_record, banked_skill_points) == 6568);
static_assert(offsetof(creature_record, slot) == 0);
static_assert(offsetof(creature_record, type) == 2);
static_assert(offsetof(creature_record, presence) == 30);
static_assert(offsetof(creature_record, arrival_facing) == 610);
static_assert(offsetof(creature_record, move_failures) == 612);
static_assert(offsetof(creature_record, boss_level) == 1132);
static_assert(offsetof(creature_record, max_health) == 1136);
static_assert(offsetof(creature_record, shown_health) == 1138);
static_assert(offsetof(creature_record, vitality) == 1140);
static_assert(offsetof(creature_record, max_vitality) == 1142);
static_assert(offsetof(creature_record, shown_vitality) == 1144);
static_assert(offsetof(creature_record, strategy) == 1228);
static_assert(offsetof(creature_record, courage) == 1230);
static_assert(offsetof(creature_record, aggression) == 1232);
static_assert(offsetof(creature_record, alertness) == 1234);
static_assert(offsetof(creature_record, summon_level) == 1236);
static_assert(offsetof(creature_record, summoner) == 1238);
static_assert(offsetof(creature_record, spawn_code) == 1262);
static_assert(offsetof(creature_record, unspent_points) == 2114);
static_assert(offsetof(creature_record, reserved5432) == 5432);
static_assert(offsetof(creature_record, script_state) == 5436);
static_assert(offsetof(creature_record, friend_target) == 5438);
static_assert(offsetof(creature_record, target_set) == 5442);
static_assert(offsetof(creature_record, last_attacker) == 5444);
static_assert(offsetof(creature_record, inactive) == 5446);
static_assert(offsetof(creature_record, turn_flag) == 5460);
static_assert(offsetof(creature_record, attacked_this_turn) == 5462);
static_assert(offsetof(creature_record, coloradj_override) == 5570);
static_assert(offsetof(creature_record, reserved6534) == 6534);
static_assert(offsetof(creature_record, attack_bonus) == 6536);
static_assert(offsetof(creature_record, new_abil) == 6538);
static_assert(offsetof(creature_record, default_attack) == 6548);
static_assert(offsetof(creature_record, unkillable) == 6550);
static_assert(offsetof(creature_record, home_layer) == 6554);
static_assert(offsetof(creature_record, speed_level) == 6556);
static_assert(offsetof(creature_record, scaling) == 6558);
static_assert(offsetof(creature_record, gender) == 6560);
static_assert(offsetof(creature_record, speed_flag) == 6562);
static_assert(offsetof(creature_record, reserved6564) == 6564);
static_assert(offsetof(creature_record, reserved6570) == 6570);

// The creature table: index = slot = who_id. 0-7 the party, 8-207 the zone's creatures,
// 208-229 summoned and created creatures.
extern creature_record creatures[creature_slots];

// Construction: every sub-record constructed, slot 0, then reset_char.
void construct_creature_record(creature_record& c);
// Start-of-run construction of the creature table (each record knows its own slot).
void construct_creature_tables();

// --- validity tests, by record ---
bool char_exists(const creature_record& c);
bool char_ok(const creature_record& c);
bool char_on_current_layer(const creature_record& c);
bool char_is_pc(const creature_record& c);
// Also marks the main character present (presence 2): callers rely on that side effect.
bool char_is_main_pc(creature_record& c);
bool char_cannot_be_selected(const creature_record& c);
bool char_action_is_attack(const creature_record& c);
bool char_action_is_use_object(const creature_record& c);
bool char_action_is_approach_char(const creature_record& c);
bool char_is_moving(const creature_record& c);
bool char_is_following_path(const creature_record& c);
bool char_is_doing_action(const creature_record& c);

// --- set-up ---
void reset_char(creature_record& c);
void init_char_from_type(creature_record& c, bool full);
// Copies the type's ability entries; also fills the type table's empty entries 1-39 with the
// pose and timing of entry 0, a write into the definitions that callers rely on.
void init_char_abilities(creature_record& c);

// --- statistics ---
int16_t get_stat(const creature_record& c, int16_t n, bool raw = false);
int16_t get_stat_bonus_pick_class(int16_t n);
int16_t get_stat_level_bonus(const creature_record& c, int16_t n);
int16_t count_char_bonus_picks(const creature_record& c, int16_t v);
// Sum of item and enhancement bonuses for a code (0-99 statistics, 200-223 item bonuses).
// With a list, each positive part is also written to it (zeroed first), at most size entries.
int16_t get_char_item_bonus(const creature_record& c, int16_t code, int16_t* list = nullptr, int16_t size = 0);
void recalc_char_maxima(creature_record& c);
void alter_stat(creature_record& c, int16_t n, int16_t amount, bool show);
void respec_char(creature_record& c);
void change_char_level(creature_record& c, int16_t delta);
// Unsigned 16-bit: experience runs past 32767.
uint16_t get_char_xp(const creature_record& c);

// --- abilities ---
void set_char_ability_slot(creature_record& c, int16_t slot, int16_t ability, int16_t level, int16_t sound);
int16_t get_char_slot_abil(const creature_record& c, int16_t slot);

// --- look, size and sight ---
int16_t get_char_template(const creature_record& c);
void update_char_screen_rect(creature_record& c);
int32_t get_char_width(const creature_record& c);
void get_char_size(const creature_record& c, int16_t* size1, int16_t* size2, int16_t* screen_w, int16_t* screen_h);
int16_t get_char_species(const creature_record& c);
// Turns the creature toward a world point; the direction index 0-63, or -1 when it did not turn.
int16_t face_char_to_point(creature_record& c, int32_t x, int32_t y);
// The drawing facing 0-7 of a direction index 0-63.
int16_t facing_of_direction_index(int16_t d);
bool char_can_see_point(const creature_record& c, int32_t x, int32_t y);
bool char_can_see_rect(const creature_record& c, const int_rect& r);
bool can_see_char(const creature_record& c, int16_t n);

// --- action points and turns ---
void deduct_char_ap(creature_record& c, int32_t n);
int16_t get_char_ap(const creature_record& c);
int16_t get_char_speed_level(const creature_record& c);

// --- combat values ---
int16_t get_char_initiative(const creature_record& c);
int16_t get_attack_stat(const creature_record& c, int16_t type, bool defending, bool ranged);
int16_t get_char_defense(const creature_record& c, int16_t attack_type);
int16_t get_parry_chance(const creature_record& c);
int16_t get_riposte_chance(const creature_record& c);
int16_t get_crit_chance(const creature_record& c);
int16_t count_scarab_slots(const creature_record& c);

// --- actions and animations ---
void char_clear_action(creature_record& c);
void run_char_animation(creature_record& c, int16_t n, int16_t mode, int32_t step_ms);

// --- attached effects ---
void add_char_attached_effect(creature_record& c, int16_t kind, int16_t angle, int16_t height, int16_t turning_speed,
                              int16_t rise_speed, int16_t lifetime, int16_t count, int16_t repeats, int16_t motion,
                              int16_t turn_acceleration, int16_t rise_acceleration);
void place_particle(creature_record& c, int16_t kind, int16_t pattern, int16_t count, int16_t flags);
void remove_char_attached_effects(creature_record& c, int16_t motion, int16_t kind);
bool char_has_attached_effect(const creature_record& c, int16_t motion, int16_t kind);
void update_char_status_visuals(creature_record& c);
