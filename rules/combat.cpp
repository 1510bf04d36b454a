/*
 * Runs turn-based combat: starting and ending it, building each round's order from initiative,
 * choosing the next actor and driving non-player turns, saving and restoring that turn state, and
 * answering whether play must wait for motion. start_combat resets every present creature and
 * calls start_new_round, which refills action points, checks fear, removes creatures that sit the
 * round out and fills combat_order. next_combat_actor then walks combat_order from
 * combat_order_pos and starts a new round once the order is used up; begin_actor_turn either hands
 * the turn to the player or runs the AI or the creature's script. run_combat_pass is called on
 * each loop pass: it waits while actions are pending, starts deaths, advances the actor once its
 * action points are gone and drives non-player turns through run_npc_combat_turn.
 */
#include "rules/combat.h"
#include "rules/hint_seam.h"
#include "world/window_slots.h"
#include "render/effect_drawing.h"
#include "rules/targets.h"
#include "rules/selection.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "render/map_drawing.h"
#include "render/missiles.h"
#include "world/sound.h"
#include "render/sfx.h"
#include "render/sprite_cache.h"
#include "rules/ability_engine.h"
#include "rules/behaviour.h"
#include "world/char_slots.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "world/settings.h"
#include "rules/object_script_seam.h"
#include "world/hint_state.h"
#include "world/message_log.h"
#include "world/notices.h"
#include "world/game_window.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

// Entries are creature slots or -1; a slot can appear up to three times when its speed grants
// extra turns.
int16_t combat_order[combat_order_size];
// A position at combat_order_size means the order is used up, so the next call of
// next_combat_actor starts a round.
int16_t combat_order_pos = combat_order_size;
int16_t last_chosen_combatant = -1;
// Counts AI calls in the current turn that left the actor without an animation; reaching 5 ends
// the turn.
int16_t idle_turn_calls = 0;
uint8_t end_combat_requested = 0;
uint8_t combat_start_flag = 0;
int16_t combat_turn_marker = 0;
// Set by the first end-turn request; a second request while it is set actually ends the turn.
uint8_t end_turn_asked = 0;

