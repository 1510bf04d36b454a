// The definition-file reader (see script/definition_files.h).
#include "script/definition_files.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "script/definition_fields.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/token_reading.h"
#include "script/tokenizer.h"
#include "ui/message_log.h"
#include "world/definitions.h"

const char* const definition_file_names[definition_file_count] = {"dv2floorster.txt", "dv2itemschars.txt",
                                                                  "dv2objsmisc.txt"};

namespace {

bool scen_data_loaded = false;

// What an assignment does beyond storing its value.
enum definition_store : uint8_t {
  store_plain = 0,
  store_size = 1,       // rounded down to a multiple of 64, kept within 64-256
  store_size_pair = 2,  // the same, written to both int16 at the offset (creature size)
  store_import = 3,     // `import`: copies a whole record of the block's kind
  store_refused = 4,    // accepted by the tokenizer, refused by every record
  store_even_step = 5,  // a positive odd value is stored one lower
};

// Where each field keyword stores: the kind of block that takes it, the byte offset and width
// of the field in that kind's record. The tokenizer's word tables give the token values; the
// rows are matched to them by word, so neither order depends on the other.
struct numeric_field_row {
  const char* word;
  int16_t kind;
  uint16_t offset;
  uint8_t width;  // 1, 2 or 4 bytes
  uint8_t store;
};
// Element i of an array field lies at offset + i * stride; indices 0 to count - 1.
struct array_field_row {
  const char* word;
  int16_t kind;
  uint16_t offset;
  uint16_t stride;
  uint8_t count;
  uint8_t store;
};
// A NUL-terminated text buffer of `size` bytes (the text is cut to size - 1).
struct string_field_row {
  const char* word;
  int16_t kind;
  uint16_t offset;
  uint16_t size;
};

// A field of `type` named by a member path (`graphic.sheet`), with its offset and width.
#define DEF_NUM(kind, type, word, member, store) \
  numeric_field_row { word, kind, offsetof(type, member), sizeof(std::declval<type&>().member), store }
#define DEF_ARRAY(kind, type, word, first, element, count, store)                              \
  array_field_row {                                                                           \
    word, kind, static_cast<uint16_t>(offsetof(type, first)),                                 \
        static_cast<uint16_t>(sizeof(element)), count, store                                  \
  }
#define DEF_STRING(kind, type, word, member) \
  string_field_row { word, kind, offsetof(type, member), sizeof(std::declval<type&>().member) }

#define CR(word, member) DEF_NUM(def_block_creature, creature_type_record, "cr_" word, member, store_plain)
#define FL(word, member) DEF_NUM(def_block_floor, floor_type_record, "fl_" word, member, store_plain)
#define TR(word, member) DEF_NUM(def_block_terrain, terrain_type_record, "tr_" word, member, store_plain)
#define IT(word, member) DEF_NUM(def_block_item, item_type_record, "it_" word, member, store_plain)
#define OB(word, member) DEF_NUM(def_block_object, object_type_record, "ob_" word, member, store_plain)
#define AB(word, member) DEF_NUM(def_block_ability, ability_record, "ab_" word, member, store_plain)
#define SFX(word, member) DEF_NUM(def_block_sfx, sfx_type_record, "sfx_" word, member, store_plain)
#define TMP(word, member) DEF_NUM(def_block_template, graphic_template_record, "tmp_" word, member, store_plain)
#define PROJ(word, member) \
  DEF_NUM(def_block_projectile, projectile_type_record, "proj_" word, member, store_plain)

// The four keys of a record's sprite.
#define GRAPHIC(M, prefix)                                                                      \
  M("graphic_template", prefix.template_num), M("graphic_sheet", prefix.sheet),                  \
      M("graphic_coloradj", prefix.coloradj), M("graphic_appearadj", prefix.appearadj)
// A blocking rectangle's four edges.
#define RECT(M, name, member)                                                                  \
  M(name "_top", member.top), M(name "_left", member.left), M(name "_bottom", member.bottom),   \
      M(name "_right", member.right)

constexpr numeric_field_row numeric_rows[] = {
    // Any block but templates and the data block: copies a whole record of the block's kind.
    numeric_field_row{"import", def_block_none, 0, 0, store_import},

    GRAPHIC(CR, graphic),
    CR("alt_missile_template", alt_missile_template),
    CR("base_health", base_health),
    CR("base_vitality", base_vitality),
    CR("bonus_aps", bonus_aps),
    CR("regen_rate", regen_rate),
    CR("default_attitude", default_attitude),
    CR("default_strategy", default_strategy),
    CR("default_courage", default_courage),
    CR("default_aggression", default_aggression),
    CR("walk_speed", walk_speed),
    CR("base_level", base_level),
    DEF_NUM(def_block_creature, creature_type_record, "cr_size", size, store_size_pair),
    CR("species", species),
    CR("sound_when_slain", sound_when_slain),
    CR("effect_when_slain", effect_when_slain),
    CR("stain_when_slain", stain_when_slain),
    CR("missile_firing_height", missile_firing_height),
    CR("multiple_facings", multiple_facings),
    CR("horiz_adjust", horiz_adjust),
    CR("vert_adjust", vert_adjust),
    CR("scaling", scaling),
    CR("summonable", summonable),

    GRAPHIC(FL, graphic),
    FL("graphic_ed_template", ed_graphic.template_num),
    FL("graphic_ed_sheet", ed_graphic.sheet),
    FL("which_icon", which_icon),
    FL("editor_icon", editor_icon),
    FL("num_anim_steps", num_anim_steps),
    RECT(FL, "block_rect1", block_rect1),
    RECT(FL, "block_rect2", block_rect2),
    FL("blockage_type1", blockage_type1),
    FL("blockage_type2", blockage_type2),
    FL("surface_type", surface_type),
    FL("shortcut_key", shortcut_key),
    // A keyword no record takes: every assignment to it is refused.
    numeric_field_row{"fl_is_set", def_block_floor, 0, 0, store_refused},

    GRAPHIC(TR, graphic),
    TR("graphic_ed_template", ed_graphic.template_num),
    TR("graphic_ed_sheet", ed_graphic.sheet),
    TR("editor_icon", editor_icon),
    TR("first_icon", first_icon),
    TR("second_icon", second_icon),
    TR("first_icon_offset_x", first_icon_offset_x),
    TR("first_icon_offset_y", first_icon_offset_y),
    TR("second_icon_offset_x", second_icon_offset_x),
    TR("second_icon_offset_y", second_icon_offset_y),
    TR("upper_left_point_x", upper_left_point_x),
    TR("upper_left_point_y", upper_left_point_y),
    TR("num_anim_steps", num_anim_steps),
    RECT(TR, "block_rect1", block_rect1),
    RECT(TR, "block_rect2", block_rect2),
    TR("blockage_type1", blockage_type1),
    TR("blockage_type2", blockage_type2),
    TR("suppress_floor", suppress_floor),
    TR("surface_type", surface_type),
    TR("shortcut_key", shortcut_key),
    TR("terrain_vertical_offset", terrain_vertical_offset),
    TR("terrain_trait", terrain_trait),
    TR("light_radius", light_radius),

    GRAPHIC(IT, graphic),
    IT("which_icon_ground", which_icon_ground),
    IT("which_icon_inven", which_icon_inven),
    IT("variety", variety),
    IT("protection", protection),
    IT("charges", charges),
    IT("weight", weight),
    IT("level", level),
    IT("ability", ability),
    IT("min_str", min_str),
    IT("min_dex", min_dex),
    IT("min_int", min_int),
    IT("duelist", duelist),
    IT("stalker", stalker),
    IT("shaman", shaman),
    IT("sorceress", sorceress),
    IT("artificer", artificer),
    IT("value", value),
    IT("abil_work_in_pack", abil_work_in_pack),
    IT("extra_description", extra_description),
    IT("can_augment", can_augment),

    OB("object_type", object_type),
    GRAPHIC(OB, graphic),
    OB("base_icon_num", base_icon_num),
    OB("num_anim_steps", num_anim_steps),
    OB("anim_in_reverse", anim_in_reverse),
    OB("which_icon_destroyed", which_icon_destroyed),
    OB("num_anim_steps_destroyed", num_anim_steps_destroyed),
    DEF_NUM(def_block_object, object_type_record, "ob_width", width, store_size),
    DEF_NUM(def_block_object, object_type_record, "ob_height", height, store_size),
    OB("blockage_type", blockage_type),
    OB("block_move_when_destroyed", block_move_when_destroyed),
    OB("in_space_offset_x", in_space_offset_x),
    OB("in_space_offset_y", in_space_offset_y),
    OB("start_health", start_health),
    OB("sound_when_slain", sound_when_slain),
    OB("effect_when_slain", effect_when_slain),
    OB("part_of_terrain", part_of_terrain),
    OB("light_level", light_level),
    OB("glow_type", glow_type),
    OB("glow_trans", glow_trans),
    OB("glow_offset", glow_offset),
    OB("graphic_effect", graphic_effect),

    AB("abil_type", abil_type),
    AB("base_cooldown", base_cooldown),
    AB("fatigue_cost", fatigue_cost),
    AB("skill_ability_linked_to", skill_ability_linked_to),
    AB("attack_type", attack_type),
    AB("uses_weapon", uses_weapon),
    AB("range", range),
    AB("ability_sound", ability_sound),
    AB("when_use", when_use),

    SFX("particle_type", particle_type),
    SFX("particle_movement", particle_movement),
    GRAPHIC(SFX, graphic),
    SFX("ms_per_step", ms_per_step),
    SFX("sfx_sound", sfx_sound),
    SFX("step_special_thing_on", step_special_thing_on),
    SFX("sfx_effect", sfx_effect),
    SFX("amount_of_effect", amount_of_effect),

    TMP("icon_width", icon_width),
    TMP("icon_height", icon_height),
    TMP("horiz_offset", horiz_offset),
    TMP("invertible_lr", invertible_lr),
    TMP("all_in_one_sheet", all_in_one_sheet),

    // A projectile's appearance adjustment has no key.
    PROJ("graphic_template", graphic.template_num),
    PROJ("graphic_sheet", graphic.sheet),
    PROJ("graphic_coloradj", graphic.coloradj),
    PROJ("speed", speed),
    PROJ("draw_type", draw_type),
    PROJ("graphic_type", graphic_type),
    PROJ("flight_type", flight_type),
    PROJ("start_height", start_height),
    PROJ("glowing_nimbus", glowing_nimbus),
    PROJ("missile_nimbus", missile_nimbus),
    PROJ("missile_nimbus_num", missile_nimbus_num),
    PROJ("missile_nimbus_range", missile_nimbus_range),
    PROJ("translucence", translucence),
    PROJ("rotation_speed", rotation_speed),
    PROJ("particle_shedded", particle_shedded),
    PROJ("shed_chance", shed_chance),
    PROJ("impact_sound", impact_sound),
};

// A creature type's ability entries: field `member` of entry i.
#define CR_ABIL(word, member, store)                                                           \
  DEF_ARRAY(def_block_creature, creature_type_record, "cr_abil_" word, abils[0].member,         \
            creature_abil_entry, num_creature_abil_entries, store)
#define AB_NODE(word, member)                                                                  \
  DEF_ARRAY(def_block_ability, ability_record, "ab_node_" word, nodes[0].member, ability_node,  \
            num_ability_nodes, store_plain)

constexpr array_field_row array_rows[] = {
    DEF_ARRAY(def_block_creature, creature_type_record, "cr_statistic", statistics[0], int16_t,
              num_creature_statistics, store_plain),
    DEF_ARRAY(def_block_creature, creature_type_record, "cr_resistances", resistances[0], int16_t,
              num_damage_types, store_plain),
    CR_ABIL("num", abil_num, store_plain),
    CR_ABIL("level", level, store_plain),
    CR_ABIL("casting_sound", casting_sound, store_plain),
    CR_ABIL("pose_for_casting", pose_for_casting, store_plain),
    CR_ABIL("time_per_step", time_per_step, store_plain),
    CR_ABIL("step_of_launch", step_of_launch, store_even_step),
    CR_ABIL("anim_in_reverse", anim_in_reverse, store_plain),
    // Known to the tokenizer, but no record keeps a start level: always refused.
    array_field_row{"cr_abil_start_level", def_block_creature, 0, 0, num_creature_abil_entries,
                    store_refused},
    DEF_ARRAY(def_block_creature, creature_type_record, "cr_start_item", start_items[0], int16_t,
              num_creature_start_items, store_plain),
    DEF_ARRAY(def_block_creature, creature_type_record, "cr_start_item_chance",
              start_item_chances[0], int16_t, num_creature_start_items, store_plain),

    DEF_ARRAY(def_block_item, item_type_record, "it_stats_to_affect", stats_to_affect[0], int16_t,
              num_item_stat_bonuses, store_plain),
    DEF_ARRAY(def_block_item, item_type_record, "it_stats_addition", stats_addition[0], int16_t,
              num_item_stat_bonuses, store_plain),

    AB_NODE("type", type),
    AB_NODE("effect_type", effect_type),
    AB_NODE("base_amount", base_amount),
    AB_NODE("amount_per_level", amount_per_level),
    AB_NODE("percent_per_level", percent_per_level),
    AB_NODE("min_training", min_training),
    AB_NODE("max_training", max_training),
    AB_NODE("require_hit", require_hit),
    AB_NODE("hold_abil", hold_abil),
    AB_NODE("effect_range", effect_range),
    AB_NODE("probability", probability),
    AB_NODE("prob_per_train_level", prob_per_train_level),
    AB_NODE("force_if_last_node", force_if_last_node),
    AB_NODE("sound", sound),

    DEF_ARRAY(def_block_template, graphic_template_record, "tmp_num_icons", num_icons[0], int16_t,
              num_template_animations, store_plain),
};

constexpr string_field_row string_rows[] = {
    DEF_STRING(def_block_creature, creature_type_record, "cr_name", name),
    DEF_STRING(def_block_creature, creature_type_record, "cr_default_script", default_script),
    DEF_STRING(def_block_floor, floor_type_record, "fl_name", name),
    DEF_STRING(def_block_terrain, terrain_type_record, "tr_name", name),
    DEF_STRING(def_block_item, item_type_record, "it_name", name),
    DEF_STRING(def_block_object, object_type_record, "ob_name", name),
    DEF_STRING(def_block_object, object_type_record, "ob_default_script", default_script),
    DEF_STRING(def_block_ability, ability_record, "ab_name", name),
    DEF_STRING(def_block_sfx, sfx_type_record, "sfx_name", name),
    DEF_STRING(def_block_template, graphic_template_record, "tmp_name", name),
    DEF_STRING(def_block_projectile, projectile_type_record, "proj_name", name),
};


// The row of each token value, matched by word on first use.
template <int Count, class Row, std::size_t N>
std::array<const Row*, Count> rows_by_token(const char* const (&words)[Count], const Row (&rows)[N]) {
  std::array<const Row*, Count> out{};
  for (int i = 0; i < Count; ++i)
    for (const Row& row : rows)
      if (words[i] != nullptr && std::strcmp(words[i], row.word) == 0) out[i] = &row;
  return out;
}

template <class Row, std::size_t N>
const Row* row_for(const std::array<const Row*, N>& rows, int16_t value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? rows[value] : nullptr;
}

const numeric_field_row* numeric_field(int16_t value) {
  static const auto rows = rows_by_token(numeric_definition_fields, numeric_rows);
  return row_for(rows, value);
}
const array_field_row* array_field(int16_t value) {
  static const auto rows = rows_by_token(array_definition_fields, array_rows);
  return row_for(rows, value);
}
const string_field_row* string_field(int16_t value) {
  static const auto rows = rows_by_token(string_definition_fields, string_rows);
  return row_for(rows, value);
}


// One kind's table as raw records: the reader copies and fills them by byte offset, which the
// records' pinned layouts make safe (they are plain, trivially copyable structs).
struct definition_table {
  unsigned char* base;
  std::size_t record_size;
  int count;
  const char* range_error;  // the message for a block number outside the table
};

template <class Record, int N>
definition_table table_of(Record (&table)[N], const char* range_error) {
  static_assert(std::is_trivially_copyable_v<Record>);
  return {reinterpret_cast<unsigned char*>(table), sizeof(Record), N, range_error};
}

constexpr const char* value_out_of_range = "Scenario script error: Value out of range in line ";

// The table of a block kind; a null base for the data block, which fills no table.
definition_table table_for(int16_t kind) {
  switch (kind) {
    case def_block_creature: return table_of(creature_types, value_out_of_range);
    case def_block_floor: return table_of(floor_types, "Scenario script error: Floor type out of range in line ");
    case def_block_terrain: return table_of(terrain_types, "Scenario script error: Ter type out of range in line ");
    case def_block_item: return table_of(item_types, value_out_of_range);
    case def_block_object: return table_of(object_types, value_out_of_range);
    case def_block_ability: return table_of(abilities, "Scenario script error: Abil type out of range in line ");
    case def_block_sfx: return table_of(sfx_types, value_out_of_range);
    case def_block_template: return table_of(graphic_templates, value_out_of_range);
    case def_block_projectile: return table_of(projectile_types, value_out_of_range);
    default: return {nullptr, 0, 0, value_out_of_range};
  }
}

unsigned char* record_bytes(const definition_table& t, int n) { return t.base + t.record_size * n; }

// Footprints are whole multiples of 64 world units from 64 to 256, rounded down.
int16_t round_footprint(int16_t value) {
  int v = value / 64 * 64;
  if (v < 64) v = 64;
  if (v > 256) v = 256;
  return static_cast<int16_t>(v);
}

void store_field(unsigned char* at, int width, int16_t value) {
  if (width == 1) {
    const uint8_t b = static_cast<uint8_t>(value);
    std::memcpy(at, &b, 1);
  } else if (width == 4) {
    const int32_t w = value;
    std::memcpy(at, &w, 4);
  } else {
    std::memcpy(at, &value, 2);
  }
}

class scen_data_reader {
 public:
  explicit scen_data_reader(script_record& record) : r_(record) {
    for (int16_t& n : current_) n = -1;
  }

