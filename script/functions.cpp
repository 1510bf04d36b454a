// The built-in value functions of the script language and their name tables (see
// script/expressions.h). Script positions and distances are in tiles.
#include <cstdint>

#include "rules/behaviour.h"
#include "rules/ability_effects.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/groups.h"
#include "rules/medals.h"
#include "rules/summoning.h"
#include "rules/targets.h"
#include "rules/movement.h"
#include "rules/zones.h"
#include "script/expressions.h"
#include "world/dialogue_records.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/script_world.h"
#include "world/settings.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/zone.h"
#include "world/message_log.h"

const char* const function0_names[function0_count] = {
    "difficulty",               // 0
    "current_unlock_strength",  // 1
    "random_party_member",      // 2
    "is_group",                 // 3
    "is_combat",                // 4
    "get_crime_level",          // 5
    "coins_amount",             // 6
    "get_current_tick",         // 7
    "current_personality",      // 8
    "current_zone",             // 9
    "dist_to_party",            // 10
    "am_i_doing_action",        // 11
    "my_current_message",       // 12
    "my_number",                // 13
    "my_loc_x",                 // 14
    "my_loc_y",                 // 15
    nullptr,                    // 16
    nullptr,                    // 17
    nullptr,                    // 18
    nullptr,                    // 19
    "target_ok",                // 20
    "get_target",               // 21
    "my_group",                 // 22
    "my_dist_from_start",       // 23
    "friendly_target_ok",       // 24
    "who_shot_me",              // 25
    "my_ap",                    // 26
    "get_friend_target",        // 27
    nullptr,                    // 28
    nullptr,                    // 29
    nullptr,                    // 30
    "cutscene_can_proceed",     // 31
    "on_which_layer",           // 32
};

const char* const function1_names[function1_count] = {
    "char_ok",                   // 0
    "what_group_in",             // 1
    "num_chars_in_group",        // 2
    "get_attitude",              // 3
    "object_type",               // 4
    "creature_type",             // 5
    "has_spec_item",             // 6
    "get_stat_total",            // 7
    "get_courage",               // 8
    "get_strategy",              // 9
    "get_aggression",            // 10
    "pay_coins",                 // 11
    "party_has_item",            // 12
    "take_all_of_item",          // 13
    "get_level",                 // 14
    "zone_clear",                // 15
    "can_see_char",              // 16
    "spawn_creature",            // 17
    "creature_on_obj",           // 18
    "party_has_item_equip",      // 19
    "get_memory_cell",           // 20
    "dist_to_char",              // 21
    "get_nearest_char",          // 22
    "get_nearest_good_char",     // 23
    "get_nearest_evil_char",     // 24
    "get_nearest_like_char",     // 25
    "get_nearest_hate_char",     // 26
    "get_nearest_party_char",    // 27
    "summon_creature",           // 28
    "get_attack_bonus",          // 29
    "party_dist_to_nav",         // 30
    "get_vitality",              // 31
    "char_loc_x",                // 32
    "char_loc_y",                // 33
    "run_hardcode",              // 34
    nullptr,                     // 35
    nullptr,                     // 36
    nullptr,                     // 37
    nullptr,                     // 38
    nullptr,                     // 39
    "friends_nearby",            // 40
    "enemies_nearby",            // 41
    nullptr,                     // 42
    nullptr,                     // 43
    nullptr,                     // 44
    nullptr,                     // 45
    nullptr,                     // 46
    nullptr,                     // 47
    nullptr,                     // 48
    "get_summon_level",          // 49
    "get_health",                // 50
    "get_max_health",            // 51
    "num_of_item",               // 52
    "get_obj_tool_difficulty",   // 53
    "get_obj_num_tools_needed",  // 54
    "pc_can_disarm_obj",         // 55
    "get_highest_stat",          // 56
    "char_in_party",             // 57
    "trap_lev_to_xp_lev",        // 58
    "random_group_member",       // 59
};

