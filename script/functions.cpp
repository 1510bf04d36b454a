// The built-in value functions of the script language, one row each with its handler (see
// script/functions.h). Script positions and distances are in tiles.
//
// What a function refuses is named in its row: a script kind it does not serve, and the
// arguments it holds to a range (a creature or object slot, a statistic, a flag, a nav point).
// A handler is reached only with arguments its row accepts; what only play can tell (a creature
// that is not there) it checks itself.
#include "script/functions.h"

#include <array>
#include <cstdint>
#include <iterator>

#include "rules/ability_effects.h"
#include "rules/behaviour.h"
#include "rules/combat.h"
#include "rules/groups.h"
#include "rules/medals.h"
#include "rules/movement.h"
#include "rules/summoning.h"
#include "rules/targets.h"
#include "rules/zones.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/script_world.h"
#include "world/blockage.h"
#include "world/char_slots.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/dialogue_records.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/message_log.h"
#include "world/party_record.h"
#include "world/settings.h"
#include "world/tile_maps.h"
#include "world/zone.h"

namespace {

// The most dice one get_ran call may roll: no script rolls more than a handful, and a count in
// the thousands inside a loop would roll for a minute before the step limit stopped it.
inline constexpr int16_t max_script_dice = 100;
// Scripts name creature group g as 1000 + g.
constexpr int group_who_base = 1000;
// The distance in tiles of a creature that is not there to measure.
constexpr int16_t absent_distance = 10000;

const char* const call_error_messages[function_table_count] = {
    " Error: Function call error (no parameters) in line ", " Error: Function call error (unary) in line ",
    " Error: Function call error (binary) in line ",        " Error: Function call error (trinary) in line ",
    " Error: Location-returning function error in line ",
};

// ---- what the rows refuse ----------------------------------------------------------------------

constexpr const char* creature_object_only = " Error: Creature/object-only function in line ";
constexpr const char* creature_only = " Error: Creature-only function in line ";

constexpr argument_check in_table(int arg, int count) { return in_range(arg, 0, count - 1, refusal_style::call_error); }
constexpr argument_check creature_or_owner(int arg) { return holds(value_test::creature_or_owner, arg); }
constexpr argument_check object_or_owner(int arg) { return holds(value_test::object_or_owner, arg); }
constexpr argument_check actor(int arg) { return holds(value_test::actor, arg); }
constexpr argument_check creature_slot(int arg) { return in_table(arg, creature_slot_count); }
constexpr argument_check statistic(int arg) { return in_table(arg, stat_count); }
constexpr argument_check nav_point_number(int arg) { return in_table(arg, zone_named_locs); }
// The flag functions tell a bad flag without stopping the script.
constexpr argument_check readable_flag(int arg) {
  return holds(value_test::flag, arg, refusal_style::unflagged_line, " Error: Bad SDF in line ");
}

// A function of the creature and object ranges: no-parameter 10-19 and one-parameter 20-29
// serve creature and object scripts, no-parameter 20-29 creature scripts only.
constexpr function_row creatures_and_objects(function_row row) {
  return only_from(serves_owner_on_map, creature_object_only, row);
}
constexpr function_row creatures_alone(function_row row) { return only_from(serves_creature, creature_only, row); }

// ---- helpers -----------------------------------------------------------------------------------

int16_t call_error(function_call& c, int table) {
  script_error(c.r, call_error_messages[table], c.line, log_normal);
  return -1;
}

// The handler of a number no function has (never reached through a name).
template <int Table>
int16_t no_such_function(function_call& c) {
  return call_error(c, Table);
}

int16_t to_short(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF)); }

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

// The owner's map body: the owner creature in a creature script, the owner object in an object
// script; null elsewhere or for an owner out of range.
const map_body* owner_body(const script_record& r) {
  if (r.kind == script_kind_creature && creature_slot_in_range(r.owner)) return &creatures[r.owner].body;
  if (r.kind == script_kind_object && object_slot_in_range(r.owner)) return &map_objects[r.owner].body;
  return nullptr;
}
// The owner creature of a creature script; null elsewhere.
creature_record* owner_creature(const script_record& r) {
  return r.kind == script_kind_creature && creature_slot_in_range(r.owner) ? &creatures[r.owner] : nullptr;
}

// The tile of a world position (world units are 256 to a tile, rounded toward minus infinity).
point tile_of(point world) { return point{world.x >> 8, world.y >> 8}; }
int16_t tile_distance(point a, point b) { return to_short(dist_exact(a.x, a.y, b.x, b.y)); }

// Nav point n (0-7) of the current layer, in tiles.
point nav_point(int n) { return current_zone_map().named_locs[n]; }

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

// The acting creatures of a movement function: the creature x (negative the owner), or for x
// of 1000 and more each standing member of group x - 1000 in turn. The answer of the last one
// counts; 1 for a group with nobody to act, -1 after the call error when the owner is out of
// its table.
template <class F>
int16_t for_each_actor(function_call& c, int table, F&& act) {
  const int x = c.x();
  if (x >= group_who_base) {
    const int g = x - group_who_base;
    int16_t result = 1;
    if (g >= num_creature_groups) return result;
    for (int16_t n = 0; n < creature_group_size; ++n) {
      const int16_t m = get_group_member(static_cast<int16_t>(g), n);
      if (m >= 0) result = act(m, creatures[m]);
    }
    return result;
  }
  const int who = creature_arg_negative_owner(c.r, x);
  if (who < 0) return call_error(c, table);
  return act(static_cast<int16_t>(who), creatures[who]);
}

// Whether creature `who` is more than `tiles` tiles from the point (tiles).
bool farther_than(int16_t who, point tile, int tiles) { return tile_distance(creatures[who].body.tile, tile) > tiles; }

// Walks creature `who` to the centre of a tile; whether the walk started.
bool walk_to_tile(int16_t who, point tile) {
  const point p = get_tile_center(tile.x, tile.y);
  return start_move_to_loc(who, p.x, p.y, 1, 1, 1, -1);
}