  bool read() {
    int32_t pos = 2;
    while (token(pos).kind != tok_end) {
      const script_token& t = token(pos);
      if (t.kind == tok_semicolon) {  // an empty statement
        ++pos;
        continue;
      }
      int32_t next = -1;
      switch (t.kind) {
        case tok_block: next = read_block(pos); break;
        case tok_numeric_field: next = read_numeric(pos); break;
        case tok_array_field: next = read_array(pos); break;
        case tok_string_field: next = read_string(pos); break;
        default: return fail("Scenario script error: Improper command in line ", pos);
      }
      if (next < 0) return false;
      if (token(next).kind != tok_semicolon) return fail("Scenario script error: Missing semicolon in line ", next);
      pos = next + 1;
    }
    return true;
  }

 private:
  const script_token& token(int32_t i) const { return token_at(r_, i); }
  int line_at(int32_t i) const { return token_line_at(r_, i); }

  bool fail(const char* message, int32_t at) {
    add_log_line_parts_color(message, "", "", "", line_at(at), ".", log_normal, 0);
    return false;
  }
  // The reader's failures as a position: -1 always (the caller stops).
  int32_t fail_at(const char* message, int32_t at) {
    fail(message, at);
    return -1;
  }

  // `begindefine<kind> N` (or `begindefinescendata`): makes the block current.
  int32_t read_block(int32_t pos) {
    const int16_t kind = token(pos).value;
    if (kind == block_scen_script) return fail_at("Scenario script error: Extra beginscenscript in line ", pos);
    if (kind >= definition_block_kinds) return fail_at("Scenario script error: Improper block definer in line ", pos);
    if (kind == def_block_scen_data) {
      current_kind_ = kind;
      return pos + 1;
    }
    if (token(pos + 1).kind != tok_number) return fail_at("Scenario script error: Missing number in line ", pos + 1);
    const int16_t n = token(pos + 1).value;
    const definition_table t = table_for(kind);
    if (n < 0 || n >= t.count) return fail_at(t.range_error, pos + 1);
    // Each block starts as a copy of the previous block of its kind in this file, so families
    // of similar types write only what differs. Templates are always written out whole.
    if (kind != def_block_template && current_[kind] >= 0 && current_[kind] != n)
      std::memcpy(record_bytes(t, n), record_bytes(t, current_[kind]), t.record_size);
    // Effect steps never carry over: each ability lists its own.
    if (kind == def_block_ability)
      for (ability_node& node : abilities[n].nodes) reset_ability_node(node);
    current_[kind] = n;
    current_kind_ = kind;
    return pos + 2;
  }

