#include "world/definitions.h"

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

template <typename Record, int N>
void reset_table(Record (&table)[N]) {
  for (Record& r : table) r = Record{};
}

// A tile is 256 world units on each side.
constexpr int32_t tile_size = 256;

bool is_damage_node(int16_t type) {
  return type == 0 || type == 2 || type == 60 || type == 80 || type == 100;
}

bool is_status_node(int16_t type) {
  return type == 1 || type == 3 || type == 61 || type == 81 || type == 101;
}

// Node types 60-119 act on an area around their target.
bool is_area_node(int16_t type) { return type >= 60 && type <= 119; }

constexpr int16_t teleport_node_type = 174;

// The record of an ability number, or null for a number outside the table.
const ability_record* find_ability(int ability) {
  if (ability < 0 || ability >= num_abilities) return nullptr;
  return &abilities[ability];
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void clear_graphic_spec(graphic_spec& spec) { spec = graphic_spec{}; }

bool graphic_spec_unset(const graphic_spec& spec) { return spec.template_num < 0 || spec.sheet < 0; }

bool template_has_frame_grid(int template_num) { return template_num == 47 || template_num == 59; }

void init_creature_abil_entry(creature_abil_entry& entry) { entry = creature_abil_entry{}; }

void set_creature_abil_step_of_launch(creature_abil_entry& entry, int16_t value) {
  entry.step_of_launch = (value > 0 && value % 2 == 1) ? static_cast<int16_t>(value - 1) : value;
}

void set_creature_type_size(creature_type_record& type, int16_t value) {
  int16_t size = value < 64 ? 64 : (value > 256 ? 256 : value);
  size = static_cast<int16_t>(size - size % 64);
  type.size[0] = size;
  type.size[1] = size;
}

int_rect get_terrain_block_rect(int terrain) {
  int_rect whole_tile{0, 0, tile_size, tile_size};
  // A terrain number from a zone map outside the table draws like a plain full tile.
  if (terrain < 0 || terrain >= num_terrain_types) return whole_tile;
  const terrain_type_record& t = terrain_types[terrain];
  int_rect r = t.block_rect1.right > 0 ? t.block_rect1 : whole_tile;
  if (t.block_rect2.right > 0) r = int_rect_union(r, t.block_rect2);
  return r;
}

void reset_ability_node(ability_node& node) { node = ability_node{}; }

void init_ability_node(ability_node& node) { reset_ability_node(node); }

int16_t get_abil_reach(const ability_record& abil) {
  const int16_t t = abil.abil_type;
  if (t < 0) return -1;
  if (t <= 1) return 0;
  if (t <= 9 || (t >= 22 && t <= 24)) return 1;
  return 2;
}

int16_t get_abil_reach(int ability) {
  const ability_record* a = find_ability(ability);
  return a ? get_abil_reach(*a) : -1;
}

int16_t get_abil_attack_type(const ability_record& abil) {
  if (abil.attack_type >= 0) return abil.attack_type;
  for (const ability_node& n : abil.nodes) {
    if (is_damage_node(n.type)) return n.effect_type;
    if (is_status_node(n.type)) {
      // Statuses are resisted as the damage kind nearest to them.
      if (n.effect_type >= 11 && n.effect_type <= 15) return 7;
      if (n.effect_type == 0) return 4;
      if (n.effect_type == 1 || n.effect_type == 2) return 5;
      return 3;
    }
  }
  return -1;
}

int16_t get_abil_attack_type(int ability) {
  const ability_record* a = find_ability(ability);
  return a ? get_abil_attack_type(*a) : -1;
}

bool abil_has_teleport(const ability_record& abil) {
  for (const ability_node& n : abil.nodes)
    if (n.type == teleport_node_type) return true;
  return false;
}

bool abil_has_teleport(int ability) {
  const ability_record* a = find_ability(ability);
  return a && abil_has_teleport(*a);
}

int16_t get_abil_range(const ability_record& abil, int level) {
  int16_t best = 0;
  for (const ability_node& n : abil.nodes) {
    if (!is_area_node(n.type) || n.effect_range <= best) continue;
    // A negative training bound means the band is open on that side.
    if (n.min_training >= 0 && n.min_training > level) continue;
    if (n.max_training >= 0 && n.max_training <= level) continue;
    best = n.effect_range;
  }
  return best > 0 ? best : abil.range;
}

int16_t get_abil_range(int ability, int level) {
  const ability_record* a = find_ability(ability);
  return a ? get_abil_range(*a, level) : 0;
}

void construct_definition_tables_first() {
  reset_table(graphic_templates);
  reset_table(creature_types);
  reset_table(floor_types);
  reset_table(terrain_types);
  reset_table(item_types);
}

void construct_definition_tables_second() {
  reset_table(object_types);
  reset_table(abilities);
  reset_table(sfx_types);
  reset_table(projectile_types);
}

void construct_definition_tables() {
  construct_definition_tables_first();
  construct_definition_tables_second();
}