// ---- no parameters ----------------------------------------------------------------------------

int16_t f_difficulty(function_call&) { return party.difficulty; }
int16_t f_current_unlock_strength(function_call&) { return -1; }  // a global that never changes
int16_t f_random_party_member(function_call&) { return random_party_member(); }
int16_t f_is_group(function_call&) { return is_exploring() ? 1 : 0; }
int16_t f_is_combat(function_call&) { return is_combat() ? 1 : 0; }
int16_t f_zero(function_call&) { return 0; }
int16_t f_coins_amount(function_call&) { return to_short(party.coins); }
int16_t f_get_current_tick(function_call&) { return party.current_tick; }
int16_t f_current_personality(function_call&) { return conversation.personality; }
int16_t f_current_zone(function_call&) { return party.current_zone; }

// The owner's body for the functions of the creature and object range (the row lets no other
// kind call them); -1 after the call error for an owner out of its table.
template <class F>
int16_t with_owner_body(function_call& c, F&& answer) {
  const map_body* body = owner_body(c.r);
  return body != nullptr ? answer(*body) : call_error(c, function_table_0);
}
int16_t f_dist_to_party(function_call& c) {
  return with_owner_body(c, [](const map_body& b) { return to_short(party_box_gap(b.box) / 256); });
}
int16_t f_am_i_doing_action(function_call& c) {
  return with_owner_body(c, [&](const map_body&) -> int16_t {
    if (c.r.kind == script_kind_creature) return char_is_doing_action(creatures[c.r.owner]) ? 1 : 0;
    return object_is_animating(map_objects[c.r.owner]) ? 1 : 0;
  });
}
int16_t f_my_current_message(function_call& c) {
  return with_owner_body(c, [&](const map_body&) {
    if (c.r.kind == script_kind_creature) return creatures[c.r.owner].script_message;
    return map_objects[c.r.owner].pending_script_message;
  });
}
int16_t f_my_number(function_call& c) {
  return with_owner_body(c, [&](const map_body&) { return c.r.owner; });
}
int16_t f_my_loc_x(function_call& c) {
  return with_owner_body(c, [](const map_body& b) { return to_short(b.tile.x); });
}
int16_t f_my_loc_y(function_call& c) {
  return with_owner_body(c, [](const map_body& b) { return to_short(b.tile.y); });
}

// The owner creature for the creature-only functions; -1 after the call error for an owner out
// of its table.
template <class F>
int16_t with_owner_creature(function_call& c, F&& answer) {
  creature_record* me = owner_creature(c.r);
  return me != nullptr ? answer(*me) : call_error(c, function_table_0);
}
int16_t f_target_ok(function_call& c) {
  return with_owner_creature(c, [&](const creature_record& me) -> int16_t {
    const int16_t t = me.target;
    return creature_slot_in_range(t) && char_ok(creatures[t]) && char_on_current_layer(creatures[t]) &&
                   chars_are_enemies(c.r.owner, t)
               ? 1
               : 0;
  });
}
int16_t f_get_target(function_call& c) {
  return with_owner_creature(c, [](const creature_record& me) { return me.target; });
}
int16_t f_my_group(function_call& c) {
  return with_owner_creature(c, [&](const creature_record&) { return what_group_in(c.r.owner); });
}
int16_t f_my_dist_from_start(function_call& c) {
  return with_owner_creature(c, [](const creature_record& me) {
    const point start = tile_of(me.start_loc);
    return to_short(dist_approx(me.body.tile.x, me.body.tile.y, start.x, start.y));
  });
}
int16_t f_friendly_target_ok(function_call& c) {
  return with_owner_creature(c, [](const creature_record& me) -> int16_t {
    const int16_t t = me.friend_target;
    return creature_slot_in_range(t) && char_on_current_layer(creatures[t]) ? 1 : 0;
  });
}
int16_t f_who_shot_me(function_call& c) {
  return with_owner_creature(c, [](const creature_record& me) { return me.last_attacker; });
}
int16_t f_my_ap(function_call& c) {
  return with_owner_creature(
      c, [](const creature_record& me) { return is_combat() ? static_cast<int16_t>(me.ap / 1000) : int16_t{10}; });
}
int16_t f_get_friend_target(function_call& c) {
  return with_owner_creature(c, [](const creature_record& me) { return me.friend_target; });
}
int16_t f_cutscene_can_proceed(function_call&) { return visible_actions_pending() ? 0 : 1; }
int16_t f_on_which_layer(function_call&) { return static_cast<int16_t>(current_zone_layer()); }

// ---- one parameter ----------------------------------------------------------------------------

// Creature x (-1 the owner creature), which the row has checked.
creature_record& creature_x(function_call& c) { return creatures[creature_arg(c.r, c.x())]; }
map_object_record& object_x(function_call& c) { return map_objects[object_arg(c.r, c.x())]; }