namespace {

constexpr int32_t far_from_party = 4096;  // world units: farther creatures sit the round out
constexpr int32_t view_gap = 2304;        // world units: a hostile this near is "in view"
// Returned by who_party_gap when the creature has no box or no party member is char_ok.
constexpr int32_t no_gap = 32000;
constexpr int16_t button_bar_kind = 15;

// After a change to what an object blocks: rebuild the blockage over its box at once and
// relink the waypoints around it.
void rebuild_around(const map_object_record& o, int16_t tiles, bool refresh) {
  mark_blockage_dirty(o.body.box);
  if (refresh) refresh_dirty_blockage();
  relink_waypoints_near(o.body.tile.x, o.body.tile.y, tiles);
}

// Pointer difference, so o must be an element of map_objects itself and not a copy.
int16_t slot_of(const map_object_record& o) { return static_cast<int16_t>(&o - map_objects); }

// The Combat/Peace button inside the button bar.
short_rect combat_button_rect() {
  short_rect r{};
  // Coordinates are inside the button bar window and not on the screen.
  set_rect(r, 406, 8, 466, 68);
  return r;
}

// The bursts start in a ring just round the Combat/Peace button and spread out from it: started
// over the button, its sparks hid its word, and the bar keeps its faces clear of sparks.
void burst_over_combat_button(int16_t kind, int16_t lifetime, int16_t count) {
  const short_rect window = get_window_rect(button_bar_kind);
  const point middle = rect_center(combat_button_rect());
  for (int16_t spin : {int16_t{-60}, int16_t{60}})
    spawn_particles_at_in_window(window, middle.x, middle.y, 500, kind, 5, spin, lifetime, 0, count, 9);
}

bool slot_in_range(int16_t n) { return n >= 0 && n < creature_slots; }

// Whether anyone took a turn in the current round, and when a round that follows an empty one
// may start (milliseconds of the loop clock).
constexpr uint32_t empty_round_ms = 1000;
// Starts true so that the first used-up order starts its round at once, without the one-second
// wait.
bool round_had_actor = true;
bool empty_round_waiting = false;
uint32_t next_empty_round_time = 0;

std::string char_name(int16_t n) {
  const creature_record& c = creatures[n];
  return std::string(c.name, strnlen(c.name, sizeof c.name));
}

// The creature sits this round out: far from the party and not acting at a distance, unseen
// with no valid target on about one round in three, or too slow to act at all.
bool sits_round_out(const creature_record& c) {
  if (!c.act_at_distance && party_dist_max_axis(c.body.position.x, c.body.position.y) > far_from_party) return true;
  if (!who_seen_by_party(c.slot) && !char_is_active(c.target) && get_ran(1, 0, 100) < 33) return true;
  // Speed level -2 never acts; the other two tests are skipped for the party only through the
  // target and sight checks.
  return get_char_speed_level(c) == -2;
}

void build_round_order() {
  struct entrant {
    int16_t slot;
    int16_t count;
    int16_t values[3];
  };
  // Only creatures with at least one initiative value are kept; n counts them in slot order.
  entrant list[creature_slots];
  int n = 0;
  for (int16_t s = 0; s < creature_slots; ++s) {
    const creature_record& c = creatures[s];
    if (!char_is_present(s) || c.ap <= 0) continue;
    entrant& e = list[n];
    e.slot = s;
    e.count = static_cast<int16_t>(initiative_places(get_char_speed_level(c), get_char_initiative(c), e.values));
    if (e.count > 0) ++n;
  }
  // From 1000 down, slot order within a value: each creature's values fall, so one cursor per
  // creature walks its list as v comes down to each value.
  int16_t next[creature_slots] = {};
  int count = 0;
  // Example: slot 4 at speed 0 and slot 7 at speed 2, both with initiative 100, give values 100
  // and 150, 100, 50; the order becomes 7, 4, 7, 7, with slot 4 ahead at 100 because the list is
  // in slot order.
  for (int32_t v = 1000; v >= 0 && count < combat_order_size; --v) {
    for (int k = 0; k < n && count < combat_order_size; ++k) {
      entrant& e = list[k];
      if (next[k] < e.count && e.values[next[k]] == v) {
        combat_order[count++] = e.slot;
        ++next[k];
      }
    }
  }
}

// The slot took a turn whose action points it had spent (the later turn of a fast creature):
// dazed or stunned it misses the turn, otherwise it gets fresh action points.
void later_turn(creature_record& c) {
  // Dazed is checked before stunned, and only one counter drops per missed turn; with neither
  // status the creature gets fresh action points.
  if (c.statuses[14] >= 1) {
    run_text_on_char(c.slot, "Dazed - Miss Turn", 0);
    --c.statuses[14];
  } else if (c.statuses[15] < 1) {
    reset_char_ap(c);
  } else {
    --c.statuses[15];
    run_text_on_char(c.slot, "Stunned - Miss Turn", 0);
  }
}

// The new actor starts its turn: announced and selected when the player controls it, else it
// acts at once.
constexpr char end_turn_question[] = "Are you sure you want to end this character's turn? (Select again to end turn.)";

// The end-turn question belongs to the turn it asked about: once that turn is over (another
// creature acts, or the fight ends) it goes from the message box, where nothing else would take
// it away before the next click.
void withdraw_end_turn_question() {
  end_turn_asked = 0;
  // The message box is cleared only while it still shows this exact question, so other messages
  // stay.
  if (terrain_string_range == -1 && std::strcmp(terrain_string, end_turn_question) == 0) dismiss_terrain_string();
}

void begin_actor_turn() {
  withdraw_end_turn_question();
  idle_turn_calls = 0;
  follow_active_with_view();
  combat_turn_marker = 0;
  const int16_t a = active_combatant;
  if (!slot_in_range(a)) return;
  creature_record& c = creatures[a];
  // A player-controlled actor in any slot is selected and waits for input; other party slots run
  // the AI at once; creatures outside the party run their script. missile_mode goes back to the
  // default attack at each turn start.
  if (char_is_player_controlled(a)) {
    const std::string name = char_name(a);
    add_log_line_parts("Now active: ", name.c_str(), ".", "", -1, "", 0);
    run_text_on_char(a, "Active", 2);
    clear_selection();
    select_char(a);
    hint_seam.check_triggers();
    c.missile_mode = c.default_attack;
  } else if (a < party_slots) {
    take_ai_combat_turn(a);
  } else {
    object_script_seam.run_char(a);
  }
}

// -1 is accepted as "no creature" in a saved block.
bool block_slot_ok(int16_t v) { return v >= -1 && v < creature_slots; }

}  // namespace

