/*
 * Runs the movement step's world checks: a waiting rectangle code, then each walking creature's
 * step, then the party's exits. run_move_triggers carries out at most one queued code per call and
 * then returns. Otherwise it steps every moving creature, and a party member's step may fire the
 * first special rectangle it enters (ending the call) or take damage from a hurtful object. After
 * the creatures, exit rectangles are recorded and a leave prompt is offered under a countdown kept
 * in the party record. Tile rectangles become world boxes at 256 units a tile.
 */
#include "rules/move_triggers.h"

#include <cstring>
#include <string>

#include "render/map_drawing.h"
#include "render/missiles.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/exits.h"
#include "rules/health.h"
#include "rules/movement.h"
#include "rules/targets.h"
#include "rules/screen_seam.h"
#include "world/combat_turn.h"
#include "rules/object_script_seam.h"
#include "rules/dialog_seam.h"
#include "world/creatures.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

// Starts with all 8 slots free; queue_rect_triggers fills the first free one, so codes found while
// all 8 are taken are dropped.
int16_t rect_trigger_queue[rect_trigger_queue_size] = {-1, -1, -1, -1, -1, -1, -1, -1};

namespace {

constexpr int16_t extra_steps_out_of_view = 12;
constexpr int16_t leave_prompt_mode = 8;
constexpr int16_t leave_prompt_mode_finale = 105;

// The +1 makes the box cover the last tile whole: tiles 2 to 3 give world 512 up to 1024.
int_rect world_rect_of_tiles(const int_rect& t) {
  return int_rect{t.top * 256, t.left * 256, (t.bottom + 1) * 256, (t.right + 1) * 256};
}

// The tile rectangle's world box; false for an unused or wild one.
bool special_rect_box(const zone_map& m, int i, int_rect& out) {
  // A negative code marks an unused rectangle; one reaching past the zone's tile grid is skipped
  // as well.
  if (m.special_codes[i] < 0) return false;
  const int_rect& t = m.special_rects[i];
  if (t.top < 0 || t.left < 0 || t.bottom >= zone_tiles || t.right >= zone_tiles) return false;
  out = world_rect_of_tiles(t);
  return true;
}

// Actions 1 to 10 are the moves in progress, the same range step_char_move walks.
bool moving(const creature_record& c) { return c.action >= 1 && c.action <= 10; }

// One step of a creature and what its step runs into. True when a trigger fired (the call
// ends there).
bool step_and_check(int16_t slot) {
  creature_record& c = creatures[slot];
  // The box from before the step is kept so a rectangle fires only on the step that enters it; a
  // creature already standing inside does not set it off again.
  const int_rect before = c.body.box;
  step_char_move(slot);
  const int_rect after = c.body.box;
  // Only party members, slots below party_slots, meet rectangles and hurtful objects.
  if (slot >= party_slots) return false;
  const zone_map& m = current_zone_map();
  for (int i = 0; i < zone_special_rects; ++i) {
    int_rect r;
    if (!special_rect_box(m, i, r)) continue;
    if (!int_rects_overlap(before, r) && int_rects_overlap(after, r)) {
      // The first rectangle entered wins; later rectangles and walk damage are not looked at on
      // this step.
      run_rect_trigger(m.special_codes[i]);
      return true;
    }
  }
  for (int16_t o = 0; o < map_object_slots; ++o) {
    const map_object_record& obj = map_objects[o];
    // Objects on another layer or with no walk damage are passed over.
    if (!object_on_current_layer(obj) || obj.walk_damage <= 0) continue;
    if (!int_rects_overlap(before, obj.body.box) && int_rects_overlap(after, obj.body.box)) {
      // The break means at most one object hurts per step, and the damage does not count as a
      // trigger.
      damage_char(slot, get_ran(obj.walk_damage, 1, 6), 1, false, true);
      break;
    }
  }
  return false;
}

bool out_of_view(int16_t slot) {
  const creature_record& c = creatures[slot];
  // A creature the party cannot see counts as out of view, as does one farther on either axis than
  // the view radius in tiles (256 units each).
  if (!who_seen_by_party(slot)) return true;
  return party_dist_max_axis(c.body.position.x, c.body.position.y) > get_view_radius() * 256;
}

}  // namespace