int16_t f_char_ok(function_call& c) { return creature_slot_in_range(c.x()) && char_ok(creatures[c.x()]) ? 1 : 0; }
int16_t f_what_group_in(function_call& c) { return what_group_in(static_cast<int16_t>(creature_arg(c.r, c.x()))); }
int16_t f_num_chars_in_group(function_call& c) { return num_chars_in_group(c.x()); }
int16_t f_get_attitude(function_call& c) { return creature_x(c).attitude; }
int16_t f_object_type(function_call& c) { return object_x(c).type; }
int16_t f_creature_type(function_call& c) {
  const creature_record& cr = creature_x(c);
  if (!char_ok(cr)) {
    add_log_line("Error: Called for creature type of dead creature.", log_normal);
    return call_error(c, function_table_1);
  }
  return cr.type;
}
int16_t f_has_spec_item(function_call& c) {
  const int16_t held = party.special_items[c.x()];
  return held < 1 ? int16_t{0} : held;
}
int16_t f_get_stat_total(function_call& c) { return get_stat_total(c.x()); }
int16_t f_get_courage(function_call& c) { return creature_x(c).courage; }
int16_t f_get_strategy(function_call& c) { return creature_x(c).strategy; }
int16_t f_get_aggression(function_call& c) { return creature_x(c).aggression; }
int16_t f_pay_coins(function_call& c) {
  if (party.coins < c.x()) return 0;
  // A negative amount adds coins; the purse still holds no more than its limit.
  party.coins = clamp_int(0, max_party_coins, party.coins - c.x());
  return 1;
}
int16_t f_party_has_item(function_call& c) { return take_item(c.x(), false, false) ? 1 : 0; }
int16_t f_take_all_of_item(function_call& c) {
  // One at a time; the count is bounded by what can be carried.
  int16_t taken = 0;
  while (taken < 32767 && take_item(c.x(), false, true)) ++taken;
  return taken;
}
int16_t f_party_has_item_equip(function_call& c) { return take_item(c.x(), true, false) ? 1 : 0; }
int16_t f_get_level(function_call& c) { return creature_x(c).level; }
int16_t f_zone_clear(function_call& c) {
  const int zone = c.x() == -1 ? party.current_zone : c.x();
  if (zone < 0 || zone >= num_zones) return call_error(c, function_table_1);
  return party.zone_states[zone] == 3 ? 1 : 0;
}
int16_t f_can_see_char(function_call& c) {
  if (!creature_slot_in_range(c.r.owner)) return call_error(c, function_table_1);
  if (c.x() >= group_who_base)
    return group_member_seen_by(c.r.owner, c.x() - group_who_base, present_one::member) ? 1 : 0;
  const int seen = creature_arg(c.r, c.x());
  return sees_within_8_tiles(c.r.owner, seen, seen) ? 1 : 0;
}
// Zone creature start x lives in slot x + 8; summon_creature brings it to the owner.
int16_t f_spawn_creature(function_call& c) {
  return spawn_creature(static_cast<int16_t>(c.x() + party_slots), -1) ? 1 : 0;
}
int16_t f_summon_creature(function_call& c) {
  if (!creature_slot_in_range(c.r.owner)) return call_error(c, function_table_1);
  return spawn_creature(static_cast<int16_t>(c.x() + party_slots), c.r.owner) ? 1 : 0;
}
int16_t f_creature_on_obj(function_call& c) { return creature_on_obj(object_x(c).body.box); }
int16_t f_get_memory_cell(function_call& c) {
  if (c.r.kind == script_kind_creature && creature_slot_in_range(c.r.owner))
    return creatures[c.r.owner].memory_cells[c.x()];
  if (c.r.kind == script_kind_object && object_slot_in_range(c.r.owner))
    return map_objects[c.r.owner].memory_cells[c.x()];
  return call_error(c, function_table_1);
}
int16_t f_dist_to_char(function_call& c) {
  const map_body* body = owner_body(c.r);
  if (body == nullptr) return call_error(c, function_table_1);
  return tile_distance(body->tile, creatures[c.x()].body.tile);
}
// get_nearest_char and the filtered ones (0-5 in the order of the table).
int16_t nearest_char(function_call& c, int16_t filter) {
  int16_t out = 0;
  if (c.r.kind == script_kind_object && object_slot_in_range(c.r.owner))
    return get_nearest_char_to_object(map_objects[c.r.owner], c.x(), &out, filter, false);
  if (c.r.kind != script_kind_creature || !creature_slot_in_range(c.r.owner)) return call_error(c, function_table_1);
  return get_nearest_char(static_cast<int16_t>(c.r.owner), c.x(), &out, filter);
}
int16_t f_get_nearest_char(function_call& c) { return nearest_char(c, 0); }
int16_t f_get_nearest_good_char(function_call& c) { return nearest_char(c, 1); }
int16_t f_get_nearest_evil_char(function_call& c) { return nearest_char(c, 2); }
int16_t f_get_nearest_like_char(function_call& c) { return nearest_char(c, 3); }
int16_t f_get_nearest_hate_char(function_call& c) { return nearest_char(c, 4); }
int16_t f_get_nearest_party_char(function_call& c) { return nearest_char(c, 5); }
int16_t f_get_attack_bonus(function_call& c) { return creature_x(c).attack_bonus; }
int16_t f_party_dist_to_nav(function_call& c) {
  // From the nav point's tile centre.
  const point p = nav_point(c.x());
  return to_short(party_dist_approx(p.x * 256 + 128, p.y * 256 + 128) / 256);
}
int16_t f_get_vitality(function_call& c) { return creature_x(c).vitality; }
int16_t f_char_loc_x(function_call& c) { return to_short(creature_x(c).body.tile.x); }
int16_t f_char_loc_y(function_call& c) { return to_short(creature_x(c).body.tile.y); }

