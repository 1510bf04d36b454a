// Procedures 0-81 of the procedure table, each a row with its handler: printing, talk and
// dialogue, flags and special items, map objects, sounds and texts, the owner creature's
// behaviour, creature values and groups, views, zones and zone changes.
//
// What a procedure refuses is named in its row, not in its handler: a creature or object the
// call names but that cannot be (a slot out of range, the owner of a script that has none) is
// the procedure call error, which stops the script; a table index out of range (zone, sound,
// status, ability, object type, ...) is one red line naming the script and the line, and the
// script goes on without that statement.
#include <algorithm>
#include <cstring>
#include <string>

#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/sfx.h"
#include "render/text.h"
#include "rules/ability_engine.h"
#include "rules/behaviour.h"
#include "rules/combat.h"
#include "rules/groups.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/selection.h"
#include "rules/shop_stock.h"
#include "rules/summoning.h"
#include "rules/targets.h"
#include "rules/zones.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "script/instances.h"
#include "script/procedure_call.h"
#include "script/procedures.h"
#include "script/script_errors.h"
#include "script/script_world.h"
#include "ui/inventory_screen.h"
#include "ui/story_screens.h"
#include "ui/talk_screen.h"
#include "world/attached_effects.h"
#include "world/blockage.h"
#include "world/char_slots.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/dialogue_records.h"
#include "world/map_objects.h"
#include "world/message_log.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/sound.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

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

// ---- the values rows refuse ---------------------------------------------------------------------

constexpr argument_check sound_number(int arg) {
  return in_range(arg, 0, sound_slot_count - 1, refusal_style::out_of_range, "Sound");
}
constexpr argument_check status_number(int arg) {
  return in_range(arg, 0, status_count - 1, refusal_style::out_of_range, "Status");
}
// The flag procedures: a bad flag is told in the normal colour without flagging the script, and
// the run ends.
constexpr argument_check flag_number(int arg) {
  return holds(value_test::flag, arg, refusal_style::unflagged_line, " Error: Bad SDF parameters in line ");
}
// A creature a group procedure adds or takes away, and the group: -1 to 229, and 0-39 (a
// group off the table is refused as adding to a group refuses it).
constexpr argument_check group_member(int arg) { return holds(value_test::creature_or_owner, arg); }
constexpr argument_check group_number(int arg) {
  return in_range(arg, 0, num_creature_groups - 1, refusal_style::shown, "Creature assigned to group out of range.");
}

// ---- printing, talk and dialogue ----------------------------------------------------------------

void proc_print_num(procedure_call& c) {
  const std::string text = "Debug Value: " + std::to_string(c.n(0));
  add_log_line(text.c_str(), log_debug);
}
void proc_print_nums(procedure_call& c) { print_nums(c.n(0), c.n(1), c.n(2), 0); }
void proc_print_str(procedure_call& c) { print_message(c.text(0).c_str(), 1); }
void proc_print_str_color(procedure_call& c) { print_message(c.text(0).c_str(), c.n(1)); }
void proc_print_loc(procedure_call& c) {
  const point at = c.a.locations[0];
  const std::string text = "Debug location: " + std::to_string(at.x) + " " + std::to_string(at.y);
  add_log_line(text.c_str(), log_debug);
}
void proc_print_big_str(procedure_call& c) {
  const std::string text = c.text(0) + std::to_string(c.n(1)) + c.text(2);
  print_message(text.c_str(), 1);
}
void proc_end(procedure_call& c) {
  conversation.end_flag = 1;
  c.ends = true;
}
void proc_set_dialogue_pic(procedure_call& c) { talk_state.portrait_graphic = c.n(0); }

void proc_begin_talk_mode(procedure_call& c) { open_talk_from_script(c, c.n(0), 0); }

// ---- flags, special items, the state -------------------------------------------------------------

void proc_set_spec_item(procedure_call& c) { set_spec_item(c.n(0), c.n(1)); }
void proc_set_flag(procedure_call& c) { set_flag(c.n(0), c.n(1), c.n(2)); }
void proc_set_state(procedure_call& c) {
  // An owner out of its table keeps no state: only play can tell.
  if (c.r.kind != script_kind_zone && c.owner_body() == nullptr) return c.call_error();
  set_owner_script_state(c.r, c.n(0));
  c.ends = true;
}
void proc_mission_completed(procedure_call&) {
  // The companions (roles 10-14) who saw the mission through are counted in SDF row 100.
  for (int16_t role = 10; role <= 14; ++role)
    if (char_in_party(role) >= 0) inc_flag(sdf_row_campaign, role - 4, 1);
}
void proc_change_world_map(procedure_call& c) { party.misc_words[misc_travel_map_a] = c.n(0); }
void proc_nothing(procedure_call&) {}