// Speed level 0 or -1 gives one value, 1 gives two, 2 gives three, any other level none. Example:
// speed 1 at initiative 90 gives 135 and 60; speed 2 at initiative 700 gives 1050, 700 and 350,
// and 1050 is dropped as above 1000.
int initiative_places(int16_t s, int16_t i, int16_t out[3]) {
  int32_t v[3];
  int n = 0;
  if (s == 0 || s == -1) {
    v[n++] = i;
  } else if (s == 1) {
    v[n++] = 3 * i / 2;
    v[n++] = 2 * i / 3;
  } else if (s == 2) {
    v[n++] = 3 * i / 2;
    v[n++] = i;
    v[n++] = i / 2;
  }
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    if (v[k] < 0 || v[k] > 1000) continue;
    // One entry per value: at initiative 0 or 1 two formulas meet on one value.
    if (kept > 0 && out[kept - 1] == v[k]) continue;
    out[kept++] = static_cast<int16_t>(v[k]);
  }
  return kept;
}

// Puts the turn state back to "no combat running": an empty order that is already used up and no
// actor.
void construct_combat_tables() {
  std::fill(std::begin(combat_order), std::end(combat_order), int16_t{-1});
  combat_order_pos = combat_order_size;
  active_combatant = -1;
  last_chosen_combatant = -1;
  idle_turn_calls = 0;
  end_combat_requested = 0;
  combat_start_flag = 0;
  combat_turn_marker = 0;
  end_turn_asked = 0;
  round_had_actor = true;
  empty_round_waiting = false;
}

// ---------------------------------------------------------------------------------------------
// Starting and ending

void start_combat(bool wait_for_effects) {
  // When asked to wait, nothing starts while effects are pending; the caller must call again
  // later.
  if (wait_for_effects && sfx_actions_pending()) return;
  abil_set_lock(false);
  abil_reset();
  add_log_line("Combat has begun! (To end combat, press the Peace button below.)", log_kind_blue);
  game_mode = game_mode_combat;
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!char_is_present(n)) continue;
    stop_char_moving(n);
    creatures[n].action = 0;
    // Every present creature stops and loses its action points, so only start_new_round hands out
    // fresh ones.
    creatures[n].ap = 0;
    settle_at_destination(n);
  }
  clear_sfx();
  ui_mode = ui_mode_idle;
  idle_turn_calls = 0;
  active_combatant = -1;
  combat_start_flag = wait_for_effects ? 1 : 0;
  start_new_round();
  next_combat_actor();
  play_sound(3);
  end_combat_requested = 0;
  burst_over_combat_button(1003, 45, 10);
}

void request_end_combat() {
  // With no hostile in view combat ends at once; otherwise each call toggles a request that
  // start_new_round carries out at the next round.
  if (!hostile_in_view()) {
    end_combat(false);
    return;
  }
  if (end_combat_requested) {
    end_combat_requested = 0;
    print_message("End Combat: Cancelled. Combat will continue.", log_kind_red);
  } else {
    print_message(
        "End Combat: An enemy is visible. Combat will end at the end of this round. If "
        "something tries to attack you, combat will immediately restart.",
        log_kind_red);
    end_combat_requested = 1;
  }
}

void end_combat(bool quiet) {
  if (!quiet) add_log_line("Ending Combat Mode", log_kind_blue);
  if (get_flag(0, 18) > 1 && get_flag(102, 2) == 1) mark_hint_done(2, false);
  abil_set_lock(false);
  abil_reset();
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  end_combat_requested = 0;
  select_party(1);
  if (!quiet) play_sound(4);
  burst_over_combat_button(1000, 32, 6);
  party.misc_words[misc_saved_in_combat] = 2;
  clear_hints();
  withdraw_end_turn_question();
}

// ---------------------------------------------------------------------------------------------
// Turn flow