// run_hardcode: the campaign's special actions by code; the answer is always 0.
int16_t f_run_hardcode(function_call& c) {
  const int code = c.x();
  const int16_t lowest = party.misc_words[misc_lowest_difficulty];
  const bool cheated = party.misc_words[misc_cheat_used] != 0;
  switch (code) {
    case 1:
      if (lowest >= 2 && !cheated) award_medal(27);
      break;
    case 2:
      if (lowest >= 3 && !cheated) award_medal(28);
      break;
    case 4: main_pc_launch_special_abil(); break;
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

// friends_nearby, enemies_nearby: the other creatures on the layer within x tiles of the owner
// that it can see, of its side or its enemies.
int16_t creatures_nearby(function_call& c, bool enemies) {
  // A zone script's owner is a zone number and an object script's an object slot: there is no
  // creature to count around, and no one is counted.
  if (c.r.kind == script_kind_zone || c.r.kind == script_kind_object) return 0;
  if (!creature_slot_in_range(c.r.owner)) return call_error(c, function_table_1);
  const creature_record& me = creatures[c.r.owner];
  const int32_t reach = 256 * static_cast<int32_t>(c.x());
  int16_t count = 0;
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (n == c.r.owner || !char_is_present(n)) continue;
    const point p = creatures[n].body.position;
    if (dist_approx(me.body.position.x, me.body.position.y, p.x, p.y) > reach) continue;
    if (chars_are_enemies(c.r.owner, n) != enemies || !can_see_char(me, n)) continue;
    ++count;
  }
  return count;
}
int16_t f_friends_nearby(function_call& c) { return creatures_nearby(c, false); }
int16_t f_enemies_nearby(function_call& c) { return creatures_nearby(c, true); }
int16_t f_get_summon_level(function_call& c) { return creature_x(c).summon_level; }
int16_t f_get_health(function_call& c) { return creature_x(c).health; }
int16_t f_get_max_health(function_call& c) { return creature_x(c).max_health; }
int16_t f_num_of_item(function_call& c) { return num_of_item(c.x()); }
int16_t f_get_obj_tool_difficulty(function_call& c) { return object_x(c).tool_difficulty; }
int16_t f_get_obj_num_tools_needed(function_call& c) { return get_obj_num_tools_needed(object_x(c)); }
int16_t f_pc_can_disarm_obj(function_call& c) {
  return num_of_item(14) >= get_obj_num_tools_needed(object_x(c)) ? 1 : 0;
}
int16_t f_get_highest_stat(function_call& c) {
  int16_t slot = -1;
  return get_highest_stat(c.x(), &slot);
}
int16_t f_char_in_party(function_call& c) { return char_in_party(c.x()); }
// Trap level to the experience level its disarming is worth.
int16_t f_trap_lev_to_xp_lev(function_call& c) {
  static constexpr int16_t table[10] = {4, 4, 4, 5, 7, 12, 14, 16, 18, 20};
  const int x = c.x();
  if (x < 0) return 4;  // below the table: as its first row
  if (x < 10) return table[x];
  if (x < 18) return static_cast<int16_t>(22 + (x - 10));
  return 30;
}
int16_t f_random_group_member(function_call& c) { return random_group_member(c.x()); }

// ---- two parameters ---------------------------------------------------------------------------

int16_t f_get_flag(function_call& c) { return get_flag(c.x(), c.y()); }
int16_t f_char_in_group(function_call& c) {
  return char_in_group(static_cast<int16_t>(creature_arg(c.r, c.x())), c.y()) ? 1 : 0;
}
int16_t f_tick_difference(function_call& c) {
  // The counter wraps at 10000.
  return to_short(c.y() < c.x() ? c.y() - c.x() + 10000 : c.y() - c.x());
}
int16_t f_get_char_status(function_call& c) { return creature_x(c).statuses[c.y()]; }
int16_t f_dist_to_nav_point(function_call& c) {
  return tile_distance(creatures[creature_arg_negative_owner(c.r, c.x())].body.tile, nav_point(c.y()));
}
int16_t f_can_detect_char(function_call& c) {
  const map_body* body = owner_body(c.r);
  if (body == nullptr) return call_error(c, function_table_2);
  const int16_t x = c.x();
  const int32_t d = char_is_present(x) ? tile_distance(body->tile, creatures[x].body.tile) : absent_distance;
  if (d > c.y()) return 0;
  if (c.r.kind == script_kind_creature) return can_see_char(creatures[c.r.owner], x) ? 1 : 0;
  return object_can_see_rect(map_objects[c.r.owner], creatures[x].body.box) ? 1 : 0;
}
int16_t f_party_near_nav(function_call& c) {
  const point p = nav_point(c.x());
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_is_active(n) && tile_distance(creatures[n].body.tile, p) > c.y()) return 0;
  return 1;
}
int16_t f_get_stat(function_call& c) { return get_stat(creature_x(c), c.y()); }
int16_t f_return_to_start(function_call& c) {
  return for_each_actor(c, function_table_2, [&](int16_t who, const creature_record& cr) -> int16_t {
    const point start = world_to_tile(cr.start_loc.x, cr.start_loc.y);
    if (!farther_than(who, start, c.y())) return 1;
    if (char_is_moving(cr)) return 0;
    return start_move_to_loc(who, cr.start_loc.x, cr.start_loc.y, 1, 1, 1, -1) ? 0 : 1;
  });
}
int16_t f_swap_item_to_item(function_call& c) {
  // An empty item slot (type -1) holds no item to swap: a negative type matches nothing, so no
  // item is ever made out of an empty slot, nor in a party slot without a member.
  if (c.x() < 0) return 0;
  bool changed = false;
  for (int n = 0; n < party_slots; ++n) {
    for (item_record& item : creatures[n].items) {
      if (item.type != c.x()) continue;
      item.type = c.y();
      changed = true;
      break;
    }
  }
  return changed ? 1 : 0;
}
int16_t f_char_can_see_char(function_call& c) {
  if (c.x() >= group_who_base) return group_member_seen_by(c.y(), c.x() - group_who_base, present_one::seer) ? 1 : 0;
  return sees_within_8_tiles(c.y(), c.x(), c.y()) ? 1 : 0;
}

// ---- three parameters ---------------------------------------------------------------------------