// ---- map objects ---------------------------------------------------------------------------------

// The owner object of an object script (the row lets no other kind call these).
map_object_record* owner_object(procedure_call& c) {
  const int16_t o = c.owner_object();
  if (o >= 0) return &map_objects[o];
  c.call_error();
  return nullptr;
}
void proc_run_object_animation(procedure_call& c) {
  if (map_object_record* obj = owner_object(c)) run_object_animation(*obj, c.n(0), c.n(1), c.n(2));
}
void proc_run_reverse_object_animation(procedure_call& c) {
  if (map_object_record* obj = owner_object(c)) run_reverse_object_animation(*obj, c.n(0), c.n(1));
}
void proc_open_container(procedure_call& c) {
  const int16_t o = c.owner_object();
  if (o < 0) return c.call_error();
  int16_t user = is_combat() ? active_combatant : get_selected_pc();
  if (user < 0) user = get_first_pc();
  open_container_screen(user, o, false);
  ++map_objects[o].icon;
  play_sound(sound_container_open);
  c.ends = true;
}
void proc_close_container(procedure_call& c) {
  map_object_record* obj = owner_object(c);
  if (obj == nullptr) return;
  --obj->icon;
  play_sound(sound_container_close);
}
void proc_shift_graphic(procedure_call& c) {
  if (map_object_record* obj = owner_object(c)) obj->icon = static_cast<int16_t>(obj->icon + c.n(0));
}
void proc_shift_destroyed_graphic(procedure_call& c) {
  if (map_object_record* obj = owner_object(c))
    obj->destroyed_icon = static_cast<int16_t>(obj->destroyed_icon + c.n(0));
}
void proc_set_light_level(procedure_call& c) {
  map_object_record* obj = owner_object(c);
  if (obj == nullptr) return;
  obj->light_level = c.n(0);
  const point t = obj->body.tile;
  update_light_map(t.y - light_edit_reach, t.x - light_edit_reach, t.y + light_edit_reach, t.x + light_edit_reach);
}

// Object argument 0 (-1 the owner object): the row has checked it names one.
map_object_record* object_arg(procedure_call& c) {
  const int o = c.object(0);
  return o >= 0 ? &map_objects[o] : nullptr;
}
void proc_kill_object(procedure_call& c) {
  const int o = c.object(0);
  if (o < 0) return;
  kill_object(map_objects[o], c.n(1));
  // An erased object leaves the zone and its script with it (stopped after this statement when
  // it is the one running).
  if (map_objects[o].type < 0) delete_script(object_scripts[o]);
}
void proc_change_object_type(procedure_call& c) {
  if (map_object_record* obj = object_arg(c)) change_object_type(*obj, c.n(1));
}
void proc_give_object_message(procedure_call& c) {
  if (map_object_record* obj = object_arg(c)) obj->pending_script_message = c.n(1);
}
void proc_set_object_icon(procedure_call& c) {
  if (map_object_record* obj = object_arg(c)) obj->icon = c.n(1);
}
void proc_set_object_destroyed_icon(procedure_call& c) {
  if (map_object_record* obj = object_arg(c)) obj->destroyed_icon = c.n(1);
}
void proc_set_object_blockage(procedure_call& c) {
  if (map_object_record* obj = object_arg(c)) set_object_blockage(*obj, c.n(1));
}

// ---- sounds, texts and effects around the owner ---------------------------------------------------

void proc_play_sound(procedure_call& c) { play_sound(c.n(0)); }
void proc_play_sound_delay(procedure_call& c) { play_sound_delay(c.n(0), c.n(1)); }

