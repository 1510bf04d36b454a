// Definition records: every type of thing in the game (creature types, floors, terrains, items,
// map-object types, abilities with their effect nodes, special-effect types, projectiles and
// graphic templates), each kind in one fixed global table.
//
// Every record starts from its defaults (the member initialisers below); the definition files
// then overwrite fields by keyword. Field names follow the keywords without their prefix
// (`cr_base_health` sets creature_type_record::base_health). The records are rebuilt from the
// definition files on every run and never saved, but their layouts are pinned all the same, so
// that `import` copies and the tables keep the same shape everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "world/geometry.h"

// ---------------------------------------------------------------------------------------------
// Sprite names

// A sprite picture: sheet file 1000 + template * 10 + sheet, recoloured by the colour adjustment.
struct graphic_spec {
  int16_t template_num = 0;
  int16_t sheet = 0;
  int16_t coloradj = 0;
  int16_t appearadj = 0;
};
static_assert(sizeof(graphic_spec) == 8);
static_assert(offsetof(graphic_spec, sheet) == 2);
static_assert(offsetof(graphic_spec, coloradj) == 4);
static_assert(offsetof(graphic_spec, appearadj) == 6);

void clear_graphic_spec(graphic_spec& graphic);
// True when the graphic names no picture (template or sheet below 0).
bool graphic_spec_unset(const graphic_spec& graphic);

// ---------------------------------------------------------------------------------------------
// Table sizes and name lengths (characters, without the NUL)

inline constexpr int num_graphic_templates = 400;
inline constexpr int num_creature_types = 256;
inline constexpr int num_floor_types = 256;
inline constexpr int num_terrain_types = 370;
inline constexpr int num_item_types = 600;
inline constexpr int num_object_types = 370;
inline constexpr int num_abilities = 310;
inline constexpr int num_sfx_types = 256;
inline constexpr int num_projectile_types = 256;

inline constexpr int num_ability_nodes = 12;
inline constexpr int num_creature_abil_entries = 40;
inline constexpr int num_creature_statistics = 100;
inline constexpr int num_damage_types = 10;
inline constexpr int num_creature_start_items = 10;
inline constexpr int num_template_animations = 10;
inline constexpr int num_item_stat_bonuses = 4;