int16_t f_get_ran(function_call& c) { return get_ran(c.x(), c.y(), c.z()); }
// A tile of layer x (negative: the current one) of the current zone, or null when the current
// layer is bad.
const zone_map* tile_layer(function_call& c) {
  const int layer = c.x() < 0 ? current_zone_layer() : c.x();
  if (layer < 0 || layer >= zone_layers) return nullptr;
  return &current_zone_record.maps[layer];
}
int16_t f_get_terrain(function_call& c) {
  const zone_map* m = tile_layer(c);
  return m != nullptr ? m->terrain[c.y()][c.z()] : call_error(c, function_table_3);
}
int16_t f_get_floor(function_call& c) {
  const zone_map* m = tile_layer(c);
  return m != nullptr ? int16_t{m->floor[c.y()][c.z()]} : call_error(c, function_table_3);
}
// Floor-layer bit x of tile (y, z) of the current layer: 0 for a bit outside 0-7, 1 for a tile
// off the map (the drawing's rule).
int16_t f_get_floor_layer(function_call& c) {
  const int bit = c.x(), x = c.y(), y = c.z();
  if (bit < 0 || bit > 7) return 0;
  const int layer = current_zone_layer();
  if (layer < 0 || layer >= zone_layers || x < 0 || x >= zone_tiles || y < 0 || y >= zone_tiles) return 1;
  return (current_zone_record.maps[layer].floor_layer[x][y] >> bit) & 1;
}
int16_t f_follow_path(function_call& c) {
  return for_each_actor(c, function_table_3, [&](int16_t who, creature_record&) -> int16_t {
    return follow_path(who, c.y(), c.z()) ? 1 : 0;
  });
}
int16_t f_approach_char(function_call& c) {
  const int16_t y = c.y();
  return for_each_actor(c, function_table_3, [&](int16_t who, creature_record& cr) -> int16_t {
    if (!char_is_present(y) || !farther_than(who, creatures[y].body.tile, c.z())) return 1;
    if (char_is_moving(cr) && get_ran(1, 0, 100) < 50) return 0;
    return approach_char(who, y) ? 0 : 1;
  });
}
int16_t f_approach_object(function_call& c) {
  const map_object_record& o = map_objects[c.y()];
  return for_each_actor(c, function_table_3, [&](int16_t who, creature_record& cr) -> int16_t {
    if (!object_on_current_layer(o) || !farther_than(who, o.body.tile, c.z())) return 1;
    if (char_is_moving(cr)) return 0;
    return approach_char(who, static_cast<int16_t>(c.y() + 1000)) ? 0 : 1;
  });
}
int16_t f_approach_nav_point(function_call& c) {
  const int16_t y = c.y();
  return for_each_actor(c, function_table_3, [&](int16_t who, creature_record& cr) -> int16_t {
    if (y < 0 || y >= zone_named_locs) return 1;
    const point nav = nav_point(y);
    if (nav.x < 1 || !farther_than(who, nav, c.z())) return 1;
    if (char_is_moving(cr)) return 0;
    walk_to_tile(who, nav);
    return 0;
  });
}
int16_t f_move_to_loc(function_call& c) {
  const point to{c.y(), c.z()};
  return for_each_actor(c, function_table_3, [&](int16_t who, creature_record& cr) -> int16_t {
    if (!char_is_present(who) || !farther_than(who, to, 1)) return 1;
    if (char_is_moving(cr)) return 0;
    walk_to_tile(who, to);
    return 0;
  });
}
int16_t f_maintain_dist_to_char(function_call& c) {
  const int16_t y = c.y(), z = c.z();
  return for_each_actor(c, function_table_3, [&](int16_t who, creature_record& cr) -> int16_t {
    if (!char_is_present(y)) return 1;
    const int d = tile_distance(cr.body.tile, creatures[y].body.tile);
    if (d >= z - 1 && d <= z + 1) return 1;
    if (char_is_moving(cr)) return 0;
    const point at = creatures[y].body.position;
    return maintain_dist_to_char(who, at.x, at.y, z) ? 0 : 1;
  });
}
int16_t f_flee_char(function_call& c) {
  const int16_t y = c.y(), z = c.z();
  return for_each_actor(c, function_table_3, [&](int16_t who, creature_record& cr) -> int16_t {
    if (!char_is_present(y) || farther_than(who, creatures[y].body.tile, z - 1)) return 1;
    if (char_is_moving(cr)) return 0;
    return flee_char(who, y, static_cast<int16_t>(z - 2), false) ? 1 : 0;
  });
}
// get_foe_target, get_friendly_target: a creature found becomes the actor's target or friendly
// target.
int16_t find_target(function_call& c, bool foe) {
  return for_each_actor(c, function_table_3, [&](int16_t who, creature_record& cr) -> int16_t {
    int16_t out = 0;
    const int16_t found = get_foe_target(who, c.y(), foe, c.z(), &out);
    if (found < 0) return 0;
    (foe ? cr.target : cr.friend_target) = found;
    return 1;
  });
}
int16_t f_get_foe_target(function_call& c) { return find_target(c, true); }
int16_t f_get_friendly_target(function_call& c) { return find_target(c, false); }
int16_t f_dist_to_zone_loc(function_call& c) {
  const point to{c.y(), c.z()};
  if (c.x() >= group_who_base) {
    // Each standing member in member order, the last one's distance counting. A group with
    // nobody standing is nowhere near, as a creature that is not present.
    int16_t result = absent_distance;
    for (int16_t n = 0; n < creature_group_size; ++n) {
      const int16_t m = get_group_member(static_cast<int16_t>(c.x() - group_who_base), n);
      if (m >= 0) result = tile_distance(creatures[m].body.tile, to);
    }
    return result;
  }
  return tile_distance(creatures[creature_arg_negative_owner(c.r, c.x())].body.tile, to);
}

// ---- locations ------------------------------------------------------------------------------------

point l_character_loc(function_call& c) {
  if (char_ok(creatures[c.x()])) return creatures[c.x()].body.tile;
  call_error(c, function_table_location);
  return point{-1, -1};
}
point l_my_loc(function_call& c) {
  if (creature_slot_in_range(c.r.owner)) return creatures[c.r.owner].body.tile;
  call_error(c, function_table_location);
  return point{-1, -1};
}

// ---- the tables -----------------------------------------------------------------------------------