// The owner's body for the procedures that act around it (the row serves creature and object
// scripts only).
const map_body* owner_body(procedure_call& c) {
  const map_body* body = c.owner_body();
  if (body == nullptr) c.call_error();
  return body;
}
void proc_pc_heard_sound(procedure_call& c) {
  if (const map_body* b = owner_body(c)) pc_heard_sound(c.n(0), b->tile.x, b->tile.y);
}
void proc_pc_heard_sound_delay(procedure_call& c) {
  if (const map_body* b = owner_body(c)) pc_heard_sound_delay(c.n(0), b->tile.x, b->tile.y, c.n(1));
}
void proc_broadcast_char_message(procedure_call& c) {
  const map_body* b = owner_body(c);
  if (b == nullptr) return;
  const int16_t owner = c.owner_creature();
  const int16_t key = c.n(2) != 0 && owner >= 0 ? creatures[owner].attitude : int16_t{-1};
  broadcast_char_message(b->position.x, b->position.y, c.n(0), c.n(1), key);
}
void proc_broadcast_object_message(procedure_call& c) {
  if (const map_body* b = owner_body(c)) broadcast_object_message(b->position.x, b->position.y, c.n(0), c.n(1));
}
void proc_heal_nearby(procedure_call& c) {
  if (const map_body* b = owner_body(c)) heal_nearby(b->position.x, b->position.y, c.n(1), c.n(0), c.n(2));
}
void proc_damage_nearby(procedure_call& c) {
  if (const map_body* b = owner_body(c)) damage_nearby(b->position.x, b->position.y, c.n(1), c.n(0), c.n(2), c.n(3));
}
void proc_status_nearby(procedure_call& c) {
  if (const map_body* b = owner_body(c)) status_nearby(b->position.x, b->position.y, c.n(1), c.n(2), c.n(0), c.n(3));
}
void proc_create_text_bubble(procedure_call& c) {
  const map_body* b = owner_body(c);
  if (b == nullptr || first_free_sfx() == nullptr) return;
  const int16_t who = c.owner_who();
  remove_who_sfx(who, sfx_text_bubble);
  // make_sfx cuts the text to what a bubble holds.
  if (sfx_record* s = first_free_sfx())
    make_sfx(*s, sfx_text_bubble, who, b->position.x, b->position.y, 0, c.text(0).c_str(), text_bubble_rise, 0);
}
void proc_set_terrain_string(procedure_call& c) {
  const int16_t range = c.a.kinds[1] == arg_number ? c.n(1) : terrain_string_default_range;
  const int16_t pc = get_first_pc();
  if (pc < 0) return;
  const point t = creatures[pc].body.tile;
  set_terrain_string_range(c.text(0).c_str(), static_cast<int16_t>(t.x), static_cast<int16_t>(t.y), range);
}

// ---- the owner creature (procedures 32 and 36-39: creature scripts only) -------------------------

creature_record* owner_creature(procedure_call& c) {
  const int16_t owner = c.owner_creature();
  if (owner >= 0) return &creatures[owner];
  c.call_error();
  return nullptr;
}
void proc_do_attack(procedure_call& c) {
  if (owner_creature(c) != nullptr && !cutscene_running && !abil_is_locked() && !is_talking())
    take_ai_combat_turn(c.r.owner);
}
void proc_run_char_animation(procedure_call& c) {
  if (creature_record* cr = owner_creature(c)) run_char_animation(*cr, c.n(0), c.n(1), c.n(2));
}
void proc_deduct_ap(procedure_call& c) {
  creature_record* cr = owner_creature(c);
  if (cr != nullptr && is_combat()) deduct_char_ap(*cr, int32_t{c.n(0)} * 1000);
}
void proc_end_combat_turn(procedure_call& c) {
  creature_record* cr = owner_creature(c);
  if (cr != nullptr && is_combat()) deduct_char_ap(*cr, 30000);
}
void proc_stop_moving(procedure_call& c) {
  creature_record* cr = owner_creature(c);
  if (cr == nullptr) return;
  stop_char_moving(c.r.owner);
  cr->action = 0;
}

// ---- creatures named by the character argument ----------------------------------------------------

