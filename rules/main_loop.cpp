#include "rules/main_loop.h"

#include <algorithm>

#include "rules/animation_step.h"
#include "rules/selection.h"
#include "rules/targets.h"
#include "rules/view_input_seam.h"

#include "world/animation.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/markers.h"
#include "render/missiles.h"
#include "world/sound.h"
#include "render/sfx.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/ability_effects.h"
#include "rules/behaviour.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/exits.h"
#include "rules/groups.h"
#include "rules/health.h"
#include "rules/move_triggers.h"
#include "rules/periodic.h"
#include "rules/zones.h"
#include "rules/object_script_seam.h"
#include "world/game_window.h"
#include "world/blockage.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/nearby_creatures.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

// The kit's clock starts at 16384 or later, so the first reading never looks like a stall.
uint32_t next_frame_time = 0;
uint32_t next_ui_step_time = 0;
uint32_t next_second_step_time = 0;
uint32_t next_move_step_time = 0;
uint32_t next_effect_step_time = 0;
uint32_t next_view_step_time = 0;
uint32_t next_visibility_time = 0;
uint32_t char_turn_time[creature_slot_count];
uint32_t last_char_turn_time = 0;
uint32_t object_turn_time[map_object_slot_count];
uint32_t last_object_turn_time = 0;
uint32_t fps_window_start = 0;
constinit object_script_seam_table object_script_seam;
constinit view_input_seam_table view_input_seam;
int16_t frames_counted = 0;
uint8_t stall_flag = 0;
uint8_t force_visibility_update = 0;
int16_t pending_zone = -1;
int16_t pending_zone_level = 0;
int16_t pending_zone_entry = 0;
bool near_test_measures_every_creature = false;