constexpr function_row no_parameter_rows[] = {
    value_function("difficulty", 0, entered<f_difficulty>),
    value_function("current_unlock_strength", 1, entered<f_current_unlock_strength>),
    value_function("random_party_member", 2, entered<f_random_party_member>),
    value_function("is_group", 3, entered<f_is_group>),
    value_function("is_combat", 4, entered<f_is_combat>),
    value_function("get_crime_level", 5, entered<f_zero>),
    value_function("coins_amount", 6, entered<f_coins_amount>),
    value_function("get_current_tick", 7, entered<f_get_current_tick>),
    value_function("current_personality", 8, entered<f_current_personality>, {}, serves_dialogue),
    value_function("current_zone", 9, entered<f_current_zone>),
    creatures_and_objects(value_function("dist_to_party", 10, entered<f_dist_to_party>)),
    creatures_and_objects(value_function("am_i_doing_action", 11, entered<f_am_i_doing_action>)),
    creatures_and_objects(value_function("my_current_message", 12, entered<f_my_current_message>)),
    creatures_and_objects(value_function("my_number", 13, entered<f_my_number>)),
    creatures_and_objects(value_function("my_loc_x", 14, entered<f_my_loc_x>)),
    creatures_and_objects(value_function("my_loc_y", 15, entered<f_my_loc_y>)),
    creatures_alone(value_function("target_ok", 20, entered<f_target_ok>)),
    creatures_alone(value_function("get_target", 21, entered<f_get_target>)),
    creatures_alone(value_function("my_group", 22, entered<f_my_group>)),
    creatures_alone(value_function("my_dist_from_start", 23, entered<f_my_dist_from_start>)),
    creatures_alone(value_function("friendly_target_ok", 24, entered<f_friendly_target_ok>)),
    creatures_alone(value_function("who_shot_me", 25, entered<f_who_shot_me>)),
    creatures_alone(value_function("my_ap", 26, entered<f_my_ap>)),
    creatures_alone(value_function("get_friend_target", 27, entered<f_get_friend_target>)),
    value_function("cutscene_can_proceed", 31, entered<f_cutscene_can_proceed>),
    value_function("on_which_layer", 32, entered<f_on_which_layer>),
};

constexpr function_row one_parameter_rows[] = {
    value_function("char_ok", 0, entered<f_char_ok>),
    value_function("what_group_in", 1, entered<f_what_group_in>, {creature_or_owner(0)}),
    value_function("num_chars_in_group", 2, entered<f_num_chars_in_group>),
    value_function("get_attitude", 3, entered<f_get_attitude>, {creature_or_owner(0)}),
    value_function("object_type", 4, entered<f_object_type>, {object_or_owner(0)}),
    value_function("creature_type", 5, entered<f_creature_type>, {creature_or_owner(0)}),
    value_function("has_spec_item", 6, entered<f_has_spec_item>, {in_table(0, num_special_items)}),
    value_function("get_stat_total", 7, entered<f_get_stat_total>, {statistic(0)}),
    value_function("get_courage", 8, entered<f_get_courage>, {creature_or_owner(0)}),
    value_function("get_strategy", 9, entered<f_get_strategy>, {creature_or_owner(0)}),
    value_function("get_aggression", 10, entered<f_get_aggression>, {creature_or_owner(0)}),
    value_function("pay_coins", 11, entered<f_pay_coins>),
    value_function("party_has_item", 12, entered<f_party_has_item>),
    value_function("take_all_of_item", 13, entered<f_take_all_of_item>),
    value_function("get_level", 14, entered<f_get_level>, {creature_or_owner(0)}),
    value_function("zone_clear", 15, entered<f_zone_clear>,
                   {in_range(0, -1, num_zones - 1, refusal_style::call_error)}),
    value_function("can_see_char", 16, entered<f_can_see_char>, {holds(value_test::creature_owner_or_group, 0)},
                   serves_creature),
    value_function("spawn_creature", 17, entered<f_spawn_creature>, {in_table(0, zone_creature_starts)}),
    value_function("creature_on_obj", 18, entered<f_creature_on_obj>, {object_or_owner(0)}),
    value_function("party_has_item_equip", 19, entered<f_party_has_item_equip>),
    creatures_and_objects(
        value_function("get_memory_cell", 20, entered<f_get_memory_cell>, {in_table(0, memory_cell_count)})),
    creatures_and_objects(value_function("dist_to_char", 21, entered<f_dist_to_char>, {creature_slot(0)})),
    creatures_and_objects(value_function("get_nearest_char", 22, entered<f_get_nearest_char>)),
    creatures_and_objects(value_function("get_nearest_good_char", 23, entered<f_get_nearest_good_char>)),
    creatures_and_objects(value_function("get_nearest_evil_char", 24, entered<f_get_nearest_evil_char>)),
    creatures_and_objects(value_function("get_nearest_like_char", 25, entered<f_get_nearest_like_char>)),
    creatures_and_objects(value_function("get_nearest_hate_char", 26, entered<f_get_nearest_hate_char>)),
    creatures_and_objects(value_function("get_nearest_party_char", 27, entered<f_get_nearest_party_char>)),
    creatures_and_objects(value_function("summon_creature", 28, entered<f_summon_creature>,
                                         {in_table(0, zone_creature_starts)}, serves_creature)),
    creatures_and_objects(value_function("get_attack_bonus", 29, entered<f_get_attack_bonus>, {creature_or_owner(0)})),
    value_function("party_dist_to_nav", 30, entered<f_party_dist_to_nav>, {nav_point_number(0)}),
    value_function("get_vitality", 31, entered<f_get_vitality>, {creature_or_owner(0)}),
    value_function("char_loc_x", 32, entered<f_char_loc_x>, {creature_or_owner(0)}),
    value_function("char_loc_y", 33, entered<f_char_loc_y>, {creature_or_owner(0)}),
    value_function("run_hardcode", 34, entered<f_run_hardcode>),
    value_function("friends_nearby", 40, entered<f_friends_nearby>, {}, serves_owner_state),
    value_function("enemies_nearby", 41, entered<f_enemies_nearby>, {}, serves_owner_state),
    value_function("get_summon_level", 49, entered<f_get_summon_level>, {creature_or_owner(0)}),
    value_function("get_health", 50, entered<f_get_health>, {creature_or_owner(0)}),
    value_function("get_max_health", 51, entered<f_get_max_health>, {creature_or_owner(0)}),
    value_function("num_of_item", 52, entered<f_num_of_item>, {in_range(0, 0, INT16_MAX, refusal_style::call_error)}),
    value_function("get_obj_tool_difficulty", 53, entered<f_get_obj_tool_difficulty>, {object_or_owner(0)}),
    value_function("get_obj_num_tools_needed", 54, entered<f_get_obj_num_tools_needed>, {object_or_owner(0)}),
    value_function("pc_can_disarm_obj", 55, entered<f_pc_can_disarm_obj>, {object_or_owner(0)}),
    value_function("get_highest_stat", 56, entered<f_get_highest_stat>, {statistic(0)}),
    value_function("char_in_party", 57, entered<f_char_in_party>),
    value_function("trap_lev_to_xp_lev", 58, entered<f_trap_lev_to_xp_lev>),
    value_function("random_group_member", 59, entered<f_random_group_member>),
};

