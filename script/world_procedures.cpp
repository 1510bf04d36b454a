// Procedures 0-81 (see script/world_procedures.h).
//
// Numbers that a procedure uses as a table index are checked here, before the operation runs:
// a creature or object that the call names but that cannot be (a slot out of range, the owner
// of a script that has none) is the procedure call error, which stops the script; a table index
// out of range (zone, sound, status, ability, object type, ...) is one red line naming the
// script and the line, and the script goes on without that statement.
#include "script/world_procedures.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rules/zones.h"
#include "world/attached_effects.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/sfx.h"
#include "world/sound.h"
#include "render/text.h"
#include "rules/ability_engine.h"
#include "rules/behaviour.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/groups.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/shop_stock.h"
#include "rules/summoning.h"
#include "rules/nearby_effect_seam.h"
#include "rules/targets.h"
#include "world/dialogue_records.h"
#include "script/instances.h"
#include "script/object_script_seam.h"
#include "script/interpreter.h"
#include "script/procedures.h"
#include "script/script_errors.h"
#include "script/script_world.h"
#include "world/utilities.h"
#include "ui/inventory_screen.h"
#include "ui/screen_seam.h"
#include "rules/selection.h"
#include "ui/story_screens.h"
#include "ui/talk_screen.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/zone.h"
#include "world/message_log.h"