const char* const function2_names[function2_count] = {
    "get_sdf",            // 0
    "char_in_group",      // 1
    "get_flag",           // 2
    "tick_difference",    // 3
    nullptr,              // 4
    nullptr,              // 5
    "get_char_status",    // 6
    "dist_to_nav_point",  // 7
    "gf",                 // 8
    "can_detect_char",    // 9
    "party_near_nav",     // 10
    "get_stat",           // 11
    nullptr,              // 12
    nullptr,              // 13
    nullptr,              // 14
    nullptr,              // 15
    nullptr,              // 16
    nullptr,              // 17
    nullptr,              // 18
    nullptr,              // 19
    "return_to_start",    // 20
    "swap_item_to_item",  // 21
    "char_can_see_char",  // 22
};

const char* const function3_names[function3_count] = {
    "get_ran",                // 0
    "middle_num",             // 1
    "last_num",               // 2
    "get_terrain",            // 3
    "get_floor",              // 4
    "get_floor_layer",        // 5
    nullptr,                  // 6
    nullptr,                  // 7
    nullptr,                  // 8
    nullptr,                  // 9
    nullptr,                  // 10
    nullptr,                  // 11
    nullptr,                  // 12
    nullptr,                  // 13
    nullptr,                  // 14
    nullptr,                  // 15
    nullptr,                  // 16
    nullptr,                  // 17
    nullptr,                  // 18
    nullptr,                  // 19
    "follow_path",            // 20
    "approach_char",          // 21
    "approach_object",        // 22
    "approach_nav_point",     // 23
    "move_to_loc",            // 24
    "maintain_dist_to_char",  // 25
    "flee_char",              // 26
    "get_foe_target",         // 27
    "get_friendly_target",    // 28
    "dist_to_zone_loc",       // 29
};

const char* const location_function_names[location_function_count] = {
    "character_loc",  // 0
    "my_loc",         // 1
};

namespace {

// The most dice one get_ran call may roll.
inline constexpr int16_t max_script_dice = 100;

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

int16_t to_short(int32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF));
}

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
    case 1:
      if (lowest >= 2 && !cheated) award_medal(27);
      break;
    case 2:
      if (lowest >= 3 && !cheated) award_medal(28);
      break;
    case 4:
      main_pc_launch_special_abil();
      break;
    case 5:
      if (get_flag(100, 21) == 0 && lowest >= 2) award_medal(22);
      break;
    case 6:
      if (lowest >= 3 && !cheated) award_medal(29);
      break;
    default:
      if (code >= 100) award_medal(code - 100);
      break;
  }
  return 0;
}

