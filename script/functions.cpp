// The built-in value functions of the script language and their name tables (see
// script/expressions.h). Script positions and distances are in tiles.
#include <cstdint>

#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/script_world.h"
#include "ui/settings.h"
#include "world/party_record.h"
#include "world/zone.h"

const char* const function0_names[function0_count] = {
    "difficulty", "current_unlock_strength", "random_party_member", "is_group", "is_combat",
    "get_crime_level", "coins_amount", "get_current_tick", "current_personality", "current_zone",
    "dist_to_party", "am_i_doing_action", "my_current_message", "my_number", "my_loc_x",
    "my_loc_y", nullptr, nullptr, nullptr, nullptr,
    "target_ok", "get_target", "my_group", "my_dist_from_start", "friendly_target_ok",
    "who_shot_me", "my_ap", "get_friend_target", nullptr, nullptr,
    nullptr, "cutscene_can_proceed", "on_which_layer",
};

const char* const function1_names[function1_count] = {
    "char_ok", "what_group_in", "num_chars_in_group", "get_attitude", "object_type",
    "creature_type", "has_spec_item", "get_stat_total", "get_courage", "get_strategy",
    "get_aggression", "pay_coins", "party_has_item", "take_all_of_item", "get_level",
    "zone_clear", "can_see_char", "spawn_creature", "creature_on_obj", "party_has_item_equip",
    "get_memory_cell", "dist_to_char", "get_nearest_char", "get_nearest_good_char", "get_nearest_evil_char",
    "get_nearest_like_char", "get_nearest_hate_char", "get_nearest_party_char", "summon_creature", "get_attack_bonus",
    "party_dist_to_nav", "get_vitality", "char_loc_x", "char_loc_y", "run_hardcode",
    nullptr, nullptr, nullptr, nullptr, nullptr,
    "friends_nearby", "enemies_nearby", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, "get_summon_level",
    "get_health", "get_max_health", "num_of_item", "get_obj_tool_difficulty", "get_obj_num_tools_needed",
    "pc_can_disarm_obj", "get_highest_stat", "char_in_party", "trap_lev_to_xp_lev", "random_group_member",
};

const char* const function2_names[function2_count] = {
    "get_sdf", "char_in_group", "get_flag", "tick_difference", nullptr,
    nullptr, "get_char_status", "dist_to_nav_point", "gf", "can_detect_char",
    "party_near_nav", "get_stat", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
    "return_to_start", "swap_item_to_item", "char_can_see_char",
};

const char* const function3_names[function3_count] = {
    "get_ran", "middle_num", "last_num", "get_terrain", "get_floor",
    "get_floor_layer", nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
    "follow_path", "approach_char", "approach_object", "approach_nav_point", "move_to_loc",
    "maintain_dist_to_char", "flee_char", "get_foe_target", "get_friendly_target", "dist_to_zone_loc",
};

const char* const location_function_names[location_function_count] = {
    "character_loc",
    "my_loc",
};

namespace {

// Which table raised a call error decides the message.
const char* const call_error_messages[4] = {
    " Error: Function call error (no parameters) in line ",
    " Error: Function call error (unary) in line ",
    " Error: Function call error (binary) in line ",
    " Error: Function call error (trinary) in line ",
};

int16_t call_error(script_record& r, int table, int line) {
  script_error(r, call_error_messages[table], line, log_normal);
  return -1;
}

bool creature_or_object_script(const script_record& r) {
  return r.kind == script_kind_creature || r.kind == script_kind_object;
}

// The creature a function argument names. -1 is the owner, which is a creature only in a
// creature script: a zone script's owner is its zone number and an object script's an object
// slot, and neither may be read as a creature slot. -1 when the argument names no creature.
int creature_arg(const script_record& r, int x) {
  if (x == -1) x = r.kind == script_kind_creature ? r.owner : -1;
  return creature_slot_in_range(x) ? x : -1;
}

// The same for "negative = owner" arguments.
int creature_arg_negative_owner(const script_record& r, int x) { return creature_arg(r, x < 0 ? -1 : x); }

// The map object an argument names: -1 is the owner object in an object script.
int object_arg(const script_record& r, int x) {
  if (x == -1) x = r.kind == script_kind_object ? r.owner : -1;
  return object_slot_in_range(x) ? x : -1;
}

int16_t to_short(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF)); }

// Trap level to the experience level its disarming is worth.
int16_t trap_level_to_xp_level(int x) {
  static constexpr int16_t table[10] = {4, 4, 4, 5, 7, 12, 14, 16, 18, 20};
  if (x < 0) return 4;  // below the table: as its first row
  if (x < 10) return table[x];
  if (x < 18) return static_cast<int16_t>(22 + (x - 10));
  return 30;
}