void run_rect_trigger(int16_t code) {
  // Codes below 100 open that node of the zone's talk, headed by the zone name; strnlen bounds the
  // copy, and an out-of-range zone gives an empty name.
  if (code < 100) {
    const int16_t zone = party.current_zone;
    std::string name;
    if (zone >= 0 && zone < num_zones)
      name.assign(campaign_header.zones[zone].name, strnlen(campaign_header.zones[zone].name, zone_name_chars));
    screen_seam.open_talk(ui_mode, name.c_str(), -1, -1, code, 0);
    return;
  }
  // For example, code 105 runs zone-script state 5.
  object_script_seam.run_zone_state(static_cast<int16_t>(code % 100));
}

void queue_rect_triggers(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const zone_map& m = current_zone_map();
  for (int i = 0; i < zone_special_rects; ++i) {
    int_rect r;
    // Duplicates are not filtered, so a code crossed twice takes two slots.
    if (!special_rect_box(m, i, r) || !segment_hits_int_rect(x1, y1, x2, y2, r)) continue;
    for (int16_t& q : rect_trigger_queue)
      if (q < 0) {
        q = m.special_codes[i];
        break;
      }
  }
}

void run_move_triggers() {
  // The slot is freed before the code runs, so the trigger can queue again; the return skips this
  // step's creature movement.
  for (int16_t& q : rect_trigger_queue)
    if (q >= 0) {
      const int16_t code = q;
      q = -1;
      run_rect_trigger(code);
      return;
    }

  const bool combat = game_mode == game_mode_combat;
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!char_is_present(n) || !moving(creatures[n])) continue;
    if (step_and_check(n)) return;
    // Only in combat, and only for creatures out of the party's view, up to 12 further steps
    // follow while the creature is still moving.
    if (!combat || !out_of_view(n)) continue;
    for (int16_t k = 0; k < extra_steps_out_of_view && moving(creatures[n]); ++k)
      if (step_and_check(n)) return;
  }

  // Exits: the party standing in one records it and is asked whether to leave.
  const int16_t zone = party.current_zone;
  const zone_map& m = current_zone_map();
  bool at_exit = false;
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_is_present(n)) continue;
    for (int16_t k = 0; k < zone_exit_rects; ++k) {
      const int_rect& t = m.exit_rects[k];
      if (t.top < 0 || t.left < 0 || t.bottom >= zone_tiles || t.right >= zone_tiles) continue;
      if (!int_rects_overlap(creatures[n].body.box, world_rect_of_tiles(t))) continue;
      // Exit k is kept as bit k of the zone's exits_found byte, unless exit_not_recorded says
      // otherwise.
      if (zone >= 0 && zone < num_zones && !exit_not_recorded(zone, k))
        party.exits_found[zone] = static_cast<uint8_t>(party.exits_found[zone] | (1u << k));
      at_exit = true;
    }
  }
  // The prompt opens only while this countdown is 0; standing off every exit, or being on a screen
  // mode, resets it to 0.
  int16_t& wait = party.misc_words[misc_leave_zone_countdown];
  if (at_exit && !ui_mode_is_screen(ui_mode)) {
    if (wait == 0) {
      // The finale form of the prompt is used in zone 16 once campaign flag 0 has reached 100.
      const bool finale = get_flag(sdf_row_campaign, 0) >= 100 && zone == 16;
      dialog_seam.open_confirm(ui_mode, finale ? leave_prompt_mode_finale : leave_prompt_mode, -1);
    }
  } else {
    wait = 0;
  }
  // The countdown runs down each step except in combat with a hostile in view.
  if (!(combat && hostile_in_view())) wait = step_toward_zero(wait);
}

void continue_pc_approach() {
  // In combat the active combatant finishes its approach, otherwise the first party member.
  const int16_t actor = game_mode == game_mode_combat ? active_combatant : get_first_pc();
  if (actor < 0 || actor >= creature_slots || !char_is_active(actor)) return;
  creature_record& c = creatures[actor];
  // Actions 5, 6 and 12 approach an object, whose index is friend_target modulo 1000; 7, 8, 15 and
  // 16 approach a creature.
  if (c.action == 5 || c.action == 6 || c.action == 12)
    approach_and_use_object(actor, static_cast<int16_t>(c.friend_target % 1000), -1);
  if (c.action == 7 || c.action == 8 || c.action == 15 || c.action == 16)
    approach_and_act_on_char(actor, c.friend_target, c.action);
}

// A negative type marks a free missile slot.
void tick_missiles() {
  for (int16_t n = 0; n < missile_slots; ++n)
    if (missile_table[n].type >= 0) move_missile(missile_table[n]);
}