namespace {

enum : int {
  proc_print_num = 0,
  proc_print_nums = 1,
  proc_print_str = 2,
  proc_print_str_color = 3,
  proc_print_loc = 4,
  proc_end = 5,
  proc_set_dialogue_pic = 6,
  proc_begin_talk_mode = 7,
  proc_set_spec_item = 8,
  proc_alter_stat = 9,
  proc_run_object_animation = 11,
  proc_broadcast_char_message = 12,
  proc_broadcast_object_message = 13,
  proc_heal_nearby = 14,
  proc_damage_nearby = 15,
  proc_run_reverse_object_animation = 16,
  proc_open_container = 17,
  proc_close_container = 18,
  proc_shift_graphic = 19,
  proc_shift_destroyed_graphic = 20,
  proc_play_sound = 21,
  proc_pc_heard_sound = 22,
  proc_set_terrain_string = 23,
  proc_set_terrain_string_range = 24,
  proc_create_text_bubble = 25,
  proc_set_speed_level = 26,
  proc_set_memory_cell = 27,
  proc_play_sound_delay = 28,
  proc_pc_heard_sound_delay = 29,
  proc_fidget = 30,
  proc_set_facing = 31,
  proc_do_attack = 32,
  proc_set_foe_target = 33,
  proc_set_friend_target = 34,
  proc_kill_char = 35,
  proc_run_char_animation = 36,
  proc_deduct_ap = 37,
  proc_end_combat_turn = 38,
  proc_stop_moving = 39,
  proc_change_world_map = 40,
  proc_run_prison = 41,
  proc_sf = 42,
  proc_clean_off_particles = 43,
  proc_add_ability = 44,
  proc_set_floor_layer = 45,
  proc_mission_completed = 46,
  proc_respec_char = 47,
  proc_change_max_health = 48,
  proc_place_particle_num = 49,
  proc_status_nearby = 50,
  proc_set_light_level = 51,
  proc_alter_cooldowns = 52,
  proc_close_zone = 53,
  proc_shift_view_to_char = 54,
  proc_pause = 55,
  proc_set_view_center = 56,
  proc_run_a_char_animation = 57,
  proc_begin_sell_mode = 58,
  proc_change_level = 59,
  proc_set_flag = 60,
  proc_char_clear_action = 64,
  proc_kill_object = 65,
  proc_change_object_type = 66,
  proc_give_object_message = 67,
  proc_set_object_icon = 68,
  proc_set_object_destroyed_icon = 69,
  proc_give_char_message = 70,
  proc_set_attitude = 71,
  proc_set_char_status = 72,
  proc_set_courage = 73,
  proc_set_strategy = 74,
  proc_set_aggression = 75,
  proc_erase_char = 76,
  proc_set_name = 77,
  proc_set_level = 78,
  proc_alert_char = 79,
  proc_set_object_blockage = 80,
  proc_print_big_str = 81,
  last_world_procedure = 81,
};

// Scripts name creature group g as 1000 + g.
constexpr int group_base = 1000;
// The longest creature name (the record's field less its NUL).
constexpr size_t creature_name_chars = sizeof(creature_record::name) - 1;
// How far around an object a change of its light is worked into the light map (tiles).
constexpr int32_t light_edit_reach = 8;
// The terrain string of set_terrain_string stays while the party keeps within this many tiles.
constexpr int16_t terrain_string_default_range = 200;
// Sounds the container procedures play.
constexpr int16_t sound_container_open = 6;
constexpr int16_t sound_container_close = 7;
// A text bubble: its effect type and how high above the owner it rises.
constexpr int16_t sfx_text_bubble = 1000;
constexpr int16_t text_bubble_rise = 30;

// One call: the record, the procedure's line and its collected arguments.
struct call {
  script_record& r;
  int line;
  const procedure_args& a;
  int16_t n(int i) const { return a.values[i]; }
};

// "<script> Error: <what> out of range in line N." in red. The script is not flagged: the
// statement is skipped and the run goes on.
void bad_index(const call& c, const char* what) {
  add_log_line_parts_color(c.r.name, " Error: ", what, " out of range in line ", c.line, ".", log_red, 0);
}

// The text of string argument i: a literal, or a string variable (empty when it has no text).
std::string text_arg(const call& c, int i) {
  const int16_t v = c.a.values[i];
  if (c.a.kinds[i] == arg_literal) {
    if (v < 0 || static_cast<size_t>(v) >= c.r.literals.size()) return std::string();
    return c.r.literals[static_cast<size_t>(v)];
  }
  if (v < 0 || v >= string_variable_count || !c.r.string_texts[v]) return std::string();
  return *c.r.string_texts[v];
}

// The owner creature of a creature script, the owner object of an object script; -1 elsewhere.
int16_t owner_creature(const script_record& r) {
  return r.kind == script_kind_creature && creature_slot_in_range(r.owner) ? r.owner : int16_t{-1};
}
int16_t owner_object(const script_record& r) {
  return r.kind == script_kind_object && object_slot_in_range(r.owner) ? r.owner : int16_t{-1};
}

// The owner's map body in creature and object scripts; null in zone and dialogue scripts.
const map_body* owner_body(const script_record& r) {
  if (const int16_t c = owner_creature(r); c >= 0) return &creatures[c].body;
  if (const int16_t o = owner_object(r); o >= 0) return &map_objects[o].body;
  return nullptr;
}

// The owner's who-id: its creature slot, or its object slot + 1000.
int16_t owner_who(const script_record& r) {
  if (const int16_t c = owner_creature(r); c >= 0) return c;
  return static_cast<int16_t>(first_object_who + owner_object(r));
}

// The map object an argument names: -1 is the owner object, which only an object script has.
int object_or_owner(const script_record& r, int x) {
  if (x == -1) x = owner_object(r);
  return object_slot_in_range(x) ? x : -1;
}

// Applies `act` to the creature a character argument names: -1 the owner, 0-229 a slot, and
// 1000 + g each standing member of group g in member order. False, after the call error, when
// the number names no creature.
template <class F>
bool for_each_char(const call& c, int x, F&& act) {
  if (x >= group_base) {
    const int g = x - group_base;
    if (g >= num_creature_groups) {
      procedure_call_error(c.r, c.line);
      return false;
    }
    for (int16_t m = 0; m < creature_group_size; ++m) {
      const int16_t slot = get_group_member(static_cast<int16_t>(g), m);
      if (slot >= 0) act(slot);
    }
    return true;
  }
  const int slot = creature_or_owner(c.r, x);
  if (slot < 0) {
    procedure_call_error(c.r, c.line);
    return false;
  }
  act(static_cast<int16_t>(slot));
  return true;
}

// A target argument of set_foe_target and set_friend_target: -1 none, a creature slot, or a
// random standing member of group t - 1000. False when t names none of these.
bool resolve_target(const call& c, int t, int16_t& out) {
  if (t >= group_base) {
    if (t - group_base >= num_creature_groups) {
      bad_index(c, "Group");
      return false;
    }
    out = random_group_member(static_cast<int16_t>(t - group_base));
    return true;
  }
  if (t != -1 && !creature_slot_in_range(t)) {
    bad_index(c, "Target");
    return false;
  }
  out = static_cast<int16_t>(t);
  return true;
}

// Opens a conversation at the node with the tag: the owner creature speaks in a creature
// script, otherwise the zone, by its name, with no speaker.
void open_conversation(const script_record& r, int16_t tag, int16_t no_exit) {
  if (const int16_t owner = owner_creature(r); owner >= 0) {
    const creature_record& cr = creatures[owner];
    const std::string name(cr.name, strnlen(cr.name, sizeof cr.name));
    open_talk_screen(ui_mode, name.c_str(), owner, cr.spawn_code, tag, no_exit);
    return;
  }
  std::string zone_name;
  const int16_t zone = party.current_zone;
  if (zone >= 0 && zone < max_zones) {
    const char* name = campaign_header.zones[zone].name;
    zone_name.assign(name, strnlen(name, zone_name_chars));
  }
  open_talk_screen(ui_mode, zone_name.c_str(), -1, -1, tag, no_exit);
}

// A creature of the owner's procedures 36-39: only a creature script has one.
bool owner_creature_or_error(const call& c, int16_t& out) {
  out = owner_creature(c.r);
  if (out < 0) procedure_call_error(c.r, c.line);
  return out >= 0;
}

// Whether a sound number names a sound slot; a red line when not.
bool sound_ok(const call& c, int n) {
  if (n >= 0 && n < sound_slot_count) return true;
  bad_index(c, "Sound");
  return false;
}

// Kills or erases a creature. A slot that empties takes its script with it (the health rules
// free the slot); when that script is the one running, the interpreter stops it after this
// statement.
void kill_creature(int16_t slot, bool erase) { kill_char(slot, erase); }

// Procedures that act on a creature argument (C in the table), the creature's slot given.
bool run_char_procedure(const call& c, int index) {
  const int who = c.n(0);
  switch (index) {
    case proc_alter_stat:
      if (c.n(1) < 0 || c.n(1) >= stat_count) return procedure_call_error(c.r, c.line), true;
      for_each_char(c, who, [&](int16_t s) { alter_stat(creatures[s], c.n(1), c.n(2), true); });
      return true;
    case proc_set_speed_level:
      for_each_char(c, who, [&](int16_t s) {
        creatures[s].speed_level = static_cast<int16_t>(std::clamp<int>(c.n(1), -2, 1));
      });
      return true;
    case proc_set_memory_cell:
      if (c.n(1) < 0 || c.n(1) >= 10) return procedure_call_error(c.r, c.line), true;
      for_each_char(c, who, [&](int16_t s) { creatures[s].memory_cells[c.n(1)] = std::max<int16_t>(c.n(2), 0); });
      return true;
    case proc_fidget:
      for_each_char(c, who, [&](int16_t s) {
        creature_record& cr = creatures[s];
        if (!is_combat() || (get_ran(1, 0, 100) > 65 && !cutscene_running) || char_is_moving(cr)) {
          if (c.n(1) >= get_ran(1, 0, 100) && !cutscene_running) wander_randomly(s);
        } else {
          end_char_turn(cr);
        }
      });
      return true;
    case proc_set_facing:
      if (c.n(1) < 0 || c.n(1) > 7) return bad_index(c, "Facing"), true;
      for_each_char(c, who, [&](int16_t s) { creatures[s].facing = c.n(1); });
      return true;
    case proc_set_foe_target:
    case proc_set_friend_target: {
      const bool foe = index == proc_set_foe_target;
      for_each_char(c, who, [&](int16_t s) {
        int16_t t = -1;
        if (!resolve_target(c, c.n(1), t)) return;
        if (foe && t >= 0 && !chars_are_enemies(s, t)) t = -1;
        (foe ? creatures[s].target : creatures[s].friend_target) = t;
      });
      return true;
    }
    case proc_kill_char:
      for_each_char(c, who, [&](int16_t s) { kill_creature(s, c.n(1) != 0); });
      return true;
    case proc_clean_off_particles:
      for_each_char(c, who, [&](int16_t s) {
        for (attached_effect_record& e : creatures[s].effects) init_attached_effect(e);
      });
      return true;
    case proc_add_ability: {
      const int16_t slot = c.n(1), ability = c.n(2);
      if (slot < 0 || slot >= char_ability_slots) {
        print_message("Abil slot out of range.", 1);
        return true;
      }
      if (ability < -1 || ability >= num_abilities) return bad_index(c, "Ability"), true;
      for_each_char(c, who, [&](int16_t s) {
        creatures[s].abilities[slot].ability = ability;
        creatures[s].abilities[slot].level = c.n(3);
      });
      return true;
    }
    case proc_respec_char:
      for_each_char(c, who, [&](int16_t s) { respec_char(creatures[s]); });
      return true;
    case proc_change_max_health:
      for_each_char(c, who, [&](int16_t s) {
        creature_record& cr = creatures[s];
        cr.health_bonus = c.n(1);
        recalc_char_maxima(cr);
        cr.health = cr.max_health;
      });
      return true;
    case proc_place_particle_num:
      for_each_char(c, who, [&](int16_t s) {
        // Past the thirty attached-effect slots more particles find no room anyway.
        const int count = std::min<int>(c.n(3), attached_effect_slots);
        for (int k = 0; k < count; ++k) place_particle(creatures[s], c.n(1), c.n(2), 1, 0);
      });
      return true;
    case proc_alter_cooldowns:
      for_each_char(c, who, [&](int16_t s) {
        for (int16_t k = 0; k < char_ability_slots; ++k) alter_cooldowns(s, k, c.n(1));
      });
      return true;
    case proc_run_a_char_animation:
      for_each_char(c, who, [&](int16_t s) { run_char_animation(creatures[s], c.n(1), c.n(2), c.n(3)); });
      return true;
    case proc_char_clear_action:
      for_each_char(c, who, [&](int16_t s) { char_clear_action(creatures[s]); });
      return true;
    case proc_give_char_message:
      for_each_char(c, who, [&](int16_t s) { creatures[s].script_message = c.n(1); });
      return true;
    case proc_set_attitude:
      for_each_char(c, who, [&](int16_t s) {
        creature_record& cr = creatures[s];
        if (cr.attitude == c.n(1)) return;
        cr.attitude = c.n(1);
        cr.target = cr.friend_target = -1;
        update_char_blockage(s);
      });
      return true;
    case proc_set_char_status:
      if (c.n(1) < 0 || c.n(1) >= status_count) return bad_index(c, "Status"), true;
      for_each_char(c, who, [&](int16_t s) { set_char_status(s, c.n(2), c.n(1), true, false); });
      return true;
    case proc_set_courage:
      for_each_char(c, who, [&](int16_t s) { creatures[s].courage = c.n(1); });
      return true;
    case proc_set_strategy:
      for_each_char(c, who, [&](int16_t s) { creatures[s].strategy = c.n(1); });
      return true;
    case proc_set_aggression:
      for_each_char(c, who, [&](int16_t s) { creatures[s].aggression = c.n(1); });
      return true;
    case proc_erase_char:
      for_each_char(c, who, [&](int16_t s) { kill_creature(s, true); });
      return true;
    case proc_set_name: {
      // Cut to the name field: a long text must not run over the rest of the record.
      const std::string text = text_arg(c, 1).substr(0, creature_name_chars);
      for_each_char(c, who, [&](int16_t s) {
        char* name = creatures[s].name;
        std::memset(name, 0, sizeof creatures[s].name);
        std::memcpy(name, text.data(), text.size());
      });
      return true;
    }
    case proc_set_level:
      for_each_char(c, who, [&](int16_t s) {
        creature_record& cr = creatures[s];
        change_char_level(cr, static_cast<int16_t>(std::clamp<int>(c.n(1) - cr.level, INT16_MIN, INT16_MAX)));
      });
      return true;
    case proc_alert_char:
      for_each_char(c, who, [&](int16_t s) {
        creature_record& cr = creatures[s];
        const int16_t m = random_party_member();
        if (cr.target < 0 && m >= 0 && chars_are_enemies(s, m)) {
          cr.target = m;
          cr.alertness = 16;
        }
      });
      return true;
    default: return false;
  }
}

// Procedures on a map object argument (obj: -1 the owner object).
bool run_object_procedure(const call& c, int index) {
  const int o = object_or_owner(c.r, c.n(0));
  if (o < 0) return procedure_call_error(c.r, c.line), true;
  map_object_record& obj = map_objects[o];
  switch (index) {
    case proc_kill_object:
      kill_object(obj, c.n(1));
      // An erased object leaves the zone and its script with it (stopped after this statement
      // when it is the one running).
      if (obj.type < 0) delete_script(object_scripts[o]);
      return true;
    case proc_change_object_type:
      if (c.n(1) < 0 || c.n(1) >= object_type_count) return bad_index(c, "Object type"), true;
      change_object_type(obj, c.n(1));
      return true;
    case proc_give_object_message: obj.pending_script_message = c.n(1); return true;
    case proc_set_object_icon: obj.icon = c.n(1); return true;
    case proc_set_object_destroyed_icon: obj.destroyed_icon = c.n(1); return true;
    case proc_set_object_blockage: set_object_blockage(obj, c.n(1)); return true;
    default: return false;
  }
}

// Procedures of object scripts only, on the owner object.
bool run_owner_object_procedure(const call& c, int index) {
  const int16_t o = owner_object(c.r);
  if (o < 0) return procedure_call_error(c.r, c.line), true;
  map_object_record& obj = map_objects[o];
  switch (index) {
    case proc_run_object_animation: run_object_animation(obj, c.n(0), c.n(1), c.n(2)); return true;
    case proc_run_reverse_object_animation: run_reverse_object_animation(obj, c.n(0), c.n(1)); return true;
    case proc_close_container:
      --obj.icon;
      play_sound(sound_container_close);
      return true;
    case proc_shift_graphic: obj.icon = static_cast<int16_t>(obj.icon + c.n(0)); return true;
    case proc_shift_destroyed_graphic: obj.destroyed_icon = static_cast<int16_t>(obj.destroyed_icon + c.n(0)); return true;
    case proc_set_light_level: {
      obj.light_level = c.n(0);
      const point t = obj.body.tile;
      update_light_map(t.y - light_edit_reach, t.x - light_edit_reach, t.y + light_edit_reach, t.x + light_edit_reach);
      return true;
    }
    default: return false;
  }
}

// Procedures that act from the owner's position: creature and object scripts only.
bool run_owner_position_procedure(const call& c, int index) {
  const map_body* body = owner_body(c.r);
  if (body == nullptr) return procedure_call_error(c.r, c.line), true;
  const point at = body->position;
  const point tile = body->tile;
  switch (index) {
    case proc_broadcast_char_message: {
      const int16_t owner = owner_creature(c.r);
      const int16_t key = c.n(2) != 0 && owner >= 0 ? creatures[owner].attitude : int16_t{-1};
      broadcast_char_message(at.x, at.y, c.n(0), c.n(1), key);
      return true;
    }
    case proc_broadcast_object_message: broadcast_object_message(at.x, at.y, c.n(0), c.n(1)); return true;
    case proc_heal_nearby: heal_nearby(at.x, at.y, c.n(1), c.n(0), c.n(2)); return true;
    case proc_damage_nearby:
      if (c.n(2) < 0 || c.n(2) >= damage_type_count) return bad_index(c, "Damage type"), true;
      damage_nearby(at.x, at.y, c.n(1), c.n(0), c.n(2), c.n(3));
      return true;
    case proc_status_nearby:
      if (c.n(2) < 0 || c.n(2) >= status_count) return bad_index(c, "Status"), true;
      status_nearby(at.x, at.y, c.n(1), c.n(2), c.n(0), c.n(3));
      return true;
    case proc_pc_heard_sound:
      if (sound_ok(c, c.n(0))) pc_heard_sound(c.n(0), tile.x, tile.y);
      return true;
    case proc_pc_heard_sound_delay:
      if (sound_ok(c, c.n(0))) pc_heard_sound_delay(c.n(0), tile.x, tile.y, c.n(1));
      return true;
    case proc_create_text_bubble: {
      if (first_free_sfx() == nullptr) return true;
      const int16_t who = owner_who(c.r);
      remove_who_sfx(who, sfx_text_bubble);
      // make_sfx cuts the text to what a bubble holds.
      if (sfx_record* s = first_free_sfx())
        make_sfx(*s, sfx_text_bubble, who, at.x, at.y, 0, text_arg(c, 0).c_str(), text_bubble_rise, 0);
      return true;
    }
    default: return false;
  }
}

// Procedures of the owner creature (36-39); only creature scripts have one.
bool run_owner_creature_procedure(const call& c, int index) {
  int16_t owner = -1;
  if (!owner_creature_or_error(c, owner)) return true;
  creature_record& cr = creatures[owner];
  switch (index) {
    case proc_do_attack:
      if (!cutscene_running && !abil_is_locked() && !is_talking()) take_ai_combat_turn(owner);
      return true;
    case proc_run_char_animation: run_char_animation(cr, c.n(0), c.n(1), c.n(2)); return true;
    case proc_deduct_ap:
      if (is_combat()) deduct_char_ap(cr, int32_t{c.n(0)} * 1000);
      return true;
    case proc_end_combat_turn:
      if (is_combat()) deduct_char_ap(cr, 30000);
      return true;
    case proc_stop_moving:
      stop_char_moving(owner);
      cr.action = 0;
      return true;
    default: return false;
  }
}

// The SDF procedures: a bad flag is reported in the normal colour without flagging the script,
// and the run ends.
bool set_flag_procedure(const call& c) {
  if (flag_in_range(c.n(0), c.n(1))) {
    set_flag(c.n(0), c.n(1), c.n(2));
    return false;
  }
  add_log_line_parts_color(c.r.name, " Error: Bad SDF parameters in line ", "", "", c.line, ".", log_normal, 0);
  return true;
}

}  // namespace