void start_new_round() {
  if (end_combat_requested) {
    end_combat(false);
    return;
  }
  add_log_line("Starting new round.", log_kind_blue);
  // Absent creatures are drained of action points so that nothing left over from an earlier round
  // lets them act.
  for (int16_t n = 0; n < creature_slots; ++n) {
    combat_order[n] = -1;
    creature_record& c = creatures[n];
    if (char_is_present(n)) {
      reset_char_ap(c);
      check_fear(n);
    } else {
      deduct_char_ap(c, 30000);
    }
  }
  // A second pass, after every refill and fear check: creatures that sit out still get
  // start_char_turn but then lose their points, so build_round_order leaves them out.
  for (int16_t n = 0; n < creature_slots; ++n) {
    creature_record& c = creatures[n];
    if (!char_is_present(n) || !sits_round_out(c)) continue;
    start_char_turn(n);
    deduct_char_ap(c, 30000);
  }
  build_round_order();
  apply_object_walk_damage();
  advance_current_tick();
  // The sprite cache is purged once every 200 ticks.
  if (tick_is_multiple_of(200)) purge_sprite_cache();
  object_script_seam.run_zone();
  for (int16_t n = 0; n < map_object_slots; ++n)
    if (map_objects[n].type >= 0 && map_objects[n].body.layer == party.current_layer) object_script_seam.run_object(n);
  // The position goes back to the start only after the order is built; no one has acted yet in
  // this round.
  combat_order_pos = 0;
  round_had_actor = false;
}

void next_combat_actor() {
  if (slot_in_range(active_combatant)) char_clear_action(creatures[active_combatant]);
  active_combatant = -1;
  // A round in which nobody can be taken (everyone sat out or was too slow) must not be
  // followed by another within this call, or a standing party that cannot act would hold the
  // game in this loop forever. Nor at every pass: each round runs the zone script, every
  // object script and the turn counter, so empty rounds follow each other a second apart.
  bool round_started_here = false;
  while (true) {
    if (combat_order_pos >= combat_order_size) {
      if (no_pc_standing() || round_started_here) break;
      if (!round_had_actor) {
        if (!empty_round_waiting) {
          empty_round_waiting = true;
          next_empty_round_time = loop_now + empty_round_ms;
        }
        if (!time_reached(loop_now, next_empty_round_time)) break;
      }
      empty_round_waiting = false;
      start_new_round();
      round_started_here = true;
      // start_new_round ends combat when an end was requested, and then no actor is chosen.
      if (!is_combat()) return;
      continue;
    }
    const int16_t s = combat_order[combat_order_pos];
    if (!slot_in_range(s) || !char_is_present(s)) {
      ++combat_order_pos;
    } else {
      creature_record& c = creatures[s];
      // A slot with no points left but speed above 0 reaches a later entry of its own, where
      // later_turn may refill it; when dazed or stunned it stays at 0 and the loop goes on.
      if (c.ap > 0 || get_char_speed_level(c) > 0) {
        active_combatant = last_chosen_combatant = s;
        round_had_actor = true;
        if (c.ap > 0) {
          update_awareness(s);
          start_char_turn(s);
        } else {
          later_turn(c);
        }
        ++combat_order_pos;
        abil_set_lock(false);
        abil_reset();
        if (c.ap > 0) break;
      } else {
        ++combat_order_pos;
      }
    }
    if (no_pc_standing()) break;
    // A party slot stops the search even with no points, and run_combat_pass moves on at its next
    // pass.
    if (active_combatant >= 0 && active_combatant < party_slots) break;
  }
  // Runs even when no actor was found: the end-turn question is withdrawn and the function returns
  // on the invalid slot.
  begin_actor_turn();
}

void run_combat_pass() {
  if (actions_pending()) return;
  const int16_t a = active_combatant;
  if (slot_in_range(a) && char_is_present(a)) {
    const creature_record& c = creatures[a];
    // A creature at 0 health or below starts its death only once its current animation is over,
    // and never when it is unkillable.
    if (!c.unkillable && c.health <= 0 && c.anim.type <= 0) start_char_death(a);
  }
  if (!slot_in_range(active_combatant) || !char_is_present(active_combatant) || creatures[active_combatant].ap <= 0)
    next_combat_actor();
  if (is_combat() && slot_in_range(active_combatant) && !char_is_player_controlled(active_combatant))
    run_npc_combat_turn();
}

void run_npc_combat_turn() {
  const int16_t a = active_combatant;
  if (!slot_in_range(a) || !char_is_present(a) || is_modal_window_open() || abil_is_locked() || actions_pending())
    return;
  if (a < party_slots)
    take_ai_combat_turn(a);
  else
    object_script_seam.run_char(a);
  if (creatures[a].anim.type <= 0) {
    ++idle_turn_calls;
    // anim.type <= 0 after the call means nothing was started that animates; five such calls in a
    // row force the turn to end, so an actor that cannot act does not hold up the fight.
    // begin_actor_turn resets the count.
    if (idle_turn_calls >= 5) end_char_turn(creatures[a]);
  }
}