// Copies a text into a fixed name buffer of `size` bytes, cut to what the buffer holds and
// always ended by a NUL (the rest of the buffer zeroed), so an over-long name from a file never
// runs into the next field.
void set_definition_text(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
void set_definition_text(char (&field)[N], std::string_view text) {
  set_definition_text(field, N, text);
}

// ---------------------------------------------------------------------------------------------
// Graphic templates (keys tmp_)

struct graphic_template_record {
  char name[12] = "Unused";
  int16_t icon_width = 0;                           // frame width, pixels
  int16_t icon_height = 0;                          // frame height, pixels
  int16_t num_icons[num_template_animations] = {};  // frames of each animation
  int16_t horiz_offset = 0;
  int16_t invertible_lr = 0;     // may be mirrored left-right
  int16_t all_in_one_sheet = 0;  // all facings on one sheet
};
static_assert(sizeof(graphic_template_record) == 42);
static_assert(offsetof(graphic_template_record, icon_width) == 12);
static_assert(offsetof(graphic_template_record, icon_height) == 14);
static_assert(offsetof(graphic_template_record, num_icons) == 16);
static_assert(offsetof(graphic_template_record, horiz_offset) == 36);
static_assert(offsetof(graphic_template_record, invertible_lr) == 38);
static_assert(offsetof(graphic_template_record, all_in_one_sheet) == 40);

// True for the two templates whose frames lie in rows of eight instead of one row.
bool template_has_frame_grid(int template_num);
// Frames a template declares for one of its sheets (animations); 0 for a template or sheet
// outside the table. Callers that divide by it guard a count below 1 themselves.
int16_t get_template_frame_count(int16_t template_num, int16_t sheet);

// ---------------------------------------------------------------------------------------------
// Creature types (keys cr_)

// One innate ability of a creature type; creatures copy these into their own ability slots.
struct creature_abil_entry {
  int16_t abil_num = -1;  // -1 none
  int16_t level = 0;
  int16_t casting_sound = -1;
  int16_t pose_for_casting = 2;
  int16_t time_per_step = 1;
  int16_t step_of_launch = 8;  // always even: see set_creature_abil_step_of_launch
  int16_t anim_in_reverse = 1;
};
static_assert(sizeof(creature_abil_entry) == 14);
static_assert(offsetof(creature_abil_entry, level) == 2);
static_assert(offsetof(creature_abil_entry, casting_sound) == 4);
static_assert(offsetof(creature_abil_entry, pose_for_casting) == 6);
static_assert(offsetof(creature_abil_entry, time_per_step) == 8);
static_assert(offsetof(creature_abil_entry, step_of_launch) == 10);
static_assert(offsetof(creature_abil_entry, anim_in_reverse) == 12);

void init_creature_abil_entry(creature_abil_entry& entry);
// The launch step is stored even: a positive odd value is stored one lower.
void set_creature_abil_step_of_launch(creature_abil_entry& entry, int16_t value);

struct creature_type_record {
  char name[24] = "Unused";
  char default_script[15] = "mobbasic";
  uint8_t pad_39 = 0;
  graphic_spec graphic;
  int16_t alt_missile_template = -1;
  int16_t base_health = 1;
  int16_t base_vitality = 1;
  int16_t resistances[num_damage_types] = {};  // per damage type 0-9
  int16_t bonus_aps = 0;
  int16_t regen_rate = 1;
  // Strength, Dexterity, Intelligence and Endurance start at 1, the skills at 0.
  int16_t statistics[num_creature_statistics] = {1, 1, 1, 1};
  int16_t default_attitude = 2;
  int16_t default_strategy = 0;
  int16_t default_courage = 100;
  int16_t default_aggression = 12;
  int16_t walk_speed = 26;
  int16_t base_level = 1;
  int16_t size[2] = {128, 128};  // footprint in world units; both set from one key
  creature_abil_entry abils[num_creature_abil_entries];
  int16_t start_items[num_creature_start_items] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int16_t start_item_chances[num_creature_start_items] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
  int16_t species = 0;
  int16_t sound_when_slain = 42;
  int16_t effect_when_slain = -1;
  int16_t stain_when_slain = 0;
  int16_t missile_firing_height = 0;
  int16_t multiple_facings = 1;
  int16_t horiz_adjust = 0;
  int16_t vert_adjust = 0;
  int16_t scaling = 100;  // percent
  uint8_t summonable = 0;
  uint8_t pad_913 = 0;
};
static_assert(sizeof(creature_type_record) == 914);
static_assert(offsetof(creature_type_record, default_script) == 24);
static_assert(offsetof(creature_type_record, graphic) == 40);
static_assert(offsetof(creature_type_record, alt_missile_template) == 48);
static_assert(offsetof(creature_type_record, base_health) == 50);
static_assert(offsetof(creature_type_record, base_vitality) == 52);
static_assert(offsetof(creature_type_record, resistances) == 54);
static_assert(offsetof(creature_type_record, bonus_aps) == 74);
static_assert(offsetof(creature_type_record, regen_rate) == 76);
static_assert(offsetof(creature_type_record, statistics) == 78);
static_assert(offsetof(creature_type_record, default_attitude) == 278);
static_assert(offsetof(creature_type_record, default_strategy) == 280);
static_assert(offsetof(creature_type_record, default_courage) == 282);
static_assert(offsetof(creature_type_record, default_aggression) == 284);
static_assert(offsetof(creature_type_record, walk_speed) == 286);
static_assert(offsetof(creature_type_record, base_level) == 288);
static_assert(offsetof(creature_type_record, size) == 290);
static_assert(offsetof(creature_type_record, abils) == 294);
static_assert(offsetof(creature_type_record, start_items) == 854);
static_assert(offsetof(creature_type_record, start_item_chances) == 874);
static_assert(offsetof(creature_type_record, species) == 894);
static_assert(offsetof(creature_type_record, sound_when_slain) == 896);
static_assert(offsetof(creature_type_record, effect_when_slain) == 898);
static_assert(offsetof(creature_type_record, stain_when_slain) == 900);
static_assert(offsetof(creature_type_record, missile_firing_height) == 902);
static_assert(offsetof(creature_type_record, multiple_facings) == 904);
static_assert(offsetof(creature_type_record, horiz_adjust) == 906);
static_assert(offsetof(creature_type_record, vert_adjust) == 908);
static_assert(offsetof(creature_type_record, scaling) == 910);
static_assert(offsetof(creature_type_record, summonable) == 912);

// The one size key sets both footprint values: a multiple of 64 from 64 to 256, rounded down.
void set_creature_type_size(creature_type_record& type, int16_t value);

// ---------------------------------------------------------------------------------------------
// Floors (keys fl_)

struct floor_type_record {
  char name[13] = "Unused";
  uint8_t pad_13 = 0;
  graphic_spec graphic;
  graphic_spec ed_graphic;  // picture used by the map editor
  int16_t which_icon = 0;
  int16_t editor_icon = 0;
  int16_t num_anim_steps = 0;
  int_rect block_rect1{0, 0, 0, 0};  // blocking area within the tile, world units
  int_rect block_rect2{0, 0, 0, 0};
  int16_t blockage_type1 = 1;  // 1 sight, 2 movement, 3 both
  int16_t blockage_type2 = 1;
  int16_t surface_type = 0;
  int16_t shortcut_key = 0;
};
static_assert(sizeof(floor_type_record) == 76);
static_assert(offsetof(floor_type_record, graphic) == 14);
static_assert(offsetof(floor_type_record, ed_graphic) == 22);
static_assert(offsetof(floor_type_record, which_icon) == 30);
static_assert(offsetof(floor_type_record, editor_icon) == 32);
static_assert(offsetof(floor_type_record, num_anim_steps) == 34);
static_assert(offsetof(floor_type_record, block_rect1) == 36);
static_assert(offsetof(floor_type_record, block_rect2) == 52);
static_assert(offsetof(floor_type_record, blockage_type1) == 68);
static_assert(offsetof(floor_type_record, blockage_type2) == 70);
static_assert(offsetof(floor_type_record, surface_type) == 72);
static_assert(offsetof(floor_type_record, shortcut_key) == 74);

// ---------------------------------------------------------------------------------------------
// Terrains (keys tr_)

// Terrain trait of bridge-like terrain: water, lava and floor blockage beneath it are ignored.
inline constexpr int16_t terrain_trait_bridge = 20;

struct terrain_type_record {
  char name[13] = "Unused";
  uint8_t pad_13 = 0;
  graphic_spec graphic;
  graphic_spec ed_graphic;
  int16_t editor_icon = 0;
  int16_t first_icon = -1;
  int16_t second_icon = -1;
  int16_t first_icon_offset_x = 0;
  int16_t first_icon_offset_y = 0;
  int16_t second_icon_offset_x = 0;
  int16_t second_icon_offset_y = 0;
  int16_t upper_left_point_x = 0;
  int16_t upper_left_point_y = 0;
  int16_t num_anim_steps = 0;
  int16_t pad_50 = 0;
  int_rect block_rect1{0, 0, 0, 0};
  int_rect block_rect2{0, 0, 0, 0};
  int16_t blockage_type1 = 1;
  int16_t blockage_type2 = 1;
  int16_t suppress_floor = 0;  // the floor under it is neither drawn nor blocks
  int16_t surface_type = 0;
  int16_t shortcut_key = 0;
  int16_t terrain_vertical_offset = 0;
  int16_t terrain_trait = 0;
  int16_t light_radius = 0;
};
static_assert(sizeof(terrain_type_record) == 100);
static_assert(offsetof(terrain_type_record, graphic) == 14);
static_assert(offsetof(terrain_type_record, ed_graphic) == 22);
static_assert(offsetof(terrain_type_record, editor_icon) == 30);
static_assert(offsetof(terrain_type_record, first_icon) == 32);
static_assert(offsetof(terrain_type_record, second_icon) == 34);
static_assert(offsetof(terrain_type_record, first_icon_offset_x) == 36);
static_assert(offsetof(terrain_type_record, second_icon_offset_y) == 42);
static_assert(offsetof(terrain_type_record, upper_left_point_x) == 44);
static_assert(offsetof(terrain_type_record, num_anim_steps) == 48);
static_assert(offsetof(terrain_type_record, block_rect1) == 52);
static_assert(offsetof(terrain_type_record, block_rect2) == 68);
static_assert(offsetof(terrain_type_record, blockage_type1) == 84);
static_assert(offsetof(terrain_type_record, blockage_type2) == 86);
static_assert(offsetof(terrain_type_record, suppress_floor) == 88);
static_assert(offsetof(terrain_type_record, surface_type) == 90);
static_assert(offsetof(terrain_type_record, shortcut_key) == 92);
static_assert(offsetof(terrain_type_record, terrain_vertical_offset) == 94);
static_assert(offsetof(terrain_type_record, terrain_trait) == 96);
static_assert(offsetof(terrain_type_record, light_radius) == 98);

// The part of its tile a terrain covers, for draw ordering (world units within the tile).
int_rect get_terrain_block_rect(int terrain);

// ---------------------------------------------------------------------------------------------
// Item types (keys it_)

struct item_type_record {
  char name[25] = "Unused";
  uint8_t pad_25 = 0;
  graphic_spec graphic;
  int16_t which_icon_ground = 0;
  int16_t which_icon_inven = 1;
  int16_t variety = 0;
  int16_t protection = 0;
  int16_t charges = 0;
  int16_t weight = 1;  // tenths of a pound
  int16_t level = 1;
  int16_t ability = -1;
  int16_t min_str = 0;
  int16_t min_dex = 0;
  int16_t min_int = 0;
  int16_t duelist = 0;
  int16_t stalker = 0;
  int16_t shaman = 0;
  int16_t sorceress = 0;
  int16_t artificer = 0;
  int16_t value = 0;  // price in coins
  int16_t stats_to_affect[num_item_stat_bonuses] = {-1, -1, -1, -1};
  int16_t stats_addition[num_item_stat_bonuses] = {1, 1, 1, 1};
  int16_t abil_work_in_pack = 0;
  int16_t extra_description = -1;
  int16_t can_augment = 0;
};
static_assert(sizeof(item_type_record) == 90);
static_assert(offsetof(item_type_record, graphic) == 26);
static_assert(offsetof(item_type_record, which_icon_ground) == 34);
static_assert(offsetof(item_type_record, which_icon_inven) == 36);
static_assert(offsetof(item_type_record, variety) == 38);
static_assert(offsetof(item_type_record, protection) == 40);
static_assert(offsetof(item_type_record, charges) == 42);
static_assert(offsetof(item_type_record, weight) == 44);
static_assert(offsetof(item_type_record, level) == 46);
static_assert(offsetof(item_type_record, ability) == 48);
static_assert(offsetof(item_type_record, min_str) == 50);
static_assert(offsetof(item_type_record, duelist) == 56);
static_assert(offsetof(item_type_record, artificer) == 64);
static_assert(offsetof(item_type_record, value) == 66);
static_assert(offsetof(item_type_record, stats_to_affect) == 68);
static_assert(offsetof(item_type_record, stats_addition) == 76);
static_assert(offsetof(item_type_record, abil_work_in_pack) == 84);
static_assert(offsetof(item_type_record, extra_description) == 86);
static_assert(offsetof(item_type_record, can_augment) == 88);

// ---------------------------------------------------------------------------------------------
// Map-object types (keys ob_)

struct object_type_record {
  int16_t object_type = 0;  // class code; its value % 10 decides when the script runs
  char name[13] = "Unused";
  uint8_t pad_15 = 0;
  graphic_spec graphic;
  char default_script[15] = "";
  uint8_t pad_39 = 0;
  int16_t base_icon_num = 0;
  int16_t num_anim_steps = 1;
  int16_t anim_in_reverse = 0;
  int16_t which_icon_destroyed = 1;
  int16_t num_anim_steps_destroyed = 1;
  int16_t width = 64;   // world units
  int16_t height = 64;  // world units
  int16_t blockage_type = 0;
  int16_t block_move_when_destroyed = 1;
  int16_t pad_58 = 0;
  int32_t in_space_offset_x = 0;
  int32_t in_space_offset_y = 0;
  int16_t start_health = 10000;
  int16_t sound_when_slain = -1;
  int16_t effect_when_slain = 0;
  uint8_t part_of_terrain = 0;
  uint8_t pad_75 = 0;
  int16_t light_level = 0;
  int16_t glow_type = -1;
  int16_t glow_trans = 50;
  int16_t glow_offset = 0;
  int16_t graphic_effect = 0;
  int16_t pad_86 = 0;
};
static_assert(sizeof(object_type_record) == 88);
static_assert(offsetof(object_type_record, name) == 2);
static_assert(offsetof(object_type_record, graphic) == 16);
static_assert(offsetof(object_type_record, default_script) == 24);
static_assert(offsetof(object_type_record, base_icon_num) == 40);
static_assert(offsetof(object_type_record, num_anim_steps) == 42);
static_assert(offsetof(object_type_record, anim_in_reverse) == 44);
static_assert(offsetof(object_type_record, which_icon_destroyed) == 46);
static_assert(offsetof(object_type_record, num_anim_steps_destroyed) == 48);
static_assert(offsetof(object_type_record, width) == 50);
static_assert(offsetof(object_type_record, height) == 52);
static_assert(offsetof(object_type_record, blockage_type) == 54);
static_assert(offsetof(object_type_record, block_move_when_destroyed) == 56);
static_assert(offsetof(object_type_record, in_space_offset_x) == 60);
static_assert(offsetof(object_type_record, in_space_offset_y) == 64);
static_assert(offsetof(object_type_record, start_health) == 68);
static_assert(offsetof(object_type_record, sound_when_slain) == 70);
static_assert(offsetof(object_type_record, effect_when_slain) == 72);
static_assert(offsetof(object_type_record, part_of_terrain) == 74);
static_assert(offsetof(object_type_record, light_level) == 76);
static_assert(offsetof(object_type_record, glow_type) == 78);
static_assert(offsetof(object_type_record, glow_trans) == 80);
static_assert(offsetof(object_type_record, glow_offset) == 82);
static_assert(offsetof(object_type_record, graphic_effect) == 84);

// ---------------------------------------------------------------------------------------------
// Abilities (keys ab_) and their effect nodes (keys ab_node_)

// One effect step of an ability. A node of type -1 is empty and ends the ability.
struct ability_node {
  int16_t type = -1;
  int16_t effect_type = 0;
  int16_t base_amount = 0;
  int16_t amount_per_level = 0;
  int16_t percent_per_level = 0;
  int16_t min_training = -1;  // -1: no lower bound
  int16_t max_training = -1;  // -1: no upper bound
  int16_t require_hit = 0;
  int16_t hold_abil = 0;
  int16_t effect_range = -1;
  int16_t probability = 100;
  int16_t prob_per_train_level = 0;
  int16_t force_if_last_node = 0;
  int16_t sound = -1;
};
static_assert(sizeof(ability_node) == 28);
static_assert(offsetof(ability_node, effect_type) == 2);
static_assert(offsetof(ability_node, base_amount) == 4);
static_assert(offsetof(ability_node, amount_per_level) == 6);
static_assert(offsetof(ability_node, percent_per_level) == 8);
static_assert(offsetof(ability_node, min_training) == 10);
static_assert(offsetof(ability_node, max_training) == 12);
static_assert(offsetof(ability_node, require_hit) == 14);
static_assert(offsetof(ability_node, hold_abil) == 16);
static_assert(offsetof(ability_node, effect_range) == 18);
static_assert(offsetof(ability_node, probability) == 20);
static_assert(offsetof(ability_node, prob_per_train_level) == 22);
static_assert(offsetof(ability_node, force_if_last_node) == 24);
static_assert(offsetof(ability_node, sound) == 26);

void reset_ability_node(ability_node& node);
void init_ability_node(ability_node& node);

struct ability_record {
  char name[24] = "Unused";
  int16_t abil_type = -1;  // targeting kind; -1 no ability
  ability_node nodes[num_ability_nodes];
  int16_t base_cooldown = 0;
  int16_t fatigue_cost = 0;
  int16_t skill_ability_linked_to = -1;
  int16_t attack_type = -1;
  int16_t uses_weapon = 0;
  int16_t range = 5;  // tiles
  int16_t ability_sound = -1;
  int16_t when_use = 0;
};
static_assert(sizeof(ability_record) == 378);
static_assert(offsetof(ability_record, abil_type) == 24);
static_assert(offsetof(ability_record, nodes) == 26);
static_assert(offsetof(ability_record, base_cooldown) == 362);
static_assert(offsetof(ability_record, fatigue_cost) == 364);
static_assert(offsetof(ability_record, skill_ability_linked_to) == 366);
static_assert(offsetof(ability_record, attack_type) == 368);
static_assert(offsetof(ability_record, uses_weapon) == 370);
static_assert(offsetof(ability_record, range) == 372);
static_assert(offsetof(ability_record, ability_sound) == 374);
static_assert(offsetof(ability_record, when_use) == 376);

// Reach class from the targeting type: 0 melee and close, 1 missiles and nearby areas,
// 2 everything else, -1 no ability (negative type or number out of range).
int16_t get_abil_reach(const ability_record& abil);
int16_t get_abil_reach(int ability);
// Damage type the defender resists: the record's attack type, else taken from its first damage
// or status node; -1 when none applies.
int16_t get_abil_attack_type(const ability_record& abil);
int16_t get_abil_attack_type(int ability);
// True when a node teleports the user.
bool abil_has_teleport(const ability_record& abil);
bool abil_has_teleport(int ability);
// Area range in tiles at the given training level: the widest area node whose training band
// holds the level, else the ability's range.
int16_t get_abil_range(const ability_record& abil, int level);
int16_t get_abil_range(int ability, int level);

// ---------------------------------------------------------------------------------------------
// Special-effect types (keys sfx_)

struct sfx_type_record {
  char name[9] = "Unused";
  uint8_t pad_9 = 0;
  int16_t particle_type = -1;
  int16_t particle_movement = 0;
  graphic_spec graphic;
  int16_t ms_per_step = 100;  // milliseconds
  int16_t sfx_sound = -1;
  int16_t step_special_thing_on = -1;
  int16_t sfx_effect = 0;
  int16_t amount_of_effect = 1;
};
static_assert(sizeof(sfx_type_record) == 32);
static_assert(offsetof(sfx_type_record, particle_type) == 10);
static_assert(offsetof(sfx_type_record, particle_movement) == 12);
static_assert(offsetof(sfx_type_record, graphic) == 14);
static_assert(offsetof(sfx_type_record, ms_per_step) == 22);
static_assert(offsetof(sfx_type_record, sfx_sound) == 24);
static_assert(offsetof(sfx_type_record, step_special_thing_on) == 26);
static_assert(offsetof(sfx_type_record, sfx_effect) == 28);
static_assert(offsetof(sfx_type_record, amount_of_effect) == 30);

// ---------------------------------------------------------------------------------------------
// Projectiles (keys proj_)

struct projectile_type_record {
  char name[16] = "Unused";
  graphic_spec graphic;  // the appearance adjustment has no key and stays 0
  int16_t speed = 100;
  int16_t draw_type = 0;
  int16_t graphic_type = 0;
  int16_t flight_type = 0;
  int16_t start_height = 0;
  int16_t glowing_nimbus = -1;
  int16_t missile_nimbus = -1;
  int16_t missile_nimbus_num = 8;
  int16_t missile_nimbus_range = 4;
  int16_t translucence = 100;
  int16_t rotation_speed = 0;
  int16_t particle_shedded = -1;
  int16_t shed_chance = 0;
  int16_t impact_sound = -1;
};
static_assert(sizeof(projectile_type_record) == 52);
static_assert(offsetof(projectile_type_record, graphic) == 16);
static_assert(offsetof(projectile_type_record, speed) == 24);
static_assert(offsetof(projectile_type_record, draw_type) == 26);
static_assert(offsetof(projectile_type_record, graphic_type) == 28);
static_assert(offsetof(projectile_type_record, flight_type) == 30);
static_assert(offsetof(projectile_type_record, start_height) == 32);
static_assert(offsetof(projectile_type_record, glowing_nimbus) == 34);
static_assert(offsetof(projectile_type_record, missile_nimbus) == 36);
static_assert(offsetof(projectile_type_record, missile_nimbus_num) == 38);
static_assert(offsetof(projectile_type_record, missile_nimbus_range) == 40);
static_assert(offsetof(projectile_type_record, translucence) == 42);
static_assert(offsetof(projectile_type_record, rotation_speed) == 44);
static_assert(offsetof(projectile_type_record, particle_shedded) == 46);
static_assert(offsetof(projectile_type_record, shed_chance) == 48);
static_assert(offsetof(projectile_type_record, impact_sound) == 50);

// ---------------------------------------------------------------------------------------------
// The tables

extern graphic_template_record graphic_templates[num_graphic_templates];
extern creature_type_record creature_types[num_creature_types];
extern floor_type_record floor_types[num_floor_types];
extern terrain_type_record terrain_types[num_terrain_types];
extern item_type_record item_types[num_item_types];
extern object_type_record object_types[num_object_types];
extern ability_record abilities[num_abilities];
extern sfx_type_record sfx_types[num_sfx_types];
extern projectile_type_record projectile_types[num_projectile_types];

// Records are copied whole (`import`, the inheritance of blocks) as plain bytes.
static_assert(std::is_trivially_copyable_v<graphic_template_record> &&
              std::is_trivially_copyable_v<creature_type_record> && std::is_trivially_copyable_v<floor_type_record> &&
              std::is_trivially_copyable_v<terrain_type_record> && std::is_trivially_copyable_v<item_type_record> &&
              std::is_trivially_copyable_v<object_type_record> && std::is_trivially_copyable_v<ability_record> &&
              std::is_trivially_copyable_v<sfx_type_record> && std::is_trivially_copyable_v<projectile_type_record>);

// The two start-of-run groups: templates, creature, floor, terrain and item types first, then
// object types, abilities, sfx types and projectiles. Every record gets its defaults.
void construct_definition_tables_first();
void construct_definition_tables_second();
// Both groups in order; part of the start-of-run construction.
void construct_definition_tables();

// ---------------------------------------------------------------------------------------------
// Definition-file keywords
//
// The definition files set fields by keyword. The keywords sit in three fixed tables (numeric,
// array and string fields) whose index numbers the tokenizer stores in its tokens; the setters
// below take those numbers. Entry 0 of the numeric table is `import`, which copies a whole
// record and so belongs to the reader, not to a setter. `fl_is_set` and `cr_abil_start_level`
// are keywords that no record takes.

// The kind of record a definition block fills, numbered as the block definers are.
enum definition_kind : int {
  def_kind_creature = 1,
  def_kind_floor = 2,
  def_kind_terrain = 3,
  def_kind_item = 4,
  def_kind_object = 5,
  def_kind_ability = 6,
  def_kind_sfx = 7,
  def_kind_template = 8,
  def_kind_projectile = 10,
};

inline constexpr int numeric_definition_field_slots = 250;
inline constexpr int array_definition_field_slots = 40;
inline constexpr int string_definition_field_slots = 20;
inline constexpr int definition_field_import = 0;

// The keyword of entry i of each table; "" for an empty entry or an index outside the table.
const char* numeric_definition_field_name(int i);
const char* array_definition_field_name(int i);
const char* string_definition_field_name(int i);
// Exact look-up of a word; -1 when the table does not hold it.
int find_numeric_definition_field(std::string_view word);
int find_array_definition_field(std::string_view word);
int find_string_definition_field(std::string_view word);

// Records in the table of a kind; 0 for a number that names no table.
int definition_table_size(int kind);
// Makes the records about to be written (kind, number) ready for writing in one go, before a
// definition file is read into them: the tables are the program's initialised data, where each
// page's first write would otherwise be a page fault of its own. Pairs naming no record are
// passed over.
void prepare_definition_records(const std::vector<std::pair<int, int>>& records);
// Copies record `from` over record `to` of a kind (`import` and the inheritance of blocks).
// False when either number is outside the table.
bool copy_definition_record(int kind, int from, int to);

// The setters of the definition reader. Each stores one value into record `record` of a kind
// and answers false, changing nothing, when the field is not one of that kind's, the record or
// array index is outside its table, or the field cannot be set (`import`, `fl_is_set`).
// Numbers go into their field as the field holds them: a byte field keeps the low byte, a
// 32-bit field the value itself. Texts are cut to their buffer.
bool set_definition_number(int kind, int record, int field, int16_t value);
bool set_definition_array(int kind, int record, int field, int index, int16_t value);
bool set_definition_string(int kind, int record, int field, std::string_view text);