// A tile of layer `layer` (negative: the current one) of the current zone, or null when the
// layer or the tile lies outside the map.
const zone_map* tile_layer(int layer, int x, int y) {
  if (layer < 0) layer = current_zone_layer();  // -1 still when the current layer is bad
  if (layer < 0 || layer >= zone_layers || x < 0 || x >= zone_tiles || y < 0 || y >= zone_tiles) return nullptr;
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

// The tile of a world position (world units are 256 to a tile, rounded toward minus infinity).
point tile_of(point world) { return point{world.x >> 8, world.y >> 8}; }

int16_t tile_distance(point a, point b) { return to_short(dist_exact(a.x, a.y, b.x, b.y)); }

// The owner's map body: the owner creature in a creature script, the owner object in an object
// script; null elsewhere or for an owner out of range.
const map_body* owner_body(const script_record& r) {
  if (r.kind == script_kind_creature && creature_slot_in_range(r.owner)) return &creatures[r.owner].body;
  if (r.kind == script_kind_object && object_slot_in_range(r.owner)) return &map_objects[r.owner].body;
  return nullptr;
}

// The owner's memory cells (creature or object), or null.
int16_t* owner_memory_cells(script_record& r) {
  if (r.kind == script_kind_creature && creature_slot_in_range(r.owner))
    return creatures[r.owner].memory_cells;
  if (r.kind == script_kind_object && object_slot_in_range(r.owner)) return map_objects[r.owner].memory_cells;
  return nullptr;
}

// Nav point n (0-7) of the current layer, in tiles; false for a number outside 0-7.
bool nav_point(int n, point& out) {
  if (n < 0 || n >= zone_named_locs) return false;
  out = current_zone_map().named_locs[n];
  return true;
}

// Whether creature `seer` has a sight line to creature `seen`'s box within 8 tiles. The one that
// must be present differs: can_see_char asks it of the creature seen, char_can_see_char of the
// one looking.
bool sees_within_8_tiles(int seer, int seen, int must_be_present) {
  if (!creature_slot_in_range(seer) || !creature_slot_in_range(seen) ||
      !char_is_present(static_cast<int16_t>(must_be_present)))
    return false;
  const creature_record& a = creatures[seer];
  const creature_record& b = creatures[seen];
  return char_can_see_rect(a, b.body.box) && tile_distance(a.body.tile, b.body.tile) <= 8;
}

// Scripts name creature group g as 1000 + g.
constexpr int group_who_base = 1000;

// The distance in tiles of a creature that is not there to measure.
constexpr int16_t absent_distance = 10000;

// Whether creature `seer` sees some standing member of the group within 8 tiles, with the
// presence test of sees_within_8_tiles on the member or on the seer. A group outside 0-39 has
// no member to see.
enum class present_one { member, seer };
bool group_member_seen_by(int seer, int group, present_one must_be_present) {
  if (group >= num_creature_groups) return false;
  for (int16_t n = 0; n < creature_group_size; ++n) {
    const int16_t m = get_group_member(static_cast<int16_t>(group), n);
    if (m >= 0 && sees_within_8_tiles(seer, m, must_be_present == present_one::member ? m : seer)) return true;
  }
  return false;
}

// The acting creatures of a movement function: the creature x (-1 the owner), or for x of 1000
// and more each standing member of group x - 1000 in turn. The answer of the last one counts;
// -2 when there was nobody to act (a call error for a single creature, 1 for an empty group).
template <class F>
int16_t for_each_actor(const script_record& r, int x, F&& act) {
  if (x >= group_who_base) {
    const int g = x - group_who_base;
    int16_t result = 1;
    if (g >= num_creature_groups) return result;
    for (int16_t n = 0; n < creature_group_size; ++n) {
      const int16_t m = get_group_member(static_cast<int16_t>(g), n);
      if (m >= 0 && char_ok(creatures[m])) result = act(m);
    }
    return result;
  }
  const int c = creature_arg_negative_owner(r, x);
  if (c < 0) return -2;
  return act(static_cast<int16_t>(c));
}

// Whether creature c is more than `tiles` tiles from the point (tiles).
bool farther_than(int16_t c, point tile, int tiles) { return tile_distance(creatures[c].body.tile, tile) > tiles; }

// Walks creature c to the centre of a tile; whether the walk started.
bool walk_to_tile(int16_t c, point tile) {
  const point p = get_tile_center(tile.x, tile.y);
  return start_move_to_loc(c, p.x, p.y, 1, 1, 1, -1);
}

}  // namespace

const char* function_kind_refusal(int parameters, int index, int16_t kind) {
  const bool creature_or_object = kind == script_kind_creature || kind == script_kind_object;
  if (parameters == 0 && index >= 10 && index <= 19 && !creature_or_object)
    return " Error: Creature/object-only function in line ";
  if (parameters == 0 && index >= 20 && index <= 29 && kind != script_kind_creature)
    return " Error: Creature-only function in line ";
  if (parameters == 1 && index >= 20 && index <= 29 && !creature_or_object)
    return " Error: Creature/object-only function in line ";
  return nullptr;
}