bool run_world_procedure(script_record& record, int index, int line, const procedure_args& args, bool& ends_run) {
  if (index < 0 || index > last_world_procedure) return false;
  const call c{record, line, args};
  ends_run = false;
  switch (index) {
    case proc_print_num:
    case proc_print_nums:
      return false;  // the dispatcher's own
    case proc_print_str: print_message(text_arg(c, 0).c_str(), 1); return true;
    case proc_print_str_color: print_message(text_arg(c, 0).c_str(), c.n(1)); return true;
    case proc_print_loc: {
      const std::string text = "Debug location: " + std::to_string(args.locations[0].x) + " " +
                               std::to_string(args.locations[0].y);
      add_log_line(text.c_str(), log_debug);
      return true;
    }
    case proc_end:
      conversation.end_flag = 1;
      ends_run = true;
      return true;
    case proc_set_dialogue_pic: talk_state.portrait_graphic = c.n(0); return true;
    case proc_begin_talk_mode:
      open_conversation(record, c.n(0), 0);
      ends_run = true;
      return true;
    case proc_set_spec_item:
      if (c.n(0) < 0 || c.n(0) >= num_special_items) return ends_run = procedure_call_error(record, line), true;
      set_spec_item(c.n(0), c.n(1));
      return true;
    case proc_open_container: {
      const int16_t o = owner_object(record);
      if (o < 0) {
        ends_run = procedure_call_error(record, line);
        return true;
      }
      int16_t user = is_combat() ? active_combatant : get_selected_pc();
      if (user < 0) user = get_first_pc();
      open_container_screen(user, o, false);
      ++map_objects[o].icon;
      play_sound(sound_container_open);
      ends_run = true;
      return true;
    }
    case proc_play_sound:
      if (sound_ok(c, c.n(0))) play_sound(c.n(0));
      return true;
    case proc_play_sound_delay:
      if (sound_ok(c, c.n(0))) play_sound_delay(c.n(0), c.n(1));
      return true;
    case proc_set_terrain_string:
    case proc_set_terrain_string_range: {
      const int16_t range = index == proc_set_terrain_string ? terrain_string_default_range : c.n(1);
      const int16_t pc = get_first_pc();
      if (pc < 0) return true;
      const point t = creatures[pc].body.tile;
      set_terrain_string_range(text_arg(c, 0).c_str(), static_cast<int16_t>(t.x), static_cast<int16_t>(t.y), range);
      return true;
    }
    case proc_change_world_map: party.misc_words[misc_travel_map_a] = c.n(0); return true;
    case proc_run_prison: return true;
    case proc_sf:
    case proc_set_flag: ends_run = set_flag_procedure(c); return true;
    case proc_set_floor_layer:
      if (c.n(0) < 0 || c.n(0) >= zone_layers) return bad_index(c, "Layer"), true;
      if (c.n(3) < 0 || c.n(3) > 7) return bad_index(c, "Floor layer bit"), true;
      set_floor_layer(c.n(0), c.n(1), c.n(2), c.n(3), c.n(4));
      return true;
    case proc_mission_completed:
      // The companions (roles 10-14) who saw the mission through are counted in SDF row 100.
      for (int16_t role = 10; role <= 14; ++role)
        if (char_in_party(role) >= 0) inc_flag(sdf_row_campaign, role - 4, 1);
      return true;
    case proc_close_zone:
      if (c.n(0) != -1 && (c.n(0) < 0 || c.n(0) >= num_zones)) return bad_index(c, "Zone"), true;
      change_zone_state(c.n(0), 1);
      return true;
    case proc_shift_view_to_char: {
      const int16_t pc = get_main_pc();
      if (pc < 0) return true;
      set_view_center(creatures[pc].body.position.x, creatures[pc].body.position.y);
      build_draw_list();
      return true;
    }
    case proc_pause:
      if (c.n(0) > 0) wait_ms(c.n(0));
      return true;
    case proc_set_view_center: {
      if (c.n(0) < 0 || c.n(0) >= zone_tiles || c.n(1) < 0 || c.n(1) >= zone_tiles)
        return bad_index(c, "Tile"), true;
      const point p = get_tile_center(c.n(0), c.n(1));
      set_view_center(p.x, p.y);
      return true;
    }
    case proc_begin_sell_mode: {
      if (c.n(0) < 0 || c.n(0) >= num_shops) return bad_index(c, "Shop"), true;
      init_shop_stocks();
      const int16_t pc = get_first_pc();
      if (pc >= 0)
        open_inventory_screen(pc, creatures[pc].body.position.x, creatures[pc].body.position.y, 0, 1, c.n(0));
      ends_run = true;
      return true;
    }
    case proc_change_level: {
      const int16_t zone = c.n(0);
      if (zone < 0 || zone >= num_zones) return bad_index(c, "Zone"), true;
      // Requested only: the world tick leaves the zone once the script and any screen are done,
      // so no script is freed under the interpreter.
      pending_zone = zone;
      pending_zone_level = c.n(1);
      pending_zone_entry = c.n(2);
      if (c.n(3) > 0 && zone != 0 && zone != party.current_zone) open_choose_group_screen(c.n(3), c.n(4));
      return true;
    }
    case proc_print_big_str: {
      const std::string text = text_arg(c, 0) + std::to_string(c.n(1)) + text_arg(c, 2);
      print_message(text.c_str(), 1);
      return true;
    }
    default: break;
  }
  const uint32_t errors_before = record.error_count;
  bool handled = false;
  switch (index) {
    case proc_kill_object:
    case proc_change_object_type:
    case proc_give_object_message:
    case proc_set_object_icon:
    case proc_set_object_destroyed_icon:
    case proc_set_object_blockage: handled = run_object_procedure(c, index); break;
    case proc_run_object_animation:
    case proc_run_reverse_object_animation:
    case proc_close_container:
    case proc_shift_graphic:
    case proc_shift_destroyed_graphic:
    case proc_set_light_level: handled = run_owner_object_procedure(c, index); break;
    case proc_broadcast_char_message:
    case proc_broadcast_object_message:
    case proc_heal_nearby:
    case proc_damage_nearby:
    case proc_status_nearby:
    case proc_pc_heard_sound:
    case proc_pc_heard_sound_delay:
    case proc_create_text_bubble: handled = run_owner_position_procedure(c, index); break;
    case proc_do_attack:
    case proc_run_char_animation:
    case proc_deduct_ap:
    case proc_end_combat_turn:
    case proc_stop_moving: handled = run_owner_creature_procedure(c, index); break;
    default: handled = run_char_procedure(c, index); break;
  }
  // A call error flagged the script: its run ends here.
  if (record.error_count != errors_before && record.error_flag != 0) ends_run = true;
  return handled;
}