  // The record the current block fills, or null in the data block or before any block.
  unsigned char* current_record() const {
    if (current_kind_ < 0 || current_kind_ == def_block_scen_data) return nullptr;
    const definition_table t = table_for(current_kind_);
    return record_bytes(t, current_[current_kind_]);
  }

  // `field = value;`
  int32_t read_numeric(int32_t pos) {
    if (current_kind_ < 0) return fail_at("Scenario script error: Unexpected variable definer in line ", pos);
    if (token(pos + 1).kind != tok_assign) return fail_at("Scenario script error: Missing = in line ", pos + 1);
    if (token(pos + 2).kind != tok_number) return fail_at("Scenario script error: Missing value in line ", pos + 2);
    const numeric_field_row* row = numeric_field(token(pos).value);
    const int16_t value = token(pos + 2).value;
    if (token(pos).value == definition_field_import) {
      if (current_kind_ == def_block_template || current_kind_ == def_block_scen_data)
        return fail_at("Scenario script error: Out of place import command in line ", pos);
      const definition_table t = table_for(current_kind_);
      if (value < 0 || value >= t.count) return fail_at("Scenario script error: Assignment error in line ", pos);
      if (value != current_[current_kind_])
        std::memcpy(current_record(), record_bytes(t, value), t.record_size);
      return pos + 3;
    }
    if (current_kind_ == def_block_scen_data)
      return fail_at("Scenario script error: Out of place variable definer in line ", pos);
    if (row == nullptr || row->kind != current_kind_ || row->store == store_refused)
      return fail_at("Scenario script error: Assignment error in line ", pos);
    unsigned char* at = current_record() + row->offset;
    switch (row->store) {
      case store_size_pair:
        store_field(at, 2, round_footprint(value));
        store_field(at + 2, 2, round_footprint(value));
        break;
      case store_size: store_field(at, row->width, round_footprint(value)); break;
      default: store_field(at, row->width, value); break;
    }
    return pos + 3;
  }