int16_t call_script_function0(script_record& r, int index, int line) {
  if (const char* refusal = function_kind_refusal(0, index, r.kind)) {
    script_error(r, refusal, line, log_normal);
    return 0;
  }
  const map_body* body = owner_body(r);
  if (index >= 10 && index <= 29 && body == nullptr) return call_error(r, 0, line);
  // In the creature-only range the owner is a creature slot in range (checked above).
  creature_record* me = index >= 20 && index <= 29 ? &creatures[r.owner] : nullptr;
  switch (index) {
    case 0: return party.difficulty;
    case 1: return -1;  // current_unlock_strength: a global that never changes
    case 2: return random_party_member();
    case 3: return is_exploring() ? 1 : 0;
    case 4: return is_combat() ? 1 : 0;
    case 5: return 0;  // get_crime_level
    case 6: return to_short(party.coins);
    case 7: return party.current_tick;
    case 8:  // current_personality
      if (r.kind != script_kind_dialogue) return call_error(r, 0, line);
      return conversation.personality;
    case 9: return party.current_zone;
    case 10: return to_short(party_box_gap(body->box) / 256);
    case 11:
      if (r.kind == script_kind_creature) return char_is_doing_action(creatures[r.owner]) ? 1 : 0;
      return object_is_animating(map_objects[r.owner]) ? 1 : 0;
    case 12:
      if (r.kind == script_kind_creature) return creatures[r.owner].script_message;
      return map_objects[r.owner].pending_script_message;
    case 13: return r.owner;
    case 14: return to_short(body->tile.x);
    case 15: return to_short(body->tile.y);
    case 20: {
      const int16_t t = me->target;
      return creature_slot_in_range(t) && char_ok(creatures[t]) && char_on_current_layer(creatures[t]) &&
                     chars_are_enemies(r.owner, t)
                 ? 1
                 : 0;
    }
    case 21: return me->target;
    case 22: return what_group_in(r.owner);
    case 23: {
      const point start = tile_of(me->start_loc);
      return to_short(dist_approx(me->body.tile.x, me->body.tile.y, start.x, start.y));
    }
    case 24: {
      const int16_t t = me->friend_target;
      return creature_slot_in_range(t) && char_on_current_layer(creatures[t]) ? 1 : 0;
    }
    case 25: return me->last_attacker;
    case 26: return is_combat() ? static_cast<int16_t>(me->ap / 1000) : int16_t{10};
    case 27: return me->friend_target;
    case 30: return 0;
    case 31: return visible_actions_pending() ? 0 : 1;
    case 32: return static_cast<int16_t>(current_zone_layer());
    default: return call_error(r, 0, line);
  }
}