void end_active_turn() {
  if (!slot_in_range(active_combatant)) return;
  // A nonzero settings word 11 ends the turn without asking first.
  if (end_turn_asked || settings.words[11] != 0) {
    deduct_char_ap(creatures[active_combatant], 32000);
    return;
  }
  end_turn_asked = 1;
  print_message(end_turn_question, log_kind_normal);
}

// ---------------------------------------------------------------------------------------------
// Save and load

void store_combat_state(combat_state_block& block) {
  block = combat_state_block{};
  block.start_flag = combat_start_flag;
  block.order_pos = combat_order_pos;
  std::copy(std::begin(combat_order), std::end(combat_order), block.order);
  block.last_chosen = last_chosen_combatant;
  block.active = active_combatant;
  block.idle_turn_calls = idle_turn_calls;
  block.end_requested = end_combat_requested;
  block.turn_marker = combat_turn_marker;
}

bool restore_combat_state(const combat_state_block& block) {
  // Only the low byte is kept, and values above 1 are then rejected.
  const uint8_t start_flag = static_cast<uint8_t>(block.start_flag & 0xFF);
  const uint8_t end_requested = static_cast<uint8_t>(block.end_requested & 0xFF);
  bool ok = block.order_pos >= 0 && block.order_pos <= combat_order_size && block_slot_ok(block.last_chosen) &&
            block_slot_ok(block.active) && block.idle_turn_calls >= 0 && block.idle_turn_calls <= 5 &&
            start_flag <= 1 && end_requested <= 1;
  for (int16_t s : block.order) ok = ok && block_slot_ok(s);
  // Every field is checked before any global changes, so a bad block leaves the running state
  // untouched.
  if (!ok) return false;
  combat_start_flag = start_flag;
  combat_order_pos = block.order_pos;
  std::copy(std::begin(block.order), std::end(block.order), combat_order);
  last_chosen_combatant = block.last_chosen;
  active_combatant = block.active;
  idle_turn_calls = block.idle_turn_calls;
  end_combat_requested = end_requested;
  // turn_marker is restored without a range check.
  combat_turn_marker = block.turn_marker;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool no_pc_standing() {
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_ok(creatures[n])) return false;
  return true;
}

bool actions_pending() {
  // While a modal window is open this reports nothing pending, whatever is moving.
  if (is_modal_window_open()) return false;
  if (abil_effect_in_progress()) return true;
  return creatures_or_effects_moving();
}

bool creatures_or_effects_moving() {
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!char_is_present(n)) continue;
    const creature_record& c = creatures[n];
    if (c.anim.type > 0 || c.fade.kind != 0) return true;
  }
  for (const missile_record& m : missile_table)
    if (m.type >= 0) return true;
  for (const sfx_record& s : sfx_table)
    if (sfx_is_animation(s)) return true;
  return false;
}

bool visible_actions_pending() {
  if (is_modal_window_open()) return false;
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!char_is_present(n) || creatures[n].anim.type <= 0) continue;
    // Unlike creatures_or_effects_moving, this ignores fades and the animations of creatures
    // outside the party that the party cannot see.
    if (n < party_slots || who_seen_by_party(n)) return true;
  }
  for (const missile_record& m : missile_table)
    if (m.type >= 0) return true;
  for (const sfx_record& s : sfx_table)
    if (sfx_is_animation(s)) return true;
  return false;
}

bool who_seen_by_party(int16_t who) {
  if (!who_on_current_layer(who)) return false;
  const int_rect box = get_who_box(who);
  // box.right <= 0 is taken as "no box", as in who_party_gap.
  return box.right > 0 && party_can_see_rect(box, false);
}

int32_t who_party_gap(int16_t who) {
  const int_rect box = get_who_box(who);
  if (box.right <= 0) return no_gap;
  int32_t best = no_gap;
  for (int16_t p = 0; p < party_slots; ++p)
    if (char_ok(creatures[p])) best = std::min(best, int_rect_gap(box, creatures[p].body.box));
  return best;
}

bool hostile_in_view() {
  for (int16_t n = 0; n < creature_slots; ++n)
    if (char_is_present(n) && char_is_hostile(n) && who_seen_by_party(n) && who_party_gap(n) <= view_gap) return true;
  return false;
}