void proc_alter_stat(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) { alter_stat(cr, c.n(1), c.n(2), true); });
}
void proc_set_speed_level(procedure_call& c) {
  const int16_t level = static_cast<int16_t>(std::clamp<int>(c.n(1), -2, 1));
  c.for_each_char([&](int16_t, creature_record& cr) { cr.speed_level = level; });
}
void proc_set_memory_cell(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) { cr.memory_cells[c.n(1)] = std::max<int16_t>(c.n(2), 0); });
}
void proc_fidget(procedure_call& c) {
  c.for_each_char([&](int16_t s, creature_record& cr) {
    if (!is_combat() || (get_ran(1, 0, 100) > 65 && !cutscene_running) || char_is_moving(cr)) {
      if (c.n(1) >= get_ran(1, 0, 100) && !cutscene_running) wander_randomly(s);
    } else {
      end_char_turn(cr);
    }
  });
}
// set_foe_target and set_friend_target: -1 none, a creature, or a random standing member of a
// group; a foe that is no enemy is none.
void set_target(procedure_call& c, bool foe) {
  c.for_each_char([&](int16_t s, creature_record& cr) {
    int16_t t = c.n(1);
    if (t >= 1000) t = random_group_member(static_cast<int16_t>(t - 1000));
    if (foe && t >= 0 && !chars_are_enemies(s, t)) t = -1;
    (foe ? cr.target : cr.friend_target) = t;
  });
}
void proc_set_foe_target(procedure_call& c) { set_target(c, true); }
void proc_set_friend_target(procedure_call& c) { set_target(c, false); }
// Kills or erases a creature. A slot that empties takes its script with it (the health rules
// free the slot); when that script is the one running, the interpreter stops it after this
// statement.
void proc_kill_char(procedure_call& c) {
  c.for_each_char([&](int16_t s, creature_record&) { kill_char(s, c.n(1) != 0); });
}
void proc_erase_char(procedure_call& c) {
  c.for_each_char([&](int16_t s, creature_record&) { kill_char(s, true); });
}
void proc_clean_off_particles(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) {
    for (attached_effect_record& e : cr.effects) init_attached_effect(e);
  });
}
void proc_add_ability(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) {
    cr.abilities[c.n(1)].ability = c.n(2);
    cr.abilities[c.n(1)].level = c.n(3);
  });
}
void proc_respec_char(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) { respec_char(cr); });
}
void proc_place_particle_num(procedure_call& c) {
  // Past the thirty attached-effect slots more particles find no room anyway.
  const int count = std::min<int>(c.n(3), attached_effect_slots);
  c.for_each_char([&](int16_t, creature_record& cr) {
    for (int k = 0; k < count; ++k) place_particle(cr, c.n(1), c.n(2), 1, 0);
  });
}
void proc_alter_cooldowns(procedure_call& c) {
  c.for_each_char([&](int16_t s, creature_record&) {
    for (int16_t k = 0; k < char_ability_slots; ++k) alter_cooldowns(s, k, c.n(1));
  });
}
void proc_run_a_char_animation(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) { run_char_animation(cr, c.n(1), c.n(2), c.n(3)); });
}
void proc_char_clear_action(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) { char_clear_action(cr); });
}
void proc_set_attitude(procedure_call& c) {
  c.for_each_char([&](int16_t s, creature_record& cr) {
    if (cr.attitude == c.n(1)) return;
    cr.attitude = c.n(1);
    cr.target = cr.friend_target = -1;
    update_char_blockage(s);
  });
}
void proc_set_char_status(procedure_call& c) {
  c.for_each_char([&](int16_t s, creature_record&) { set_char_status(s, c.n(2), c.n(1), true, false); });
}
void proc_set_name(procedure_call& c) {
  // Cut to the name field: a long text must not run over the rest of the record.
  const std::string text = c.text(1).substr(0, creature_name_chars);
  c.for_each_char([&](int16_t, creature_record& cr) {
    std::memset(cr.name, 0, sizeof cr.name);
    std::memcpy(cr.name, text.data(), text.size());
  });
}
void proc_set_level(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) {
    change_char_level(cr, static_cast<int16_t>(std::clamp<int>(c.n(1) - cr.level, INT16_MIN, INT16_MAX)));
  });
}
void proc_alert_char(procedure_call& c) {
  c.for_each_char([&](int16_t s, creature_record& cr) {
    const int16_t m = random_party_member();
    if (cr.target < 0 && m >= 0 && chars_are_enemies(s, m)) {
      cr.target = m;
      cr.alertness = 16;
    }
  });
}

// ---- groups ----------------------------------------------------------------------------------------