  // `field index = value;`
  int32_t read_array(int32_t pos) {
    if (current_kind_ < 0) return fail_at("Scenario script error: Unexpected array definer in line ", pos);
    if (token(pos + 1).kind != tok_number) return fail_at("Scenario script error: Missing array member in line ", pos + 1);
    if (token(pos + 2).kind != tok_assign) return fail_at("Scenario script error: Missing = in line ", pos + 2);
    if (token(pos + 3).kind != tok_number) return fail_at("Scenario script error: Missing value in line ", pos + 3);
    const bool has_arrays = current_kind_ == def_block_creature || current_kind_ == def_block_item ||
                            current_kind_ == def_block_ability || current_kind_ == def_block_template;
    if (!has_arrays) return fail_at("Scenario script error: Out of place array definer in line ", pos);
    const array_field_row* row = array_field(token(pos).value);
    const int16_t index = token(pos + 1).value;
    int16_t value = token(pos + 3).value;
    if (row == nullptr || row->kind != current_kind_ || row->store == store_refused || index < 0 ||
        index >= row->count)
      return fail_at("Scenario script error: Array assignment error in line ", pos);
    // Launch steps are even: a positive odd value is stored one lower.
    if (row->store == store_even_step && value > 0 && value % 2 == 1) --value;
    store_field(current_record() + row->offset + row->stride * index, 2, value);
    return pos + 4;
  }