int16_t call_script_function1(script_record& r, int index, int16_t x, int line) {
  if (const char* refusal = function_kind_refusal(1, index, r.kind)) {
    script_error(r, refusal, line, log_normal);
    return -1;
  }
  // Functions that read creature x (-1 = the owner creature).
  const int c = creature_arg(r, x);
  switch (index) {
    case 3:
    case 8:
    case 9:
    case 10:
    case 14:
    case 29:
    case 31:
    case 32:
    case 33:
    case 49:
    case 50:
    case 51:
      if (c < 0) return call_error(r, 1, line);
      break;
    default: break;
  }
  switch (index) {
    case 0: return creature_slot_in_range(x) && char_ok(creatures[x]) ? 1 : 0;
    case 1:
      if (c < 0) return call_error(r, 1, line);
      return what_group_in(static_cast<int16_t>(c));
    case 2: return num_chars_in_group(x);
    case 59: return random_group_member(x);
    case 3: return creatures[c].attitude;
    case 4: {
      const int o = object_arg(r, x);
      if (o < 0) return call_error(r, 1, line);
      return map_objects[o].type;
    }
    case 5: {
      if (x == -1 && r.kind != script_kind_creature) return call_error(r, 1, line);
      if (c < 0) return call_error(r, 1, line);
      if (!char_ok(creatures[c])) {
        add_log_line("Error: Called for creature type of dead creature.", log_normal);
        return call_error(r, 1, line);
      }
      return creatures[c].type;
    }
    case 6:  // has_spec_item
      if (x < 0 || x >= num_special_items) return call_error(r, 1, line);
      return party.special_items[x] < 1 ? int16_t{0} : party.special_items[x];
    case 7:
      if (x < 0 || x >= stat_count) return call_error(r, 1, line);
      return get_stat_total(x);
    case 52:
      if (x < 0) return call_error(r, 1, line);
      return num_of_item(x);
    case 8: return creatures[c].courage;
    case 9: return creatures[c].strategy;
    case 10: return creatures[c].aggression;
    case 11:  // pay_coins
      if (party.coins < x) return 0;
      // A negative amount adds coins; the purse still holds no more than its limit.
      party.coins = clamp_int(0, max_party_coins, party.coins - x);
      return 1;
    case 12: return take_item(x, false, false) ? 1 : 0;
    case 13: {  // take_all_of_item: one at a time; the count is bounded by what can be carried
      int16_t taken = 0;
      while (taken < 32767 && take_item(x, false, true)) ++taken;
      return taken;
    }
    case 19: return take_item(x, true, false) ? 1 : 0;
    case 14: return creatures[c].level;
    case 15: {  // zone_clear
      const int zone = x == -1 ? party.current_zone : x;
      if (zone < 0 || zone >= num_zones) return call_error(r, 1, line);
      return party.zone_states[zone] == 3 ? 1 : 0;
    }
    case 16:  // can_see_char
      if (r.kind != script_kind_creature || !creature_slot_in_range(r.owner)) return call_error(r, 1, line);
      if (x >= group_who_base)
        return group_member_seen_by(r.owner, x - group_who_base, present_one::member) ? 1 : 0;
      if (c < 0) return call_error(r, 1, line);
      return sees_within_8_tiles(r.owner, c, c) ? 1 : 0;
    case 17:
    case 28: {
      // Zone creature start x lives in slot x + 8; summon_creature brings it to the owner.
      if (x < 0 || x >= zone_creature_starts) return call_error(r, 1, line);
      int16_t at = -1;
      if (index == 28) {
        if (r.kind != script_kind_creature || !creature_slot_in_range(r.owner)) return call_error(r, 1, line);
        at = r.owner;
      }
      return spawn_creature(static_cast<int16_t>(x + party_slots), at) ? 1 : 0;
    }
    case 18: {
      const int o = object_arg(r, x);
      if (o < 0) return call_error(r, 1, line);
      return creature_on_obj(map_objects[o].body.box);
    }
    case 20: {
      int16_t* cells = owner_memory_cells(r);
      if (cells == nullptr || x < 0 || x >= 10) return call_error(r, 1, line);
      return cells[x];
    }
    case 21: {
      const map_body* body = owner_body(r);
      if (body == nullptr || !creature_slot_in_range(x)) return call_error(r, 1, line);
      return tile_distance(body->tile, creatures[x].body.tile);
    }
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27: {
      const int16_t filter = static_cast<int16_t>(index - 22);
      int16_t out = 0;
      if (r.kind == script_kind_object && object_slot_in_range(r.owner))
        return get_nearest_char_to_object(map_objects[r.owner], x, &out, filter, false);
      if (r.kind != script_kind_creature || !creature_slot_in_range(r.owner)) return call_error(r, 1, line);
      return get_nearest_char(static_cast<int16_t>(r.owner), x, &out, filter);
    }
    case 29: return creatures[c].attack_bonus;
    case 30: {  // party_dist_to_nav: from the nav point's tile centre
      point p;
      if (!nav_point(x, p)) return call_error(r, 1, line);
      return to_short(party_dist_approx(p.x * 256 + 128, p.y * 256 + 128) / 256);
    }
    case 31: return creatures[c].vitality;
    case 32: return to_short(creatures[c].body.tile.x);
    case 33: return to_short(creatures[c].body.tile.y);
    case 34: return run_hardcode(x);
    case 40:
    case 41: {  // friends_nearby, enemies_nearby
      // A zone script's owner is a zone number and an object script's an object slot: there is
      // no creature to count around, and no one is counted.
      if (r.kind == script_kind_zone || r.kind == script_kind_object) return 0;
      if (r.kind != script_kind_creature || !creature_slot_in_range(r.owner)) return call_error(r, 1, line);
      const creature_record& me = creatures[r.owner];
      const int32_t reach = 256 * static_cast<int32_t>(x);
      int16_t count = 0;
      for (int16_t n = 0; n < creature_slots; ++n) {
        if (n == r.owner || !char_is_present(n)) continue;
        const point p = creatures[n].body.position;
        if (dist_approx(me.body.position.x, me.body.position.y, p.x, p.y) > reach) continue;
        if (chars_are_enemies(r.owner, n) != (index == 41) || !can_see_char(me, n)) continue;
        ++count;
      }
      return count;
    }
    case 49: return creatures[c].summon_level;
    case 50: return creatures[c].health;
    case 51: return creatures[c].max_health;
    case 53:
    case 54:
    case 55: {
      const int o = object_arg(r, x);
      if (o < 0) return call_error(r, 1, line);
      if (index == 53) return map_objects[o].tool_difficulty;
      if (index == 54) return get_obj_num_tools_needed(map_objects[o]);
      return num_of_item(14) >= get_obj_num_tools_needed(map_objects[o]) ? 1 : 0;
    }
    case 56: {
      if (x < 0 || x >= stat_count) return call_error(r, 1, line);
      int16_t slot = -1;
      return get_highest_stat(x, &slot);
    }
    case 57: return char_in_party(x);
    case 58: return trap_level_to_xp_level(x);
    default: return call_error(r, 1, line);
  }
}