void proc_clear_group(procedure_call&) { clear_group(); }
void proc_add_char_to_group(procedure_call& c) {
  const int who = c.creature(0);
  if (who >= 0) add_char_to_group(static_cast<int16_t>(who), c.n(1));
}
void proc_remove_char_from_group(procedure_call& c) {
  const int who = c.creature(0);
  if (who >= 0) remove_char_from_group(static_cast<int16_t>(who), c.n(1));
}

// ---- the map, the view, zones ----------------------------------------------------------------------

void proc_set_floor_layer(procedure_call& c) { set_floor_layer(c.n(0), c.n(1), c.n(2), c.n(3), c.n(4)); }
void proc_close_zone(procedure_call& c) { change_zone_state(c.n(0), 1); }
void proc_shift_view_to_char(procedure_call&) {
  const int16_t pc = get_main_pc();
  if (pc < 0) return;
  set_view_center(creatures[pc].body.position.x, creatures[pc].body.position.y);
  build_draw_list();
}
void proc_pause(procedure_call& c) {
  if (c.n(0) > 0) wait_ms(c.n(0));
}
void proc_set_view_center(procedure_call& c) {
  const point p = get_tile_center(c.n(0), c.n(1));
  set_view_center(p.x, p.y);
}
void proc_begin_sell_mode(procedure_call& c) {
  init_shop_stocks();
  const int16_t pc = get_first_pc();
  if (pc >= 0) open_inventory_screen(pc, creatures[pc].body.position.x, creatures[pc].body.position.y, 0, 1, c.n(0));
  c.ends = true;
}
void proc_change_level(procedure_call& c) {
  const int16_t zone = c.n(0);
  // Requested only: the world tick leaves the zone once the script and any screen are done, so
  // no script is freed under the interpreter.
  pending_zone = zone;
  pending_zone_level = c.n(1);
  pending_zone_entry = c.n(2);
  if (c.n(3) > 0 && zone != 0 && zone != party.current_zone) open_choose_group_screen(c.n(3), c.n(4));
}

}  // namespace

// Opens a conversation at the node with the tag, and the run ends: in a creature script the
// owner speaks (its name, its slot, its spawn code as portrait and personality); elsewhere
// nobody, under the zone's name.
void open_talk_from_script(procedure_call& c, int16_t tag, int16_t no_exit) {
  c.ends = true;
  if (const int16_t owner = c.owner_creature(); owner >= 0) {
    const creature_record& cr = creatures[owner];
    conversation.personality = cr.spawn_code;
    const std::string name(cr.name, strnlen(cr.name, sizeof cr.name));
    open_talk_screen(ui_mode, name.c_str(), owner, cr.spawn_code, tag, no_exit);
    return;
  }
  conversation.personality = -1;
  std::string zone_name;
  const int16_t zone = party.current_zone;
  if (zone >= 0 && zone < max_zones) {
    const char* name = campaign_header.zones[zone].name;
    zone_name.assign(name, strnlen(name, zone_name_chars));
  }
  open_talk_screen(ui_mode, zone_name.c_str(), -1, -1, tag, no_exit);
}