namespace {

constexpr uint32_t stall_gap_ms = 1000;
constexpr int move_step_catch_ups = 4;
constexpr int effect_steps_per_tick = 3;
constexpr int32_t object_wake_radius = 1024;  // world units: 4 tiles

bool any_char_within(const map_object_record& o, int16_t radius_tiles) {
  return get_nearest_char_to_object(o, radius_tiles, nullptr, 0, false) >= 0;
}

// Where the creatures stood when the object steps last looked. Both steps ask "is anyone near
// this object?" of hundreds of objects, and most have nobody near, so the question is answered
// from bucketed positions rather than by measuring every creature. A script run may move
// creatures, so the positions are gathered again after each one.
nearby_creatures object_step_creatures;
bool object_step_creatures_fresh = false;

// Whether some creature on the layer stands within `radius_tiles` tiles of the centre of
// object o's box (any creature, no sight test).
bool anyone_near_object(const map_object_record& o, int16_t radius_tiles) {
  if (near_test_measures_every_creature) return any_char_within(o, radius_tiles);
  if (!object_step_creatures_fresh) gather_nearby_creatures(object_step_creatures);
  object_step_creatures_fresh = true;
  const point c = int_rect_center(o.body.box);
  return any_nearby_creature_within(object_step_creatures, c.x, c.y, radius_tiles * 256);
}

// Runs object j's script; afterwards the gathered positions are stale.
void run_object_script_moving(int16_t j) {
  object_script_seam.run_object(j);
  object_step_creatures_fresh = false;
}

// Rule N: the next script turn of object j, 500 ms with a creature near a class 3 or 4 object,
// else 2000 ms, kept at least 3 ms after the last turn handed out.
void set_next_object_turn(int16_t j) {
  const int16_t cls = object_class(j);
  const bool near = (cls == 3 || cls == 4) && anyone_near_object(map_objects[j], object_wake_radius / 256);
  uint32_t t = loop_now + (near ? 500 : 2000);
  if (t >= last_object_turn_time && t < last_object_turn_time + 3) t = last_object_turn_time + 3;
  object_turn_time[j] = t;
  last_object_turn_time = t;
}

// Step A: the one-second exploring turn of every active creature that is due.
void run_creature_turns() {
  for (int16_t i = 0; i < creature_slot_count; ++i) {
    if (!char_is_active(i) || !time_reached(loop_now, char_turn_time[i])) continue;
    if (!is_exploring() || !is_world_ui_idle()) continue;
    rebuild_party_group();
    const bool leader = i == get_first_pc();
    if (leader) {
      advance_current_tick();
      if (party.current_tick % 200 == 0) purge_sprite_cache();
    }
    const bool present = char_is_present(i);
    if (present) update_awareness(i);
    if (party.current_tick % 3 == 0) start_char_turn(i);
    if (present) {
      if (i >= party_slots || !char_is_player_controlled(i)) object_script_seam.run_char(i);
      if (i < party_slots && get_status_level(i, status_charm) > 0) take_ai_combat_turn(i);
      if (leader) {
        spawn_wandering_groups();
        object_script_seam.run_zone();
        detect_exits();
        apply_object_walk_damage();
      }
    }
    uint32_t t = loop_now + 1000;
    if (t >= last_char_turn_time && t < last_char_turn_time + 4) t = last_char_turn_time + 4;
    char_turn_time[i] = t;
    last_char_turn_time = t;
  }
}

// Step B: object script turns by class: 2 and 3 only while exploring, 4 always. An object that
// may not run keeps its past deadline.
void run_object_turns() {
  object_step_creatures_fresh = false;
  for (int16_t j = 0; j < map_object_slot_count; ++j) {
    if (!object_on_current_layer(map_objects[j]) || !time_reached(loop_now, object_turn_time[j])) continue;
    const int16_t cls = object_class(j);
    if (!((is_exploring() && (cls == 2 || cls == 3)) || cls == 4)) continue;
    run_object_script_moving(j);
    set_next_object_turn(j);
  }
}

// Step C.2: class 1 and 3 objects with a message waiting, or due and with a creature within a
// tile of them. A due object with nobody near keeps its deadline and asks again at every step.
void run_near_object_scripts() {
  object_step_creatures_fresh = false;
  for (int16_t j = 0; j < map_object_slot_count; ++j) {
    const map_object_record& o = map_objects[j];
    if (!object_on_current_layer(o)) continue;
    const bool message = o.pending_script_message >= 0;
    if (!message && !time_reached(loop_now, object_turn_time[j])) continue;
    const int16_t cls = object_class(j);
    if (cls != 1 && cls != 3) continue;
    if (!message && !anyone_near_object(o, 1)) continue;
    run_object_script_moving(j);
    set_next_object_turn(j);
  }
}

// Step C.6: the zone change asked for. The request is cleared before the zone is entered, so a
// fall-back request the entry itself makes (a party that cannot be placed goes to zone 0)
// survives to the next movement step. The timers are put back on the clock afterwards: the
// change takes seconds, which the steps must not catch up in a burst.
void change_zone_now() {
  const int16_t zone = pending_zone, level = pending_zone_level, entry = pending_zone_entry;
  pending_zone = -1;
  leave_zone();
  enter_zone(zone, level, entry);
  force_visibility_update = 1;
  view_center_tile = world_to_tile(view_center.x, view_center.y);
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  select_party(0);
  resync_timers();
  force_visibility_update = 1;
}

// Step C: the 32-ms movement step with its catch-up. False when the tick must end at once (the
// travel map opened, or the zone changed).
bool run_movement_steps(bool& world_changed) {
  int count = 0;
  bool tick_goes_on = true;
  while (time_reached(loop_now, next_move_step_time) && count < move_step_catch_ups) {
    rebuild_party_group();
    run_near_object_scripts();
    update_delayed_sounds();
    update_animations(loop_now);
    tick_world_effects();
    run_move_triggers();
    if (game_mode == game_mode_travel_map) {
      tick_goes_on = false;
      break;
    }
    continue_pc_approach();
    if (ui_mode == ui_mode_idle && pending_zone >= 0) {
      change_zone_now();
      tick_goes_on = false;
      break;
    }
    next_move_step_time += 32;
    world_changed = true;
    update_ground_markers();
    ++count;
  }
  // What lies under the mouse is read by the frames alone, never by a step, so one look after
  // the last step of the pass leaves them what a look after every step would have left.
  if (count > 0) view_input_seam.update_hover();
  if (!tick_goes_on) return false;
  if (count == move_step_catch_ups) next_move_step_time = loop_now + 32;
  return true;
}

// Step E: dragging, edge scrolling and the arrow keys.
void run_view_step(bool& world_changed) {
  if (!time_reached(loop_now, next_view_step_time)) return;
  view_input_seam.steer();
  next_view_step_time = loop_now + 32;
  world_changed = true;
}

}  // namespace

void read_loop_clock() {
  if (get_time_ms() - loop_now > stall_gap_ms) stall_flag = 1;
  loop_now = get_time_ms();
}

bool end_of_game_due() {
  if ((!is_exploring() && !is_combat()) || is_modal_window_open()) return false;
  return no_pc_standing() || get_flag(sdf_row_campaign, 16) != 0;
}

int16_t object_class(int16_t j) {
  if (j < 0 || j >= map_object_slot_count) return -1;
  const int16_t type = map_objects[j].type;
  if (type < 0 || type >= num_object_types) return -1;
  return static_cast<int16_t>(object_types[type].object_type % 10);
}

void resync_timers() {
  // The world runs again after a screen, a zone change or a load: the pointer resting where it
  // closed the screen is no order to scroll.
  hold_edge_scroll();
  read_loop_clock();
  if (loop_now >= 0xFFFFFFE0u) loop_now = 0;
  const uint32_t now = loop_now;
  next_frame_time = now;
  next_effect_step_time = now + 16;
  next_move_step_time = now + 32;
  next_view_step_time = now + 32;
  next_visibility_time = now + 250;
  next_ui_step_time = now + 32;
  next_second_step_time = now + 1000;
  for (int i = 0; i < creature_slot_count; ++i) char_turn_time[i] = now + i * 1000 / 230;
  last_char_turn_time = now;
  for (int j = 0; j < map_object_slot_count; ++j) object_turn_time[j] = now + j * 2000 / 600;
  last_object_turn_time = now;

  for (creature_record& c : creatures) {
    if (!char_ok(c)) continue;
    c.anim.next_step_time = now;
    c.fade.next_step_time = now;
    for (attached_effect_record& e : c.effects)
      if (e.kind >= 0) e.next_step_time = now;
  }
  for (map_object_record& o : map_objects)
    if (object_exists(o)) o.anim.next_step_time = now;
  for (sfx_record& s : sfx_table)
    if (s.type >= 0) s.next_step_time = now;
  for (missile_record& m : missile_table)
    if (m.type >= 0) m.launch_time = now;
  last_effect_time = now;
}