const char* function2_value_refusal(int index, int16_t x, int16_t y) {
  const bool reads_flag = index == 0 || index == 2 || index == 8;  // get_sdf, get_flag, gf
  return reads_flag && !flag_in_range(x, y) ? " Error: Bad SDF in line " : nullptr;
}

int16_t call_script_function2(script_record& r, int index, int16_t x, int16_t y, int line) {
  switch (index) {
    case 0:
    case 2:
    case 8:  // get_sdf, get_flag, gf: a bad flag is reported but does not stop the script
      if (const char* refusal = function2_value_refusal(index, x, y)) {
        add_log_line_parts_color(r.name, refusal, "", "", line, ".", log_normal, 0);
        return -1;
      }
      return get_flag(x, y);
    case 1: {
      const int c = creature_arg(r, x);
      if (c < 0 || y < 0 || y >= num_creature_groups) return call_error(r, 2, line);
      return char_in_group(static_cast<int16_t>(c), y) ? 1 : 0;
    }
    case 3: return to_short(y < x ? y - x + 10000 : y - x);  // tick_difference: the counter wraps at 10000
    case 6: {
      const int c = creature_arg(r, x);
      if (c < 0 || y < 0 || y >= status_count) return call_error(r, 2, line);
      return creatures[c].statuses[y];
    }
    case 7: {
      const int c = creature_arg_negative_owner(r, x);
      point p;
      if (c < 0 || !nav_point(y, p)) return call_error(r, 2, line);
      return tile_distance(creatures[c].body.tile, p);
    }
    case 9: {  // can_detect_char
      const map_body* body = owner_body(r);
      if (body == nullptr || !creature_slot_in_range(x)) return call_error(r, 2, line);
      const int32_t d = char_is_present(x) ? tile_distance(body->tile, creatures[x].body.tile) : absent_distance;
      if (d > y) return 0;
      if (r.kind == script_kind_creature) return can_see_char(creatures[r.owner], x) ? 1 : 0;
      return object_can_see_rect(map_objects[r.owner], creatures[x].body.box) ? 1 : 0;
    }
    case 10: {  // party_near_nav
      point p;
      if (!nav_point(x, p)) return call_error(r, 2, line);
      for (int16_t n = 0; n < party_slots; ++n)
        if (char_is_active(n) && tile_distance(creatures[n].body.tile, p) > y) return 0;
      return 1;
    }
    case 11: {
      const int c = creature_arg(r, x);
      if (c < 0 || y < 0 || y >= stat_count) return call_error(r, 2, line);
      return get_stat(creatures[c], y);
    }
    case 20: {  // return_to_start
      const int16_t result = for_each_actor(r, x, [&](int16_t c) -> int16_t {
        const creature_record& cr = creatures[c];
        const point start = world_to_tile(cr.start_loc.x, cr.start_loc.y);
        if (!farther_than(c, start, y)) return 1;
        if (char_is_moving(cr)) return 0;
        return start_move_to_loc(c, cr.start_loc.x, cr.start_loc.y, 1, 1, 1, -1) ? 0 : 1;
      });
      return result == -2 ? call_error(r, 2, line) : result;
    }
    case 21: {  // swap_item_to_item
      // An empty item slot (type -1) holds no item to swap: a negative type matches nothing,
      // so no item is ever made out of an empty slot, nor in a party slot without a member.
      bool changed = false;
      if (x < 0) return 0;
      // The new type must be an item type: anything else would leave an item that is no item.
      if (y < 0 || y >= item_type_count) return call_error(r, 2, line);
      for (int n = 0; n < party_slots; ++n) {
        for (item_record& item : creatures[n].items) {
          if (item.type != x) continue;
          item.type = y;
          changed = true;
          break;
        }
      }
      return changed ? 1 : 0;
    }
    case 22:  // char_can_see_char
      if (!creature_slot_in_range(y)) return call_error(r, 2, line);
      if (x >= group_who_base) return group_member_seen_by(y, x - group_who_base, present_one::seer) ? 1 : 0;
      if (!creature_slot_in_range(x)) return call_error(r, 2, line);
      return sees_within_8_tiles(y, x, y) ? 1 : 0;
    default: return call_error(r, 2, line);
  }
}