  // `field = "text";`
  int32_t read_string(int32_t pos) {
    if (current_kind_ < 0) return fail_at("Scenario script error: Unexpected string definer in line ", pos);
    if (token(pos + 1).kind != tok_assign) return fail_at("Scenario script error: Missing = in line ", pos + 1);
    if (token(pos + 2).kind != tok_literal) return fail_at("Scenario script error: Missing string in line ", pos + 2);
    if (current_kind_ == def_block_scen_data) return fail_at("Scenario script error: Out of place string in line ", pos);
    const string_field_row* row = string_field(token(pos).value);
    if (row == nullptr || row->kind != current_kind_)
      return fail_at("Scenario script error: String assignment error in line ", pos);
    const int16_t literal = token(pos + 2).value;
    if (literal < 0 || literal >= static_cast<int16_t>(r_.literals.size())) {
      add_log_line("Internal string error 1", log_normal);
      return -1;
    }
    const std::string& text = r_.literals[literal];
    char* field = reinterpret_cast<char*>(current_record() + row->offset);
    const std::size_t n = text.size() < row->size - 1u ? text.size() : row->size - 1u;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, row->size - n);
    return pos + 3;
  }

  script_record& r_;
  int16_t current_kind_ = def_block_none;
  int16_t current_[definition_block_kinds];  // per kind, the record last begun in this file
};

}  // namespace