void run_world_tick() {
  bool world_changed = false;
  run_creature_turns();
  run_object_turns();
  if (!run_movement_steps(world_changed)) return;
  if (time_reached(loop_now, next_effect_step_time)) {
    world_changed = true;
    tick_missiles();
    for (int n = 0; n < effect_steps_per_tick; ++n) step_abil_effects();
    next_effect_step_time = loop_now + 16;
  }
  run_view_step(world_changed);
  if (force_visibility_update || time_reached(loop_now, next_visibility_time)) {
    force_visibility_update = 0;
    update_visible_tiles();
    next_visibility_time = loop_now + 250;
    world_changed = true;
  }
  if (world_changed) {
    build_draw_list();
    refresh_dirty_blockage();
  }
}

namespace {

// Milliseconds until the deadline is due by the rule of time_reached, without its repair of
// broken times (the pass that finds the deadline due makes that).
uint32_t ms_until(uint32_t now, uint32_t deadline) {
  if (deadline == deadline_always_due || now >= deadline) return 0;
  if (now > 8192 && now < deadline - 8192) return 0;
  return deadline - now;
}

}  // namespace

uint32_t ms_until_next_due(bool frame_wanted) {
  const uint32_t now = get_time_ms();
  uint32_t wait = std::min(ms_until(now, next_ui_step_time), ms_until(now, next_second_step_time));
  if (frame_wanted) wait = std::min(wait, ms_until(now, next_frame_time));
  if (end_of_game_due()) return 0;
  if (game_mode != game_mode_exploring && game_mode != game_mode_combat) return wait;
  if (!ui_mode_lets_world_run(ui_mode)) return wait;
  if (is_combat() || force_visibility_update || pending_zone >= 0) return 0;
  for (uint32_t t : {next_move_step_time, next_effect_step_time, next_view_step_time, next_visibility_time})
    wait = std::min(wait, ms_until(now, t));
  if (is_world_ui_idle())
    for (int16_t i = 0; i < creature_slot_count && wait > 0; ++i)
      if (char_is_active(i)) wait = std::min(wait, ms_until(now, char_turn_time[i]));
  // Objects of classes 1 and 3 also wait for the movement step, counted above.
  for (int16_t j = 0; j < map_object_slot_count && wait > 0; ++j) {
    if (!object_on_current_layer(map_objects[j])) continue;
    const int16_t cls = object_class(j);
    if (cls == 2 || cls == 3 || cls == 4) wait = std::min(wait, ms_until(now, object_turn_time[j]));
  }
  return wait;
}

void begin_game(int16_t flag) {
  fps_window_start = get_time_ms();
  loop_now = get_time_ms();
  next_frame_time = loop_now;
  next_view_step_time = loop_now;
  loop_active = 1;
  update_screen_center();
  for (int16_t i = 0; i < creature_slot_count; ++i) creatures[i].slot = i;
  for (int16_t j = 0; j < map_object_slot_count; ++j) map_objects[j].slot = j;
  if (flag == 0) {
    clear_zone_item_store();
    clear_explored_map(explored_maps[0]);
    clear_explored_map(explored_maps[1]);
    clear_journal();
    party.coins = 100;
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    const int16_t main_pc = get_main_pc();
    const int16_t gender = main_pc >= 0 ? creatures[main_pc].gender : 0;
    set_flag(sdf_row_campaign, 11, 1 - (gender != 0 ? 1 : 0));
    enter_zone(3, 1, 1);
    const point tile = creatures[0].body.tile;
    set_terrain_string_range(
        "Welcome to Druvel 2! These messages will pop up to help you learn to play the game. "
        "Click somewhere to move your character.",
        static_cast<int16_t>(tile.x), static_cast<int16_t>(tile.y), 2);
  }
  build_draw_list();
}

void construct_main_loop_tables() {
  loop_now = 16384;
  next_frame_time = next_ui_step_time = next_second_step_time = 0;
  next_move_step_time = next_effect_step_time = next_view_step_time = next_visibility_time = 0;
  for (uint32_t& t : char_turn_time) t = 0;
  for (uint32_t& t : object_turn_time) t = 0;
  last_char_turn_time = last_object_turn_time = 0;
  fps_window_start = 0;
  frames_counted = 0;
  stall_flag = 0;
  ui_phase = ui_pulse = 0;
  force_visibility_update = 0;
  pending_zone = -1;
  pending_zone_level = pending_zone_entry = 0;
}