constexpr function_row two_parameter_rows[] = {
    value_function("get_sdf", 0, entered<f_get_flag>, {readable_flag(0)}),
    value_function("char_in_group", 1, entered<f_char_in_group>,
                   {creature_or_owner(0), in_table(1, num_creature_groups)}),
    value_function("get_flag", 2, entered<f_get_flag>, {readable_flag(0)}),
    value_function("tick_difference", 3, entered<f_tick_difference>),
    value_function("get_char_status", 6, entered<f_get_char_status>, {creature_or_owner(0), in_table(1, status_count)}),
    value_function("dist_to_nav_point", 7, entered<f_dist_to_nav_point>,
                   {holds(value_test::creature_or_negative_owner, 0), nav_point_number(1)}),
    value_function("gf", 8, entered<f_get_flag>, {readable_flag(0)}),
    value_function("can_detect_char", 9, entered<f_can_detect_char>, {creature_slot(0)}, serves_owner_on_map),
    value_function("party_near_nav", 10, entered<f_party_near_nav>, {nav_point_number(0)}),
    value_function("get_stat", 11, entered<f_get_stat>, {creature_or_owner(0), statistic(1)}),
    value_function("return_to_start", 20, entered<f_return_to_start>, {actor(0)}),
    // The new type must be an item type: anything else would leave an item that is no item.
    value_function("swap_item_to_item", 21, entered<f_swap_item_to_item>, {in_table(1, item_type_count)}),
    value_function("char_can_see_char", 22, entered<f_char_can_see_char>,
                   {creature_slot(1), holds(value_test::creature_or_group, 0)}),
};

constexpr function_row three_parameter_rows[] = {
    value_function("get_ran", 0, entered<f_get_ran>,
                   {in_range(0, INT16_MIN, max_script_dice, refusal_style::call_error)}),
    // Never implemented: a call error wherever they are called.
    value_function("middle_num", 1, entered<f_zero>, {}, serves_none),
    value_function("last_num", 2, entered<f_zero>, {}, serves_none),
    value_function("get_terrain", 3, entered<f_get_terrain>,
                   {in_range(0, INT16_MIN, zone_layers - 1, refusal_style::call_error), holds(value_test::tile, 1)}),
    value_function("get_floor", 4, entered<f_get_floor>,
                   {in_range(0, INT16_MIN, zone_layers - 1, refusal_style::call_error), holds(value_test::tile, 1)}),
    value_function("get_floor_layer", 5, entered<f_get_floor_layer>),
    value_function("follow_path", 20, entered<f_follow_path>, {actor(0)}),
    value_function("approach_char", 21, entered<f_approach_char>, {creature_slot(1), actor(0)}),
    value_function("approach_object", 22, entered<f_approach_object>, {in_table(1, map_object_slot_count), actor(0)}),
    value_function("approach_nav_point", 23, entered<f_approach_nav_point>, {actor(0)}),
    value_function("move_to_loc", 24, entered<f_move_to_loc>, {actor(0)}),
    value_function("maintain_dist_to_char", 25, entered<f_maintain_dist_to_char>, {creature_slot(1), actor(0)}),
    value_function("flee_char", 26, entered<f_flee_char>, {creature_slot(1), actor(0)}),
    value_function("get_foe_target", 27, entered<f_get_foe_target>, {actor(0)}),
    value_function("get_friendly_target", 28, entered<f_get_friendly_target>, {actor(0)}),
    value_function("dist_to_zone_loc", 29, entered<f_dist_to_zone_loc>, {holds(value_test::actor_in_groups, 0)}),
};

constexpr function_row location_rows[] = {
    location_function("character_loc", 0, entered_location<l_character_loc>, {creature_slot(0)}),
    location_function("my_loc", 1, entered_location<l_my_loc>, {}, serves_creature),
};

// A refused argument is the call error, or for the flag functions their own line without the
// flag: no function row may tell a refusal otherwise.
template <size_t N>
constexpr bool refusals_told_as_functions_tell(const function_row (&rows)[N]) {
  for (const function_row& row : rows)
    for (const argument_check& c : row.checks)
      if (c.style != refusal_style::call_error && c.style != refusal_style::unflagged_line) return false;
  return true;
}
static_assert(refusals_told_as_functions_tell(no_parameter_rows) &&
              refusals_told_as_functions_tell(one_parameter_rows) &&
              refusals_told_as_functions_tell(two_parameter_rows) &&
              refusals_told_as_functions_tell(three_parameter_rows) && refusals_told_as_functions_tell(location_rows));

// A table laid out by number, from its rows: a number no function has holds an empty row.
template <int Table, size_t N>
constexpr auto by_number(const function_row (&rows)[N]) {
  constexpr size_t Size = function_table_sizes[Table];
  std::array<function_row, Size> table{};
  for (function_row& empty : table) empty.run = entered<no_such_function<Table>>;
  for (const function_row& row : rows) {
    if (row.number < 0 || static_cast<size_t>(row.number) >= Size) throw "a function's number lies past its table";
    if (table[static_cast<size_t>(row.number)].name != nullptr) throw "two functions share a number";
    table[static_cast<size_t>(row.number)] = row;
  }
  return table;
}
constexpr auto no_parameter_table = by_number<function_table_0>(no_parameter_rows);
constexpr auto one_parameter_table = by_number<function_table_1>(one_parameter_rows);
constexpr auto two_parameter_table = by_number<function_table_2>(two_parameter_rows);
constexpr auto three_parameter_table = by_number<function_table_3>(three_parameter_rows);
constexpr auto location_table = by_number<function_table_location>(location_rows);