bool parse_scen_data(script_record& record) {
  if (record.kind != script_kind_data || record.tokens.empty() || record.tokens[0].kind == tok_end) {
    add_log_line("Error: Tried to parse invalid scenario data file.", log_normal);
    return false;
  }
  if (!token_matches(record, 0, tok_block, block_scen_script) || !token_is_char(record, 1, tok_semicolon)) {
    add_log_line("Error: Scenario data file bad header.", log_normal);
    return false;
  }
  return scen_data_reader(record).read();
}

namespace {

enum class file_result { read, failed, no_record };

file_result read_definition_file(const char* name) {
  std::unique_ptr<script_record> record(new (std::nothrow) script_record);
  if (!record) {
    add_log_line("Major Error 1: Couldn't initialize scen data.", log_normal);
    return file_result::no_record;
  }
  if (!tokenize_script(*record, script_kind_data, name)) return file_result::failed;
  return parse_scen_data(*record) ? file_result::read : file_result::failed;
}

}  // namespace

bool load_definition_file(const char* name) { return read_definition_file(name) == file_result::read; }

void load_scen_data() {
  if (scen_data_loaded) return;
  // A file that fails keeps what it stored before its error and does not stop the next one.
  for (const char* name : definition_file_names)
    if (read_definition_file(name) == file_result::no_record) return;
  scen_data_loaded = true;
}

void construct_definition_file_tables() { scen_data_loaded = false; }