// One row per procedure, in number order.
constexpr procedure_row world_procedure_rows[first_play_procedure] = {
    procedure("print_num", 0, "N", serves_all, proc_print_num),
    procedure("print_nums", 1, "NNN", serves_all, proc_print_nums),
    procedure("print_str", 2, "S", serves_all, proc_print_str),
    procedure("print_str_color", 3, "SN", serves_all, proc_print_str_color),
    procedure("print_loc", 4, "L", serves_all, proc_print_loc),
    procedure("end", 5, "", serves_all, proc_end),
    procedure("set_dialogue_pic", 6, "N", serves_all, proc_set_dialogue_pic),
    procedure("begin_talk_mode", 7, "N", serves_all, proc_begin_talk_mode),
    procedure("set_spec_item", 8, "NN", serves_all, proc_set_spec_item,
              {in_range(0, 0, num_special_items - 1, refusal_style::call_error)}),
    procedure("alter_stat", 9, "CNN", serves_all, proc_alter_stat,
              {in_range(1, 0, stat_count - 1, refusal_style::call_error)}),
    procedure("set_state", 10, "N", serves_owner_state, proc_set_state,
              {in_range(0, 2, INT16_MAX, refusal_style::logged, "Error: Can't use set_state with value below 2.")}),
    procedure("run_object_animation", 11, "NNN", serves_object, proc_run_object_animation),
    procedure("broadcast_char_message", 12, "NNN", serves_owner_on_map, proc_broadcast_char_message),
    procedure("broadcast_object_message", 13, "NN", serves_owner_on_map, proc_broadcast_object_message),
    procedure("heal_nearby", 14, "NNN", serves_owner_on_map, proc_heal_nearby),
    procedure("damage_nearby", 15, "NNNN", serves_owner_on_map, proc_damage_nearby,
              {in_range(2, 0, damage_type_count - 1, refusal_style::out_of_range, "Damage type")}),
    procedure("run_reverse_object_animation", 16, "NN", serves_object, proc_run_reverse_object_animation),
    procedure("open_container", 17, "", serves_object, proc_open_container),
    procedure("close_container", 18, "", serves_object, proc_close_container),
    procedure("shift_graphic", 19, "N", serves_object, proc_shift_graphic),
    procedure("shift_destroyed_graphic", 20, "N", serves_object, proc_shift_destroyed_graphic),
    procedure("play_sound", 21, "N", serves_all, proc_play_sound, {sound_number(0)}),
    procedure("pc_heard_sound", 22, "N", serves_owner_on_map, proc_pc_heard_sound, {sound_number(0)}),
    procedure("set_terrain_string", 23, "S", serves_all, proc_set_terrain_string),
    procedure("set_terrain_string_range", 24, "SN", serves_all, proc_set_terrain_string),
    procedure("create_text_bubble", 25, "S", serves_owner_on_map, proc_create_text_bubble),
    procedure("set_speed_level", 26, "CN", serves_all, proc_set_speed_level),
    procedure("set_memory_cell", 27, "CNN", serves_all, proc_set_memory_cell,
              {in_range(1, 0, memory_cell_count - 1, refusal_style::call_error)}),
    procedure("play_sound_delay", 28, "NN", serves_all, proc_play_sound_delay, {sound_number(0)}),
    procedure("pc_heard_sound_delay", 29, "NN", serves_owner_on_map, proc_pc_heard_sound_delay, {sound_number(0)}),
    procedure("fidget", 30, "CN", serves_all, proc_fidget),
    procedure("set_facing", 31, "CN", serves_all, set_creature_value<&creature_record::facing>,
              {in_range(1, 0, 7, refusal_style::out_of_range, "Facing")}),
    procedure("do_attack", 32, "", serves_creature, proc_do_attack),
    procedure("set_foe_target", 33, "CN", serves_all, proc_set_foe_target,
              {holds(value_test::target, 1, refusal_style::out_of_range, "Target")}),
    procedure("set_friend_target", 34, "CN", serves_all, proc_set_friend_target,
              {holds(value_test::target, 1, refusal_style::out_of_range, "Target")}),
    procedure("kill_char", 35, "CN", serves_all, proc_kill_char),
    procedure("run_char_animation", 36, "NNN", serves_creature, proc_run_char_animation),
    procedure("deduct_ap", 37, "N", serves_creature, proc_deduct_ap),
    procedure("end_combat_turn", 38, "", serves_creature, proc_end_combat_turn),
    procedure("stop_moving", 39, "", serves_creature, proc_stop_moving),
    procedure("change_world_map", 40, "N", serves_all, proc_change_world_map),
    procedure("run_prison", 41, "", serves_all, proc_nothing),
    procedure("sf", 42, "NNN", serves_all, proc_set_flag, {flag_number(0)}),
    procedure("clean_off_particles", 43, "C", serves_all, proc_clean_off_particles),
    procedure("add_ability", 44, "CNNN", serves_all, proc_add_ability,
              {in_range(1, 0, char_ability_slots - 1, refusal_style::shown, "Abil slot out of range."),
               in_range(2, -1, num_abilities - 1, refusal_style::out_of_range, "Ability")}),
    procedure("set_floor_layer", 45, "NNNNN", serves_all, proc_set_floor_layer,
              {in_range(0, 0, zone_layers - 1, refusal_style::out_of_range, "Layer"),
               in_range(3, 0, 7, refusal_style::out_of_range, "Floor layer bit")}),
    procedure("mission_completed", 46, "", serves_all, proc_mission_completed),
    procedure("respec_char", 47, "C", serves_all, proc_respec_char),
    procedure("change_max_health", 48, "CN", serves_all, set_creature_value_and_heal<&creature_record::health_bonus>),
    procedure("place_particle_num", 49, "CNNN", serves_all, proc_place_particle_num),
    procedure("status_nearby", 50, "NNNN", serves_owner_on_map, proc_status_nearby, {status_number(2)}),
    procedure("set_light_level", 51, "N", serves_object, proc_set_light_level),
    procedure("alter_cooldowns", 52, "CN", serves_all, proc_alter_cooldowns),
    procedure("close_zone", 53, "N", serves_all, proc_close_zone,
              {in_range(0, -1, num_zones - 1, refusal_style::out_of_range, "Zone")}),
    procedure("shift_view_to_char", 54, "", serves_all, proc_shift_view_to_char),
    procedure("pause", 55, "N", serves_all, proc_pause),
    procedure("set_view_center", 56, "NN", serves_all, proc_set_view_center,
              {holds(value_test::tile, 0, refusal_style::out_of_range, "Tile")}),
    procedure("run_a_char_animation", 57, "CNNN", serves_all, proc_run_a_char_animation),
    procedure("begin_sell_mode", 58, "N", serves_all, proc_begin_sell_mode,
              {in_range(0, 0, num_shops - 1, refusal_style::out_of_range, "Shop")}),
    // A zone change is refused when it is asked for, not when the party would leave: a zone the
    // campaign lacks, a level or an entry point the zone cannot have.
    procedure("change_level", 59, "NNNNN", serves_all, proc_change_level,
              {holds(value_test::campaign_zone, 0, refusal_style::out_of_range, "Zone"),
               in_range(1, 0, zone_layers - 1, refusal_style::logged_value, "Zone level"),
               in_range(2, 0, zone_entry_points - 1, refusal_style::logged_value, "Zone entry")}),
    procedure("set_flag", 60, "NNN", serves_all, proc_set_flag, {flag_number(0)}),
    procedure("clear_group", 61, "", serves_all, proc_clear_group),
    procedure("add_char_to_group", 62, "NN", serves_all, proc_add_char_to_group, {group_member(0), group_number(1)}),
    procedure("remove_char_from_group", 63, "NN", serves_all, proc_remove_char_from_group, {group_member(0)}),
    procedure("char_clear_action", 64, "C", serves_all, proc_char_clear_action),
    procedure("kill_object", 65, "ON", serves_all, proc_kill_object),
    procedure("change_object_type", 66, "ON", serves_all, proc_change_object_type,
              {in_range(1, 0, object_type_count - 1, refusal_style::out_of_range, "Object type")}),
    procedure("give_object_message", 67, "ON", serves_all, proc_give_object_message),
    procedure("set_object_icon", 68, "ON", serves_all, proc_set_object_icon),
    procedure("set_object_destroyed_icon", 69, "ON", serves_all, proc_set_object_destroyed_icon),
    procedure("give_char_message", 70, "CN", serves_all, set_creature_value<&creature_record::script_message>),
    procedure("set_attitude", 71, "CN", serves_all, proc_set_attitude),
    procedure("set_char_status", 72, "CNN", serves_all, proc_set_char_status, {status_number(1)}),
    procedure("set_courage", 73, "CN", serves_all, set_creature_value<&creature_record::courage>),
    procedure("set_strategy", 74, "CN", serves_all, set_creature_value<&creature_record::strategy>),
    procedure("set_aggression", 75, "CN", serves_all, set_creature_value<&creature_record::aggression>),
    procedure("erase_char", 76, "C", serves_all, proc_erase_char),
    procedure("set_name", 77, "CS", serves_all, proc_set_name),
    procedure("set_level", 78, "CN", serves_all, proc_set_level),
    procedure("alert_char", 79, "C", serves_all, proc_alert_char),
    procedure("set_object_blockage", 80, "ON", serves_all, proc_set_object_blockage),
    procedure("print_big_str", 81, "SNS", serves_all, proc_print_big_str),
};

// Every row stands at its own number.
constexpr bool rows_in_order() {
  for (int i = 0; i < first_play_procedure; ++i)
    if (world_procedure_rows[i].number != i || world_procedure_rows[i].run == nullptr) return false;
  return true;
}
static_assert(rows_in_order(), "a row of procedures 0-81 stands out of its number");