// ---- calls ------------------------------------------------------------------------------------------

// A call its row refuses, or one the quick path leaves to the whole check (a script of a kind
// the function may not serve, an argument test other than a range): checked in full, then run
// or refused. The answer of a refusal: 0 for a kind refusal from the no-parameter table, -1
// otherwise.
[[gnu::noinline]] int16_t checked_call(const function_row& row, int table, script_record& r, int line, int16_t x,
                                       int16_t y, int16_t z) {
  function_call c{r, line, {x, y, z}};
  const uint8_t kind = script_kind_bit(r.kind);
  if ((row.only & kind) == 0) {
    script_error(r, row.only_refusal, line, log_normal);
    return table == function_table_0 ? 0 : -1;
  }
  if ((row.needs & kind) == 0) return call_error(c, table);
  const argument_check* refused = first_refusal(row.checks, r.kind, c.args);
  if (refused == nullptr) return row.run(r, line, x, y, z);
  if (refused->style == refusal_style::unflagged_line) {
    add_log_line(compose_refusal(*refused, r.name, line, c.args, nullptr).text.c_str(), log_normal);
    return -1;
  }
  return call_error(c, table);
}

// Calls function `index` of `table` through its row. The evaluator calls functions at nearly
// every step of some scripts: a function serving the script's kind with ranges for its checks
// (nearly all) is checked and run here, its arguments kept in registers all the way to the
// handler; anything else goes to checked_call.
template <int Table>
[[gnu::always_inline]] inline int16_t call_function(const function_row* table_rows, int index, script_record& r,
                                                    int line, int16_t x, int16_t y, int16_t z) {
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(function_table_sizes[Table])) {
    function_call c{r, line, {x, y, z}};
    return call_error(c, Table);
  }
  const function_row& row = table_rows[index];
  if (row.quick == 0) return checked_call(row, Table, r, line, x, y, z);
  // Each argument against its range in one unsigned comparison: below low wraps past the span.
  const int16_t args[3] = {x, y, z};
  for (int a = 0; a < Table; ++a)
    if (static_cast<uint16_t>(args[a] - row.quick_low[a]) > row.quick_span[a])
      return checked_call(row, Table, r, line, x, y, z);
  return row.run(r, line, x, y, z);
}

}  // namespace

function_rows function_table_rows(int table) {
  switch (table) {
    case function_table_0: return {no_parameter_rows, static_cast<int>(std::size(no_parameter_rows))};
    case function_table_1: return {one_parameter_rows, static_cast<int>(std::size(one_parameter_rows))};
    case function_table_2: return {two_parameter_rows, static_cast<int>(std::size(two_parameter_rows))};
    case function_table_3: return {three_parameter_rows, static_cast<int>(std::size(three_parameter_rows))};
    case function_table_location: return {location_rows, static_cast<int>(std::size(location_rows))};
    default: return {nullptr, 0};
  }
}

const function_row* function_row_of(int table, int index) {
  if (table < 0 || table >= function_table_count || index < 0 || index >= function_table_sizes[table]) return nullptr;
  const function_row* rows[function_table_count] = {no_parameter_table.data(), one_parameter_table.data(),
                                                    two_parameter_table.data(), three_parameter_table.data(),
                                                    location_table.data()};
  const function_row& row = rows[table][index];
  return row.name != nullptr ? &row : nullptr;
}

const char* function_call_error_message(int table) {
  return table >= 0 && table < function_table_count ? call_error_messages[table] : nullptr;
}

const char* function_kind_refusal(int table, int index, int16_t kind) {
  const function_row* row = function_row_of(table, index);
  if (row == nullptr) return function_call_error_message(table);
  const uint8_t bit = script_kind_bit(kind);
  if ((row->only & bit) == 0) return row->only_refusal;
  if ((row->needs & bit) == 0) return call_error_messages[table];
  return nullptr;
}

const char* function_value_refusal(int table, int index, int16_t kind, const argument_cell* args,
                                   const uint8_t* literal) {
  const function_row* row = function_row_of(table, index);
  if (row == nullptr) return nullptr;
  for (const argument_check& c : row->checks) {
    bool known = true;
    for (int k = 0; literal != nullptr && k < checked_argument_count(c); ++k) known = known && literal[c.arg + k] != 0;
    if (!known || !argument_refused(c, kind, args)) continue;
    return c.style == refusal_style::unflagged_line ? c.what : call_error_messages[table];
  }
  return nullptr;
}

int16_t call_script_function0(script_record& r, int index, int line) {
  return call_function<function_table_0>(no_parameter_table.data(), index, r, line, 0, 0, 0);
}

int16_t call_script_function1(script_record& r, int index, int16_t x, int line) {
  return call_function<function_table_1>(one_parameter_table.data(), index, r, line, x, 0, 0);
}

int16_t call_script_function2(script_record& r, int index, int16_t x, int16_t y, int line) {
  return call_function<function_table_2>(two_parameter_table.data(), index, r, line, x, y, 0);
}

int16_t call_script_function3(script_record& r, int index, int16_t x, int16_t y, int16_t z, int line) {
  return call_function<function_table_3>(three_parameter_table.data(), index, r, line, x, y, z);
}

point call_location_function(script_record& r, int index, int16_t x, int line) {
  function_call c{r, line, {x, 0, 0}};
  const function_row* row = function_row_of(function_table_location, index);
  if (row == nullptr || function_kind_refusal(function_table_location, index, r.kind) != nullptr ||
      first_refusal(row->checks, r.kind, c.args) != nullptr) {
    call_error(c, function_table_location);
    return point{-1, -1};
  }
  return row->locate(r, line, x);
}
