/*
 * Holds the nine definition tables as global arrays, puts them back to their defaults at start-up,
 * answers derived questions about abilities, terrains and templates, and writes definition-file
 * values into records by keyword. A keyword is first looked up in one of three tables (numeric,
 * array or string fields) to get a field index. The set_definition_* functions then take the kind,
 * the record number, that index and a value. Each checks the index, finds the record's bytes
 * through the kind's table place, checks that the keyword belongs to that kind, and writes at the
 * keyword's byte offset in the way its store rule says. prepare_definition_records and
 * copy_definition_record work on the same record bytes.
 */
#include "world/definitions.h"

#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/memory.h"

// Each table is indexed by record number; record_bytes reaches these same arrays as raw bytes
// through find_table, so the keyword setters write straight into them.
graphic_template_record graphic_templates[num_graphic_templates];
creature_type_record creature_types[num_creature_types];
floor_type_record floor_types[num_floor_types];
terrain_type_record terrain_types[num_terrain_types];
item_type_record item_types[num_item_types];
object_type_record object_types[num_object_types];
ability_record abilities[num_abilities];
sfx_type_record sfx_types[num_sfx_types];
projectile_type_record projectile_types[num_projectile_types];

namespace {

// The tables start out holding their defaults (the compiler builds them into the program
// file), so a record is written only where it differs: a fresh run then reads the defaults
// straight from the file's pages instead of copying every page of the tables.
template <typename Record, int N>
void reset_table(Record (&table)[N]) {
  // The reset compares and copies raw bytes with memcmp and memcpy, which is only valid for
  // trivially copyable records.
  static_assert(std::is_trivially_copyable_v<Record>);
  // Built once, on the first call for each record type, and shared by every later reset of tables
  // of that type.
  static const Record fresh{};
  // A record that differs from the default in any byte is overwritten whole; records already equal
  // to it are only read.
  for (Record& r : table)
    if (std::memcmp(&r, &fresh, sizeof r) != 0) std::memcpy(static_cast<void*>(&r), &fresh, sizeof r);
}

// A tile is 256 world units on each side.
constexpr int32_t tile_size = 256;

// Damage nodes: get_abil_attack_type takes such a node's effect_type directly as the ability's
// attack type. Types 60, 80 and 100 also lie in the area range of is_area_node.
bool is_damage_node(int16_t type) { return type == 0 || type == 2 || type == 60 || type == 80 || type == 100; }

// Status nodes, each type one above a damage node type; get_abil_attack_type maps their
// effect_type to an attack type instead of using it directly.
bool is_status_node(int16_t type) { return type == 1 || type == 3 || type == 61 || type == 81 || type == 101; }

// Node types 60-119 act on an area around their target.
bool is_area_node(int16_t type) { return type >= 60 && type <= 119; }

// The node type abil_has_teleport looks for anywhere in an ability's nodes.
constexpr int16_t teleport_node_type = 174;

// Footprints (creature sizes, object widths and depths) are whole 64-unit path cells, one to
// four of them.
int16_t footprint_size(int16_t value) {
  // Clamps to 64-256, then rounds down to a multiple of 64: 10 gives 64, 100 gives 64, 200 gives
  // 192, 300 gives 256, and any negative value gives 64.
  const int16_t size = value < 64 ? 64 : (value > 256 ? 256 : value);
  return static_cast<int16_t>(size - size % 64);
}

// Launch steps are kept even: a positive odd value is stored one lower.
int16_t even_launch_step(int16_t value) {
  // 7 becomes 6, while 6, 0 and negative values stay as they are (in C++ -3 % 2 is -1, so negative
  // odd values are not changed).
  return (value > 0 && value % 2 == 1) ? static_cast<int16_t>(value - 1) : value;
}

// The record of an ability number, or null for a number outside the table.
const ability_record* find_ability(int ability) {
  // The int overloads below turn this null into their own answer for an unknown ability: -1 for
  // reach and attack type, false for teleport, 0 for range.
  if (ability < 0 || ability >= num_abilities) return nullptr;
  return &abilities[ability];
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void clear_graphic_spec(graphic_spec& graphic) { graphic = graphic_spec{}; }

// Unset when either the template or the sheet is negative, even if the other is valid.
bool graphic_spec_unset(const graphic_spec& graphic) { return graphic.template_num < 0 || graphic.sheet < 0; }

// Only template numbers 47 and 59 give true; every other number, out-of-range ones included, gives
// false.
bool template_has_frame_grid(int template_num) { return template_num == 47 || template_num == 59; }

int16_t get_template_frame_count(int16_t template_num, int16_t sheet) {
  // An out-of-range template or sheet reports 0 frames instead of reading outside
  // graphic_templates or its num_icons array.
  if (template_num < 0 || template_num >= num_graphic_templates || sheet < 0 || sheet >= num_template_animations)
    return 0;
  return graphic_templates[template_num].num_icons[sheet];
}

// Resets the entry to a value-initialized creature_abil_entry.
void init_creature_abil_entry(creature_abil_entry& entry) { entry = creature_abil_entry{}; }

void set_creature_abil_step_of_launch(creature_abil_entry& entry, int16_t value) {
  // Uses the same rule as the store_launch_step keyword rule, so a launch step set by either path
  // ends up even.
  entry.step_of_launch = even_launch_step(value);
}

// A zero-size buffer is left untouched, because it has no room even for the terminating NUL.
void set_definition_text(char* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  // At most size - 1 bytes are copied, so a NUL always fits: a 30-character text into a 24-byte
  // field keeps 23 characters and one NUL.
  const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  text.copy(field, n);
  // Zero-fills everything after the text, so no bytes of a longer earlier name are left behind the
  // terminator.
  std::memset(field + n, 0, size - n);
}

// Both footprint values always get the same snapped value; the cr_size keyword comes here through
// store_size_pair.
void set_creature_type_size(creature_type_record& type, int16_t value) {
  const int16_t size = footprint_size(value);
  type.size[0] = size;
  type.size[1] = size;
}

int_rect get_terrain_block_rect(int terrain) {
  // The block rectangle used when a terrain defines none: the full 256 x 256 tile.
  int_rect whole_tile{0, 0, tile_size, tile_size};
  // A terrain number from a zone map outside the table draws like a plain full tile.
  if (terrain < 0 || terrain >= num_terrain_types) return whole_tile;
  const terrain_type_record& t = terrain_types[terrain];
  // A block rectangle counts as set only when its right edge is positive. If rect1 is unset but
  // rect2 is set, the result is the union of the whole tile and rect2.
  int_rect r = t.block_rect1.right > 0 ? t.block_rect1 : whole_tile;
  if (t.block_rect2.right > 0) r = int_rect_union(r, t.block_rect2);
  return r;
}

// Resets the node to a value-initialized ability_node.
void reset_ability_node(ability_node& node) { node = ability_node{}; }

// Initialising a node is the same as resetting it.
void init_ability_node(ability_node& node) { reset_ability_node(node); }

// Groups abil_type values into reach classes: negative gives -1, 0-1 give 0, 2-9 and 22-24 give 1,
// and everything else (10-21, 25 and up) gives 2. For example, type 23 gives 1 and type 15 gives
// 2.
int16_t get_abil_reach(const ability_record& abil) {
  const int16_t t = abil.abil_type;
  if (t < 0) return -1;
  if (t <= 1) return 0;
  if (t <= 9 || (t >= 22 && t <= 24)) return 1;
  return 2;
}

// A number outside the ability table answers -1, the same as an ability with a negative abil_type.
int16_t get_abil_reach(int ability) {
  const ability_record* a = find_ability(ability);
  return a ? get_abil_reach(*a) : -1;
}

// An explicit attack_type of 0 or more wins. Otherwise the first damage or status node, in node
// order, decides.
int16_t get_abil_attack_type(const ability_record& abil) {
  if (abil.attack_type >= 0) return abil.attack_type;
  for (const ability_node& n : abil.nodes) {
    // A damage node's effect_type is returned unchanged.
    if (is_damage_node(n.type)) return n.effect_type;
    if (is_status_node(n.type)) {
      // Statuses are resisted as the damage kind nearest to them.
      if (n.effect_type >= 11 && n.effect_type <= 15) return 7;
      // The status mapping: effect 0 gives 4, effects 1-2 give 5, effects 11-15 give 7, and any
      // other effect gives 3. With nodes [status 12, damage 3], the answer is 7, because the
      // status node comes first.
      if (n.effect_type == 0) return 4;
      if (n.effect_type == 1 || n.effect_type == 2) return 5;
      return 3;
    }
  }
  // No explicit type and no damage or status node: -1.
  return -1;
}

int16_t get_abil_attack_type(int ability) {
  const ability_record* a = find_ability(ability);
  return a ? get_abil_attack_type(*a) : -1;
}

// True as soon as any node has the teleport node type, wherever it is in the node list.
bool abil_has_teleport(const ability_record& abil) {
  for (const ability_node& n : abil.nodes)
    if (n.type == teleport_node_type) return true;
  return false;
}

bool abil_has_teleport(int ability) {
  const ability_record* a = find_ability(ability);
  return a && abil_has_teleport(*a);
}

// Takes the largest effect_range among area nodes whose training band holds the level. The band is
// min_training <= level < max_training, and a negative bound is open on that side.
int16_t get_abil_range(const ability_record& abil, int level) {
  int16_t best = 0;
  for (const ability_node& n : abil.nodes) {
    // Nodes no wider than the current best are skipped before the band test; this only saves work
    // and does not change the result.
    if (!is_area_node(n.type) || n.effect_range <= best) continue;
    // A negative training bound means the band is open on that side.
    if (n.min_training >= 0 && n.min_training > level) continue;
    // The upper bound is exclusive. Take node A (range 3, band 0 to 5) and node B (range 5, min 5,
    // max -1). At level 4, A gives 3 and B is skipped. At level 5, A is skipped and B gives 5.
    if (n.max_training >= 0 && n.max_training <= level) continue;
    best = n.effect_range;
  }
  // When no area node applies with a positive range, the ability's own range field is used.
  return best > 0 ? best : abil.range;
}

int16_t get_abil_range(int ability, int level) {
  const ability_record* a = find_ability(ability);
  return a ? get_abil_range(*a, level) : 0;
}

// Resets the first five tables. construct_definition_tables runs this half and then the second
// one.
void construct_definition_tables_first() {
  reset_table(graphic_templates);
  reset_table(creature_types);
  reset_table(floor_types);
  reset_table(terrain_types);
  reset_table(item_types);
}

// Resets the remaining four tables.
void construct_definition_tables_second() {
  reset_table(object_types);
  reset_table(abilities);
  reset_table(sfx_types);
  reset_table(projectile_types);
}

// Resets all nine tables.
void construct_definition_tables() {
  construct_definition_tables_first();
  construct_definition_tables_second();
}

// ---------------------------------------------------------------------------------------------
// Definition-file keywords

namespace {

// How a numeric value is stored into its field.
enum field_store : uint8_t {
  store_short,        // int16
  store_byte,         // uint8: the low byte
  store_int,          // int32
  store_size_pair,    // the creature size: both footprint values, snapped to 64
  store_size,         // one footprint value, snapped to 64 the same way
  store_launch_step,  // int16, a positive odd value one lower
  store_refused,      // a keyword no setter takes
  store_ability,      // int16, an ability number 0-309 or -1 for none; anything else is refused
};

// One scalar keyword: key is the word as written in the files, kind is the def_kind_* of the
// record table it writes to, offset is the byte offset inside that record, and store is how the
// value is written.
struct numeric_field {
  const char* key;
  int kind;
  std::size_t offset;
  field_store store;
};

// One indexed keyword: element i is at offset + stride * i. A stride of 2 steps through an int16
// array. A stride of a whole struct makes the keyword address one member across an array of
// entries or nodes.
struct array_field {
  const char* key;
  int kind;
  std::size_t offset;  // of element 0
  std::size_t stride;  // bytes from one element to the next
  int count;
  field_store store;
};

// size comes from sizeof of the char array, so set_definition_text can never write past the field.
struct string_field {
  const char* key;
  int kind;
  std::size_t offset;
  std::size_t size;  // buffer bytes, NUL included
};

// Offsets inside graphic_spec and int_rect. Adding them to a record's graphic or rect offset gives
// one flat byte offset for a sub-field, so nested members need no entries of their own.
constexpr std::size_t spec_template = offsetof(graphic_spec, template_num);
constexpr std::size_t spec_sheet = offsetof(graphic_spec, sheet);
constexpr std::size_t spec_coloradj = offsetof(graphic_spec, coloradj);
constexpr std::size_t spec_appearadj = offsetof(graphic_spec, appearadj);
constexpr std::size_t rect_top = offsetof(int_rect, top);
constexpr std::size_t rect_left = offsetof(int_rect, left);
constexpr std::size_t rect_bottom = offsetof(int_rect, bottom);
constexpr std::size_t rect_right = offsetof(int_rect, right);

using tmp = graphic_template_record;
using cr = creature_type_record;
using fl = floor_type_record;
using tr = terrain_type_record;
using it = item_type_record;
using ob = object_type_record;
using ab = ability_record;
using sfx = sfx_type_record;
using proj = projectile_type_record;
using entry = creature_abil_entry;
using node = ability_node;

// Short names for the kind numbers; a field's kind must equal the kind passed to the setter, or
// the write is refused.
constexpr int k_cr = def_kind_creature, k_fl = def_kind_floor, k_tr = def_kind_terrain, k_it = def_kind_item,
              k_ob = def_kind_object, k_ab = def_kind_ability, k_sfx = def_kind_sfx, k_tmp = def_kind_template,
              k_proj = def_kind_projectile;

// A keyword's field index is its position in this array, so inserting an entry shifts the index of
// every later keyword. The entries with store_refused ("import", "fl_is_set") are found by lookup,
// but every write to them fails.
const numeric_field numeric_fields[] = {
    {"import", 0, 0, store_refused},
    // graphic templates
    {"tmp_icon_width", k_tmp, offsetof(tmp, icon_width), store_short},
    {"tmp_icon_height", k_tmp, offsetof(tmp, icon_height), store_short},
    {"tmp_horiz_offset", k_tmp, offsetof(tmp, horiz_offset), store_short},
    {"tmp_invertible_lr", k_tmp, offsetof(tmp, invertible_lr), store_short},
    {"tmp_all_in_one_sheet", k_tmp, offsetof(tmp, all_in_one_sheet), store_short},
    // creature types
    {"cr_graphic_template", k_cr, offsetof(cr, graphic) + spec_template, store_short},
    {"cr_graphic_sheet", k_cr, offsetof(cr, graphic) + spec_sheet, store_short},
    {"cr_graphic_coloradj", k_cr, offsetof(cr, graphic) + spec_coloradj, store_short},
    {"cr_graphic_appearadj", k_cr, offsetof(cr, graphic) + spec_appearadj, store_short},
    {"cr_alt_missile_template", k_cr, offsetof(cr, alt_missile_template), store_short},
    {"cr_base_health", k_cr, offsetof(cr, base_health), store_short},
    {"cr_base_vitality", k_cr, offsetof(cr, base_vitality), store_short},
    {"cr_bonus_aps", k_cr, offsetof(cr, bonus_aps), store_short},
    {"cr_regen_rate", k_cr, offsetof(cr, regen_rate), store_short},
    {"cr_default_attitude", k_cr, offsetof(cr, default_attitude), store_short},
    {"cr_default_strategy", k_cr, offsetof(cr, default_strategy), store_short},
    {"cr_default_courage", k_cr, offsetof(cr, default_courage), store_short},
    {"cr_default_aggression", k_cr, offsetof(cr, default_aggression), store_short},
    {"cr_walk_speed", k_cr, offsetof(cr, walk_speed), store_short},
    {"cr_base_level", k_cr, offsetof(cr, base_level), store_short},
    {"cr_size", k_cr, offsetof(cr, size), store_size_pair},
    {"cr_species", k_cr, offsetof(cr, species), store_short},
    {"cr_sound_when_slain", k_cr, offsetof(cr, sound_when_slain), store_short},
    {"cr_effect_when_slain", k_cr, offsetof(cr, effect_when_slain), store_short},
    {"cr_stain_when_slain", k_cr, offsetof(cr, stain_when_slain), store_short},
    {"cr_missile_firing_height", k_cr, offsetof(cr, missile_firing_height), store_short},
    {"cr_multiple_facings", k_cr, offsetof(cr, multiple_facings), store_short},
    {"cr_horiz_adjust", k_cr, offsetof(cr, horiz_adjust), store_short},
    {"cr_vert_adjust", k_cr, offsetof(cr, vert_adjust), store_short},
    {"cr_scaling", k_cr, offsetof(cr, scaling), store_short},
    {"cr_summonable", k_cr, offsetof(cr, summonable), store_byte},
    // floors
    {"fl_graphic_template", k_fl, offsetof(fl, graphic) + spec_template, store_short},
    {"fl_graphic_sheet", k_fl, offsetof(fl, graphic) + spec_sheet, store_short},
    {"fl_graphic_coloradj", k_fl, offsetof(fl, graphic) + spec_coloradj, store_short},
    {"fl_graphic_appearadj", k_fl, offsetof(fl, graphic) + spec_appearadj, store_short},
    {"fl_graphic_ed_template", k_fl, offsetof(fl, ed_graphic) + spec_template, store_short},
    {"fl_graphic_ed_sheet", k_fl, offsetof(fl, ed_graphic) + spec_sheet, store_short},
    {"fl_which_icon", k_fl, offsetof(fl, which_icon), store_short},
    {"fl_editor_icon", k_fl, offsetof(fl, editor_icon), store_short},
    {"fl_num_anim_steps", k_fl, offsetof(fl, num_anim_steps), store_short},
    {"fl_block_rect1_top", k_fl, offsetof(fl, block_rect1) + rect_top, store_int},
    {"fl_block_rect1_left", k_fl, offsetof(fl, block_rect1) + rect_left, store_int},
    {"fl_block_rect1_bottom", k_fl, offsetof(fl, block_rect1) + rect_bottom, store_int},
    {"fl_block_rect1_right", k_fl, offsetof(fl, block_rect1) + rect_right, store_int},
    {"fl_block_rect2_top", k_fl, offsetof(fl, block_rect2) + rect_top, store_int},
    {"fl_block_rect2_left", k_fl, offsetof(fl, block_rect2) + rect_left, store_int},
    {"fl_block_rect2_bottom", k_fl, offsetof(fl, block_rect2) + rect_bottom, store_int},
    {"fl_block_rect2_right", k_fl, offsetof(fl, block_rect2) + rect_right, store_int},
    {"fl_blockage_type1", k_fl, offsetof(fl, blockage_type1), store_short},
    {"fl_blockage_type2", k_fl, offsetof(fl, blockage_type2), store_short},
    {"fl_surface_type", k_fl, offsetof(fl, surface_type), store_short},
    {"fl_shortcut_key", k_fl, offsetof(fl, shortcut_key), store_short},
    {"fl_is_set", 0, 0, store_refused},
    // terrains
    {"tr_graphic_template", k_tr, offsetof(tr, graphic) + spec_template, store_short},
    {"tr_graphic_sheet", k_tr, offsetof(tr, graphic) + spec_sheet, store_short},
    {"tr_graphic_coloradj", k_tr, offsetof(tr, graphic) + spec_coloradj, store_short},
    {"tr_graphic_appearadj", k_tr, offsetof(tr, graphic) + spec_appearadj, store_short},
    {"tr_graphic_ed_template", k_tr, offsetof(tr, ed_graphic) + spec_template, store_short},
    {"tr_graphic_ed_sheet", k_tr, offsetof(tr, ed_graphic) + spec_sheet, store_short},
    {"tr_editor_icon", k_tr, offsetof(tr, editor_icon), store_short},
    {"tr_first_icon", k_tr, offsetof(tr, first_icon), store_short},
    {"tr_second_icon", k_tr, offsetof(tr, second_icon), store_short},
    {"tr_first_icon_offset_x", k_tr, offsetof(tr, first_icon_offset_x), store_short},
    {"tr_first_icon_offset_y", k_tr, offsetof(tr, first_icon_offset_y), store_short},
    {"tr_second_icon_offset_x", k_tr, offsetof(tr, second_icon_offset_x), store_short},
    {"tr_second_icon_offset_y", k_tr, offsetof(tr, second_icon_offset_y), store_short},
    {"tr_upper_left_point_x", k_tr, offsetof(tr, upper_left_point_x), store_short},
    {"tr_upper_left_point_y", k_tr, offsetof(tr, upper_left_point_y), store_short},
    {"tr_num_anim_steps", k_tr, offsetof(tr, num_anim_steps), store_short},
    {"tr_block_rect1_top", k_tr, offsetof(tr, block_rect1) + rect_top, store_int},
    {"tr_block_rect1_left", k_tr, offsetof(tr, block_rect1) + rect_left, store_int},
    {"tr_block_rect1_bottom", k_tr, offsetof(tr, block_rect1) + rect_bottom, store_int},
    {"tr_block_rect1_right", k_tr, offsetof(tr, block_rect1) + rect_right, store_int},
    {"tr_block_rect2_top", k_tr, offsetof(tr, block_rect2) + rect_top, store_int},
    {"tr_block_rect2_left", k_tr, offsetof(tr, block_rect2) + rect_left, store_int},
    {"tr_block_rect2_bottom", k_tr, offsetof(tr, block_rect2) + rect_bottom, store_int},
    {"tr_block_rect2_right", k_tr, offsetof(tr, block_rect2) + rect_right, store_int},
    {"tr_blockage_type1", k_tr, offsetof(tr, blockage_type1), store_short},
    {"tr_blockage_type2", k_tr, offsetof(tr, blockage_type2), store_short},
    {"tr_suppress_floor", k_tr, offsetof(tr, suppress_floor), store_short},
    {"tr_surface_type", k_tr, offsetof(tr, surface_type), store_short},
    {"tr_shortcut_key", k_tr, offsetof(tr, shortcut_key), store_short},
    {"tr_terrain_vertical_offset", k_tr, offsetof(tr, terrain_vertical_offset), store_short},
    {"tr_terrain_trait", k_tr, offsetof(tr, terrain_trait), store_short},
    {"tr_light_radius", k_tr, offsetof(tr, light_radius), store_short},
    // item types
    {"it_graphic_template", k_it, offsetof(it, graphic) + spec_template, store_short},
    {"it_graphic_sheet", k_it, offsetof(it, graphic) + spec_sheet, store_short},
    {"it_graphic_coloradj", k_it, offsetof(it, graphic) + spec_coloradj, store_short},
    {"it_graphic_appearadj", k_it, offsetof(it, graphic) + spec_appearadj, store_short},
    {"it_which_icon_ground", k_it, offsetof(it, which_icon_ground), store_short},
    {"it_which_icon_inven", k_it, offsetof(it, which_icon_inven), store_short},
    {"it_variety", k_it, offsetof(it, variety), store_short},
    {"it_protection", k_it, offsetof(it, protection), store_short},
    {"it_charges", k_it, offsetof(it, charges), store_short},
    {"it_weight", k_it, offsetof(it, weight), store_short},
    {"it_level", k_it, offsetof(it, level), store_short},
    {"it_ability", k_it, offsetof(it, ability), store_short},
    {"it_min_str", k_it, offsetof(it, min_str), store_short},
    {"it_min_dex", k_it, offsetof(it, min_dex), store_short},
    {"it_min_int", k_it, offsetof(it, min_int), store_short},
    {"it_duelist", k_it, offsetof(it, duelist), store_short},
    {"it_stalker", k_it, offsetof(it, stalker), store_short},
    {"it_shaman", k_it, offsetof(it, shaman), store_short},
    {"it_sorceress", k_it, offsetof(it, sorceress), store_short},
    {"it_artificer", k_it, offsetof(it, artificer), store_short},
    {"it_value", k_it, offsetof(it, value), store_short},
    {"it_abil_work_in_pack", k_it, offsetof(it, abil_work_in_pack), store_short},
    {"it_extra_description", k_it, offsetof(it, extra_description), store_short},
    {"it_can_augment", k_it, offsetof(it, can_augment), store_short},
    // map-object types
    {"ob_object_type", k_ob, offsetof(ob, object_type), store_short},
    {"ob_graphic_template", k_ob, offsetof(ob, graphic) + spec_template, store_short},
    {"ob_graphic_sheet", k_ob, offsetof(ob, graphic) + spec_sheet, store_short},
    {"ob_graphic_coloradj", k_ob, offsetof(ob, graphic) + spec_coloradj, store_short},
    {"ob_graphic_appearadj", k_ob, offsetof(ob, graphic) + spec_appearadj, store_short},
    {"ob_base_icon_num", k_ob, offsetof(ob, base_icon_num), store_short},
    {"ob_num_anim_steps", k_ob, offsetof(ob, num_anim_steps), store_short},
    {"ob_anim_in_reverse", k_ob, offsetof(ob, anim_in_reverse), store_short},
    {"ob_which_icon_destroyed", k_ob, offsetof(ob, which_icon_destroyed), store_short},
    {"ob_num_anim_steps_destroyed", k_ob, offsetof(ob, num_anim_steps_destroyed), store_short},
    {"ob_width", k_ob, offsetof(ob, width), store_size},
    {"ob_height", k_ob, offsetof(ob, height), store_size},
    {"ob_blockage_type", k_ob, offsetof(ob, blockage_type), store_short},
    {"ob_block_move_when_destroyed", k_ob, offsetof(ob, block_move_when_destroyed), store_short},
    {"ob_in_space_offset_x", k_ob, offsetof(ob, in_space_offset_x), store_int},
    {"ob_in_space_offset_y", k_ob, offsetof(ob, in_space_offset_y), store_int},
    {"ob_start_health", k_ob, offsetof(ob, start_health), store_short},
    {"ob_sound_when_slain", k_ob, offsetof(ob, sound_when_slain), store_short},
    {"ob_effect_when_slain", k_ob, offsetof(ob, effect_when_slain), store_short},
    {"ob_part_of_terrain", k_ob, offsetof(ob, part_of_terrain), store_byte},
    {"ob_light_level", k_ob, offsetof(ob, light_level), store_short},
    {"ob_glow_type", k_ob, offsetof(ob, glow_type), store_short},
    {"ob_glow_trans", k_ob, offsetof(ob, glow_trans), store_short},
    {"ob_glow_offset", k_ob, offsetof(ob, glow_offset), store_short},
    {"ob_graphic_effect", k_ob, offsetof(ob, graphic_effect), store_short},
    // abilities
    {"ab_abil_type", k_ab, offsetof(ab, abil_type), store_short},
    {"ab_base_cooldown", k_ab, offsetof(ab, base_cooldown), store_short},
    {"ab_fatigue_cost", k_ab, offsetof(ab, fatigue_cost), store_short},
    {"ab_skill_ability_linked_to", k_ab, offsetof(ab, skill_ability_linked_to), store_short},
    {"ab_attack_type", k_ab, offsetof(ab, attack_type), store_short},
    {"ab_uses_weapon", k_ab, offsetof(ab, uses_weapon), store_short},
    {"ab_range", k_ab, offsetof(ab, range), store_short},
    {"ab_ability_sound", k_ab, offsetof(ab, ability_sound), store_short},
    {"ab_when_use", k_ab, offsetof(ab, when_use), store_short},
    // special-effect types
    {"sfx_particle_type", k_sfx, offsetof(sfx, particle_type), store_short},
    {"sfx_particle_movement", k_sfx, offsetof(sfx, particle_movement), store_short},
    {"sfx_graphic_template", k_sfx, offsetof(sfx, graphic) + spec_template, store_short},
    {"sfx_graphic_sheet", k_sfx, offsetof(sfx, graphic) + spec_sheet, store_short},
    {"sfx_graphic_coloradj", k_sfx, offsetof(sfx, graphic) + spec_coloradj, store_short},
    {"sfx_graphic_appearadj", k_sfx, offsetof(sfx, graphic) + spec_appearadj, store_short},
    {"sfx_ms_per_step", k_sfx, offsetof(sfx, ms_per_step), store_short},
    {"sfx_sfx_sound", k_sfx, offsetof(sfx, sfx_sound), store_short},
    {"sfx_step_special_thing_on", k_sfx, offsetof(sfx, step_special_thing_on), store_short},
    {"sfx_sfx_effect", k_sfx, offsetof(sfx, sfx_effect), store_short},
    {"sfx_amount_of_effect", k_sfx, offsetof(sfx, amount_of_effect), store_short},
    // projectiles (the appearance adjustment has no keyword)
    {"proj_graphic_template", k_proj, offsetof(proj, graphic) + spec_template, store_short},
    {"proj_graphic_sheet", k_proj, offsetof(proj, graphic) + spec_sheet, store_short},
    {"proj_graphic_coloradj", k_proj, offsetof(proj, graphic) + spec_coloradj, store_short},
    {"proj_speed", k_proj, offsetof(proj, speed), store_short},
    {"proj_draw_type", k_proj, offsetof(proj, draw_type), store_short},
    {"proj_graphic_type", k_proj, offsetof(proj, graphic_type), store_short},
    {"proj_flight_type", k_proj, offsetof(proj, flight_type), store_short},
    {"proj_start_height", k_proj, offsetof(proj, start_height), store_short},
    {"proj_glowing_nimbus", k_proj, offsetof(proj, glowing_nimbus), store_short},
    {"proj_missile_nimbus", k_proj, offsetof(proj, missile_nimbus), store_short},
    {"proj_missile_nimbus_num", k_proj, offsetof(proj, missile_nimbus_num), store_short},
    {"proj_missile_nimbus_range", k_proj, offsetof(proj, missile_nimbus_range), store_short},
    {"proj_translucence", k_proj, offsetof(proj, translucence), store_short},
    {"proj_rotation_speed", k_proj, offsetof(proj, rotation_speed), store_short},
    {"proj_particle_shedded", k_proj, offsetof(proj, particle_shedded), store_short},
    {"proj_shed_chance", k_proj, offsetof(proj, shed_chance), store_short},
    {"proj_impact_sound", k_proj, offsetof(proj, impact_sound), store_short},
};

// The cr_abil_* keywords step by whole creature_abil_entry records, so index i writes the member
// of entry i.
constexpr std::size_t entry_stride = sizeof(creature_abil_entry);
// The ab_node_* keywords step by whole ability_node records in the same way.
constexpr std::size_t node_stride = sizeof(ability_node);

// Index bounds come from count: set_definition_array refuses any index outside 0 to count - 1.
const array_field array_fields[] = {
    {"tmp_num_icons", k_tmp, offsetof(tmp, num_icons), 2, num_template_animations, store_short},
    {"cr_resistances", k_cr, offsetof(cr, resistances), 2, num_damage_types, store_short},
    {"cr_statistic", k_cr, offsetof(cr, statistics), 2, num_creature_statistics, store_short},
    {"cr_abil_num", k_cr, offsetof(cr, abils) + offsetof(entry, abil_num), entry_stride, num_creature_abil_entries,
     store_ability},
    {"cr_abil_level", k_cr, offsetof(cr, abils) + offsetof(entry, level), entry_stride, num_creature_abil_entries,
     store_short},
    {"cr_abil_casting_sound", k_cr, offsetof(cr, abils) + offsetof(entry, casting_sound), entry_stride,
     num_creature_abil_entries, store_short},
    {"cr_abil_pose_for_casting", k_cr, offsetof(cr, abils) + offsetof(entry, pose_for_casting), entry_stride,
     num_creature_abil_entries, store_short},
    {"cr_abil_time_per_step", k_cr, offsetof(cr, abils) + offsetof(entry, time_per_step), entry_stride,
     num_creature_abil_entries, store_short},
    {"cr_abil_step_of_launch", k_cr, offsetof(cr, abils) + offsetof(entry, step_of_launch), entry_stride,
     num_creature_abil_entries, store_launch_step},
    {"cr_abil_anim_in_reverse", k_cr, offsetof(cr, abils) + offsetof(entry, anim_in_reverse), entry_stride,
     num_creature_abil_entries, store_short},
    // A word the files may hold but that names no field: every assignment to it is refused.
    {"cr_abil_start_level", 0, 0, 0, 0, store_refused},
    {"cr_start_item", k_cr, offsetof(cr, start_items), 2, num_creature_start_items, store_short},
    {"cr_start_item_chance", k_cr, offsetof(cr, start_item_chances), 2, num_creature_start_items, store_short},
    {"it_stats_to_affect", k_it, offsetof(it, stats_to_affect), 2, num_item_stat_bonuses, store_short},
    {"it_stats_addition", k_it, offsetof(it, stats_addition), 2, num_item_stat_bonuses, store_short},
    {"ab_node_type", k_ab, offsetof(ab, nodes) + offsetof(node, type), node_stride, num_ability_nodes, store_short},
    {"ab_node_effect_type", k_ab, offsetof(ab, nodes) + offsetof(node, effect_type), node_stride, num_ability_nodes,
     store_short},
    {"ab_node_base_amount", k_ab, offsetof(ab, nodes) + offsetof(node, base_amount), node_stride, num_ability_nodes,
     store_short},
    {"ab_node_amount_per_level", k_ab, offsetof(ab, nodes) + offsetof(node, amount_per_level), node_stride,
     num_ability_nodes, store_short},
    {"ab_node_percent_per_level", k_ab, offsetof(ab, nodes) + offsetof(node, percent_per_level), node_stride,
     num_ability_nodes, store_short},
    {"ab_node_min_training", k_ab, offsetof(ab, nodes) + offsetof(node, min_training), node_stride, num_ability_nodes,
     store_short},
    {"ab_node_max_training", k_ab, offsetof(ab, nodes) + offsetof(node, max_training), node_stride, num_ability_nodes,
     store_short},
    {"ab_node_require_hit", k_ab, offsetof(ab, nodes) + offsetof(node, require_hit), node_stride, num_ability_nodes,
     store_short},
    {"ab_node_hold_abil", k_ab, offsetof(ab, nodes) + offsetof(node, hold_abil), node_stride, num_ability_nodes,
     store_short},
    {"ab_node_effect_range", k_ab, offsetof(ab, nodes) + offsetof(node, effect_range), node_stride, num_ability_nodes,
     store_short},
    {"ab_node_probability", k_ab, offsetof(ab, nodes) + offsetof(node, probability), node_stride, num_ability_nodes,
     store_short},
    {"ab_node_prob_per_train_level", k_ab, offsetof(ab, nodes) + offsetof(node, prob_per_train_level), node_stride,
     num_ability_nodes, store_short},
    {"ab_node_force_if_last_node", k_ab, offsetof(ab, nodes) + offsetof(node, force_if_last_node), node_stride,
     num_ability_nodes, store_short},
    {"ab_node_sound", k_ab, offsetof(ab, nodes) + offsetof(node, sound), node_stride, num_ability_nodes, store_short},
};

// String keywords have no store rule: every value is truncated and NUL-padded by
// set_definition_text.
const string_field string_fields[] = {
    {"tmp_name", k_tmp, offsetof(tmp, name), sizeof(tmp::name)},
    {"cr_name", k_cr, offsetof(cr, name), sizeof(cr::name)},
    {"cr_default_script", k_cr, offsetof(cr, default_script), sizeof(cr::default_script)},
    {"fl_name", k_fl, offsetof(fl, name), sizeof(fl::name)},
    {"tr_name", k_tr, offsetof(tr, name), sizeof(tr::name)},
    {"it_name", k_it, offsetof(it, name), sizeof(it::name)},
    {"ob_name", k_ob, offsetof(ob, name), sizeof(ob::name)},
    {"ob_default_script", k_ob, offsetof(ob, default_script), sizeof(ob::default_script)},
    {"ab_name", k_ab, offsetof(ab, name), sizeof(ab::name)},
    {"sfx_name", k_sfx, offsetof(sfx, name), sizeof(sfx::name)},
    {"proj_name", k_proj, offsetof(proj, name), sizeof(proj::name)},
};

// These counts, checked against the slot constants, keep every field index below the slot counts
// the header declares.
constexpr int num_numeric_fields = static_cast<int>(std::size(numeric_fields));
constexpr int num_array_fields = static_cast<int>(std::size(array_fields));
constexpr int num_string_fields = static_cast<int>(std::size(string_fields));
static_assert(num_numeric_fields <= numeric_definition_field_slots);
static_assert(num_array_fields <= array_definition_field_slots);
static_assert(num_string_fields <= string_definition_field_slots);

template <typename Table>
int find_key(const Table& table, std::string_view word) {
  // Linear search for an exact, case-sensitive match; the first equal key wins, and -1 means the
  // word is no keyword of this table.
  for (int i = 0; i < static_cast<int>(std::size(table)); ++i)
    if (word == table[i].key) return i;
  return -1;
}

template <typename Table>
const char* key_name(const Table& table, int i) {
  // An out-of-range index gives an empty string, never null, so callers can print it directly.
  return i >= 0 && i < static_cast<int>(std::size(table)) ? table[i].key : "";
}

// Where the table of a kind lies: the kind numbers are those of the block definers.
struct table_place {
  int kind;
  unsigned char* base;
  std::size_t record_size;
  int count;
};

template <typename Record, int N>
table_place place_of(int kind, Record (&table)[N]) {
  // The table as raw bytes, with its record size and record count, so one code path can reach any
  // of the nine tables.
  return {kind, reinterpret_cast<unsigned char*>(table), sizeof(Record), N};
}

const table_place* find_table(int kind) {
  // Built once, on the first call; each entry points at one of the global tables above.
  static const table_place tables[] = {place_of(def_kind_creature, creature_types),
                                       place_of(def_kind_floor, floor_types),
                                       place_of(def_kind_terrain, terrain_types),
                                       place_of(def_kind_item, item_types),
                                       place_of(def_kind_object, object_types),
                                       place_of(def_kind_ability, abilities),
                                       place_of(def_kind_sfx, sfx_types),
                                       place_of(def_kind_template, graphic_templates),
                                       place_of(def_kind_projectile, projectile_types)};
  // Linear scan by kind; a kind with no table gives null, which record_bytes and
  // definition_table_size treat as unknown.
  for (const table_place& t : tables)
    if (t.kind == kind) return &t;
  return nullptr;
}

// The bytes of record n of a kind, or null when the kind or the number names no record.
unsigned char* record_bytes(int kind, int n) {
  const table_place* t = find_table(kind);
  // Rejects an unknown kind or a record number outside 0 to count - 1 before any address is
  // formed.
  if (!t || n < 0 || n >= t->count) return nullptr;
  // Record n begins n * record_size bytes after the table start; for example, record 3 begins
  // three record sizes in.
  return t->base + t->record_size * static_cast<std::size_t>(n);
}

template <typename T>
void put(unsigned char* at, T value) {
  // Writes through memcpy, so a value can be placed at any byte offset without an aligned typed
  // pointer.
  std::memcpy(at, &value, sizeof value);
}

// Returns whether the value was written. The value is always an int16 from the caller, whatever
// the width of the field.
bool store_number(unsigned char* record, std::size_t offset, field_store store, int16_t value) {
  unsigned char* at = record + offset;
  switch (store) {
    case store_short: put<int16_t>(at, value); return true;
    // Only the low byte is kept: 300 stores 44 and -1 stores 255.
    case store_byte: put<uint8_t>(at, static_cast<uint8_t>(value & 0xFF)); return true;
    // The int16 is sign-extended, so -1 stores as int32 -1.
    case store_int: put<int32_t>(at, value); return true;
    // Ignores the offset and sets both size values through the whole record. It is only correct
    // because cr_size is the only keyword with this rule, and it always targets a creature record.
    case store_size_pair: set_creature_type_size(*reinterpret_cast<creature_type_record*>(record), value); return true;
    case store_size: put<int16_t>(at, footprint_size(value)); return true;
    case store_launch_step: put<int16_t>(at, even_launch_step(value)); return true;
    case store_refused: return false;
    case store_ability:
      // Creatures made from the type carry the number into every save of their zone, and a save
      // naming no ability could never be loaded again: the number is refused here instead.
      if (value < -1 || value >= num_abilities) return false;
      // Reached only for -1 (none) or a valid ability number.
      put<int16_t>(at, value);
      return true;
  }
  // Reached only for a store value outside the enumerators listed in the switch.
  return false;
}

}  // namespace

// The keyword text of a field index, or an empty string when the index is out of range.
const char* numeric_definition_field_name(int i) { return key_name(numeric_fields, i); }
const char* array_definition_field_name(int i) { return key_name(array_fields, i); }
const char* string_definition_field_name(int i) { return key_name(string_fields, i); }

// The field index of a keyword, or -1; the result is what the set_definition_* functions take as
// their field argument.
int find_numeric_definition_field(std::string_view word) { return find_key(numeric_fields, word); }
int find_array_definition_field(std::string_view word) { return find_key(array_fields, word); }
int find_string_definition_field(std::string_view word) { return find_key(string_fields, word); }

// The number of records of a kind, or 0 for a kind with no table.
int definition_table_size(int kind) {
  const table_place* t = find_table(kind);
  return t ? t->count : 0;
}

// Collects the byte range of each valid (kind, record) pair and skips invalid pairs silently. The
// whole list is then passed to kit::prepare_pages_for_writing in one call.
void prepare_definition_records(const std::vector<std::pair<int, int>>& records) {
  std::vector<kit::memory_block> blocks;
  blocks.reserve(records.size());
  for (const auto& [kind, n] : records)
    if (unsigned char* bytes = record_bytes(kind, n)) blocks.push_back({bytes, find_table(kind)->record_size});
  kit::prepare_pages_for_writing(std::move(blocks));
}

// Overwrites the target record with every byte of the source, names included. It fails if either
// record number is invalid for the kind.
bool copy_definition_record(int kind, int from, int to) {
  const unsigned char* source = record_bytes(kind, from);
  unsigned char* target = record_bytes(kind, to);
  if (!source || !target) return false;
  // Definition records are plain data: a byte copy is the record's own copy.
  if (source != target) std::memcpy(target, source, find_table(kind)->record_size);
  return true;
}

// The checks run in order: field index, record, then keyword kind. A keyword of another kind fails
// even if its offset would fit. For example, cr_size with 150 on creature record 3 sets both sizes
// to 128.
bool set_definition_number(int kind, int record, int field, int16_t value) {
  if (field < 0 || field >= num_numeric_fields) return false;
  const numeric_field& f = numeric_fields[field];
  unsigned char* bytes = record_bytes(kind, record);
  if (!bytes || f.kind != kind) return false;
  return store_number(bytes, f.offset, f.store, value);
}

// Element index must lie within the keyword's count. ab_node_type at index 2 writes at nodes +
// offset of type + 2 * node_stride inside the ability record.
bool set_definition_array(int kind, int record, int field, int index, int16_t value) {
  if (field < 0 || field >= num_array_fields) return false;
  const array_field& f = array_fields[field];
  unsigned char* bytes = record_bytes(kind, record);
  if (!bytes || f.kind != kind || index < 0 || index >= f.count) return false;
  return store_number(bytes, f.offset + f.stride * static_cast<std::size_t>(index), f.store, value);
}

// Over-long text is truncated silently; the function still returns true once the field, record and
// kind checks pass.
bool set_definition_string(int kind, int record, int field, std::string_view text) {
  if (field < 0 || field >= num_string_fields) return false;
  const string_field& f = string_fields[field];
  unsigned char* bytes = record_bytes(kind, record);
  if (!bytes || f.kind != kind) return false;
  set_definition_text(reinterpret_cast<char*>(bytes + f.offset), f.size, text);
  return true;
}