int16_t call_script_function3(script_record& r, int index, int16_t x, int16_t y, int16_t z, int line) {
  switch (index) {
    case 0:
      // No script rolls more than a handful of dice; a count in the thousands inside a loop
      // would roll for a minute before the step limit stopped it.
      if (x > max_script_dice) return call_error(r, 3, line);
      return get_ran(x, y, z);
    case 1:
    case 2: return call_error(r, 3, line);  // middle_num, last_num: never implemented
    case 3:
    case 4: {  // get_terrain, get_floor
      const zone_map* m = tile_layer(x, y, z);
      if (m == nullptr) return call_error(r, 3, line);
      return index == 3 ? m->terrain[y][z] : int16_t{m->floor[y][z]};
    }
    case 5: return floor_layer_bit(x, y, z);
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28: {
      if ((index == 21 || index == 25 || index == 26) && !creature_slot_in_range(y)) return call_error(r, 3, line);
      if (index == 22 && !object_slot_in_range(y)) return call_error(r, 3, line);
      const int16_t result = for_each_actor(r, x, [&](int16_t c) -> int16_t {
        creature_record& cr = creatures[c];
        const bool moving = char_is_moving(cr);
        switch (index) {
          case 20: return follow_path(c, y, z) ? 1 : 0;
          case 21:
            if (!char_is_present(y) || !farther_than(c, creatures[y].body.tile, z)) return 1;
            if (moving && get_ran(1, 0, 100) < 50) return 0;
            return approach_char(c, y) ? 0 : 1;
          case 22: {
            const map_object_record& o = map_objects[y];
            if (!object_on_current_layer(o) || !farther_than(c, o.body.tile, z)) return 1;
            if (moving) return 0;
            return approach_char(c, static_cast<int16_t>(y + 1000)) ? 0 : 1;
          }
          case 23: {
            point nav;
            if (!nav_point(y, nav) || nav.x < 1 || !farther_than(c, nav, z)) return 1;
            if (moving) return 0;
            walk_to_tile(c, nav);
            return 0;
          }
          case 24:
            if (!char_is_present(c) || !farther_than(c, point{y, z}, 1)) return 1;
            if (moving) return 0;
            walk_to_tile(c, point{y, z});
            return 0;
          case 25: {
            if (!char_is_present(y)) return 1;
            const int d = tile_distance(cr.body.tile, creatures[y].body.tile);
            if (d >= z - 1 && d <= z + 1) return 1;
            if (moving) return 0;
            const point at = creatures[y].body.position;
            return maintain_dist_to_char(c, at.x, at.y, z) ? 0 : 1;
          }
          case 26:
            if (!char_is_present(y) || farther_than(c, creatures[y].body.tile, z - 1)) return 1;
            if (moving) return 0;
            return flee_char(c, y, static_cast<int16_t>(z - 2), false) ? 1 : 0;
          default: {
            int16_t out = 0;
            const int16_t found = get_foe_target(c, y, index == 27, z, &out);
            if (found < 0) return 0;
            (index == 27 ? cr.target : cr.friend_target) = found;
            return 1;
          }
        }
      });
      return result == -2 ? call_error(r, 3, line) : result;
    }
    case 29: {  // dist_to_zone_loc
      if (x >= group_who_base) {
        // Each standing member in member order, the last one's distance counting. A group
        // with nobody standing is nowhere near, as a creature that is not present.
        const int group = x - group_who_base;
        if (group >= num_creature_groups) return call_error(r, 3, line);
        int16_t result = absent_distance;
        for (int16_t n = 0; n < creature_group_size; ++n) {
          const int16_t m = get_group_member(static_cast<int16_t>(group), n);
          if (m >= 0) result = tile_distance(creatures[m].body.tile, point{y, z});
        }
        return result;
      }
      const int c = creature_arg_negative_owner(r, x);
      if (c < 0) return call_error(r, 3, line);
      return tile_distance(creatures[c].body.tile, point{y, z});
    }
    default: return call_error(r, 3, line);
  }
}

point call_location_function(script_record& r, int index, int16_t x, int line) {
  if (index == 0 && creature_slot_in_range(x) && char_ok(creatures[x])) return creatures[x].body.tile;
  if (index == 1 && r.kind == script_kind_creature && creature_slot_in_range(r.owner))
    return creatures[r.owner].body.tile;
  script_error(r, " Error: Location-returning function error in line ", line, log_normal);
  return point{-1, -1};
}