// run_hardcode: the campaign's special actions by code; the answer is always 0.
int16_t run_hardcode(int code) {
  const int16_t lowest = party.misc_words[misc_lowest_difficulty];
  const bool cheated = party.misc_words[misc_cheat_used] != 0;
  switch (code) {
    case 1: if (lowest >= 2 && !cheated) award_medal(27); break;
    case 2: if (lowest >= 3 && !cheated) award_medal(28); break;
    case 4:
      // PROVISIONAL: the main party member's special ability 261 needs the ability engine.
      break;
    case 5: if (get_flag(100, 21) == 0 && lowest >= 2) award_medal(22); break;
    case 6: if (lowest >= 3 && !cheated) award_medal(29); break;
    default: if (code >= 100) award_medal(code - 100); break;
  }
  return 0;
}

// A tile of layer `layer` (negative: the current one) of the current zone, or null when the
// layer or the tile lies outside the map.
const zone_map* tile_layer(int layer, int x, int y) {
  if (layer < 0) layer = current_zone_layer();
  if (layer >= zone_layers || x < 0 || x >= zone_tiles || y < 0 || y >= zone_tiles) return nullptr;
  return &current_zone_record.maps[layer];
}

// Floor-layer bit `bit` of tile (x, y) of the current layer: 0 for a bit outside 0-7, 1 for a
// tile off the map (the drawing's rule).
int16_t floor_layer_bit(int bit, int x, int y) {
  if (bit < 0 || bit > 7) return 0;
  const zone_map* m = tile_layer(-1, x, y);
  if (m == nullptr) return 1;
  return (m->floor_layer[x][y] >> bit) & 1;
}

}  // namespace

int16_t call_script_function0(script_record& r, int index, int line) {
  if (index >= 10 && index <= 19 && !creature_or_object_script(r)) {
    script_error(r, " Error: Creature/object-only function in line ", line, log_normal);
    return 0;
  }
  if (index >= 20 && index <= 29 && r.kind != script_kind_creature) {
    script_error(r, " Error: Creature-only function in line ", line, log_normal);
    return 0;
  }
  switch (index) {
    case 0: return party.difficulty;
    case 1: return -1;  // current_unlock_strength: a global that never changes
    case 3: return is_exploring() ? 1 : 0;
    case 4: return is_combat() ? 1 : 0;
    case 5: return 0;  // get_crime_level
    case 6: return to_short(party.coins);
    case 7: return party.current_tick;
    case 9: return party.current_zone;
    case 13: return r.owner;
    case 30: return 0;
    case 32: return static_cast<int16_t>(current_zone_layer());
    default: return call_error(r, 0, line);
  }
}

int16_t call_script_function1(script_record& r, int index, int16_t x, int line) {
  if (index >= 20 && index <= 29 && !creature_or_object_script(r)) {
    script_error(r, " Error: Creature/object-only function in line ", line, log_normal);
    return -1;
  }
  switch (index) {
    case 6:  // has_spec_item
      if (x < 0 || x >= num_special_items) return call_error(r, 1, line);
      return party.special_items[x] < 1 ? int16_t{0} : party.special_items[x];
    case 11:  // pay_coins
      if (party.coins < x) return 0;
      // A negative amount adds coins; the purse still holds no more than its limit.
      party.coins = clamp_int(0, max_party_coins, party.coins - x);
      return 1;
    case 15: {  // zone_clear
      const int zone = x == -1 ? party.current_zone : x;
      if (zone < 0 || zone >= num_zones) return call_error(r, 1, line);
      return party.zone_states[zone] == 3 ? 1 : 0;
    }
    case 34: return run_hardcode(x);
    case 58: return trap_level_to_xp_level(x);
    default: return call_error(r, 1, line);
  }
}

int16_t call_script_function2(script_record& r, int index, int16_t x, int16_t y, int line) {
  switch (index) {
    case 0:
    case 2:
    case 8:  // get_sdf, get_flag, gf: a bad flag is reported but does not stop the script
      if (!flag_in_range(x, y)) {
        add_log_line_parts_color(r.name, " Error: Bad SDF in line ", "", "", line, ".", log_normal, 0);
        return -1;
      }
      return get_flag(x, y);
    case 3: return to_short(y < x ? y - x + 10000 : y - x);  // tick_difference: the counter wraps at 10000
    default: return call_error(r, 2, line);
  }
}

int16_t call_script_function3(script_record& r, int index, int16_t x, int16_t y, int16_t z, int line) {
  switch (index) {
    case 0: return get_ran(x, y, z);
    case 1:
    case 2: return call_error(r, 3, line);  // middle_num, last_num: never implemented
    case 3:
    case 4: {  // get_terrain, get_floor
      const zone_map* m = tile_layer(x, y, z);
      if (m == nullptr) return call_error(r, 3, line);
      return index == 3 ? m->terrain[y][z] : int16_t{m->floor[y][z]};
    }
    case 5: return floor_layer_bit(x, y, z);
    default: return call_error(r, 3, line);
  }
}

point call_location_function(script_record& r, int index, int16_t x, int line) {
  (void)index, (void)x;
  script_error(r, " Error: Location-returning function error in line ", line, log_normal);
  return point{-1, -1};
}