void follow_active_with_view() {
  const int16_t a = active_combatant;
  if (!slot_in_range(a) || !char_is_present(a)) return;
  const creature_record& c = creatures[a];
  if (a < party_slots) {
    center_view_on_char(a);
    return;
  }
  // A creature outside the party is followed only when a party member summoned it and it is seen;
  // the view then moves only for tile visibility 2.
  if (c.summoner < 0 || c.summoner >= party_slots || !who_seen_by_party(a)) return;
  const point t = world_to_tile(c.body.position.x, c.body.position.y);
  if (get_tile_visibility(t.x, t.y) == 2) center_view_on_char(a);
}

void center_view_on_char(int16_t slot) {
  if (!char_is_present(slot)) return;
  short_rect inner = window_rect;
  inset_rect(inner, 30, 30);
  // The view moves only once the creature's screen box leaves the window area inset 30 on each
  // side.
  if (rects_overlap(creatures[slot].body.screen_box, inner)) return;
  set_view_center(creatures[slot].body.position.x, creatures[slot].body.position.y);
}

void end_char_turn(creature_record& c) {
  if (!is_combat()) return;
  // Draining 32000 points leaves the actor with none, so run_combat_pass moves to the next actor.
  deduct_char_ap(c, 32000);
  char_clear_action(c);
  abil_set_lock(false);
  abil_reset();
}

void apply_object_walk_damage() {
  for (int16_t i = 0; i < map_object_slots; ++i) {
    const map_object_record& o = map_objects[i];
    if (!object_on_current_layer(o) || o.walk_damage == 0) continue;
    for (int16_t pc = 0; pc < party_slots; ++pc) {
      if (!char_on_current_layer(creatures[pc]) || !char_stands_on_object(pc, i)) continue;
      damage_char(pc, get_ran(o.walk_damage, 1, 6), 1, false, true);
      // Returns after the first hit, so at most one party member takes walk damage per call.
      return;
    }
  }
}

void reset_char_ap(creature_record& c) {
  if (!char_ok(c)) return;
  // Base 8000; item bonus 201 adds 1000 times a roll from 0 to the bonus, and new_abil 20 adds
  // 5000. Encumbrance e then takes 1000 per point but never below 2000: 8000 with e 3 gives 5000,
  // and with e 7 it gives 2000.
  int32_t ap = 8000;
  const int16_t r = get_char_item_bonus(c, 201);
  if (r > 0) ap += 1000 * get_ran(1, 0, r);
  if (c.new_abil == 20) ap += 5000;
  if (char_is_pc(c)) {
    const int16_t e = get_char_encumbrance(c);
    if (e > 0 && ap >= 1000) {
      ap = std::max<int32_t>(2000, ap - 1000 * e);
      add_log_line("You are encumbered! (You're wearing too much heavy equipment.)", 0);
      run_text_on_char(c.slot, "Encumbered.", 0);
    }
  }
  c.ap = saturate16(ap);
  c.attacked_this_turn = 0;
  c.turn_flag = 0;
}

void kill_object(map_object_record& o, int16_t mode) {
  const object_type_record* t = type_of(o);
  if (!t) return;
  const int16_t slot = slot_of(o);
  if (mode == 0) {
    // Destroying an object twice does nothing; any mode other than 0 instead empties the slot by
    // setting its type to -1.
    if (o.state == 1) return;
    o.state = 1;
    o.blocks = t->block_move_when_destroyed == 1 ? 1 : 0;
    if (t->effect_when_slain >= 0) {
      // Moves the effect in by half the box width beyond 64 on both axes: a box 128 wide gives 32.
      const int32_t shift = (int_rect_width(o.body.box) - 64) / 2;
      if (sfx_record* s = first_free_sfx())
        make_sfx(*s, t->effect_when_slain, -1, o.body.position.x + shift, o.body.position.y + shift, 0, "", 0, 0);
    }
    set_object_destroyed_in_zone(party.current_zone, slot);
  } else {
    o.type = -1;
  }
  // Both modes change what blocks, so the blockage is rebuilt at once and waypoints within 8 tiles
  // are relinked.
  rebuild_around(o, 8, true);
  // Effects tied to the object use its slot plus 1000 as owner, the same numbering used for
  // objects in the walking operations.
  disown_sfx(static_cast<int16_t>(1000 + slot));
}
