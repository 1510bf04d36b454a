#include "rules/animation_step.h"

#include <algorithm>

#include "render/sfx.h"
#include "rules/ability_effects.h"
#include "rules/ability_engine.h"
#include "rules/behaviour.h"
#include "rules/combat.h"
#include "rules/health.h"
#include "rules/movement.h"
#include "rules/targets.h"
#include "rules/object_script_seam.h"
#include "world/settings.h"
#include "world/animation.h"
#include "world/attached_effects.h"
#include "world/blockage.h"
#include "world/char_slots.h"
#include "world/map_objects.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

bool in_death_animation(const creature_record& c) { return c.anim.type == 5; }

bool queue_empty(const creature_record& c) { return c.destinations[0].x < 0; }

// Combat moves always search a path; exploring moves may walk straight.
int16_t move_path_mode() { return is_combat() ? 2 : 1; }

void return_to_idle(creature_record& c) {
  reset_anim_to_idle(c.anim);
  c.action = 0;
}

// An attack goes on while its target still stands; in the idle check a fallen target ends it.
void go_on_attacking(creature_record& c, bool stop_when_gone) {
  if (who_ok(c.target))
    continue_attack(c.slot);
  else if (stop_when_gone)
    c.action = 0;
}

// The waiting animation before a move is retried ended.
void retry_move(creature_record& c) {
  // With nothing left to retry the wait would end again on every tick: the creature stands.
  if (queue_empty(c)) {
    return_to_idle(c);
    return;
  }
  advance_move_queue(c.slot);
  if (char_action_is_attack(c)) {
    approach_char(c.slot, c.target);
    return;
  }
  int last = -1;
  for (int i = 0; i < 64; ++i)
    if (c.destinations[i].x >= 0) last = i;
  if (last >= 0) {
    // A fresh order toward the final destination, but the count of failures goes on.
    const int16_t failures = c.move_failures;
    const bool started = start_move_to_loc(c.slot, c.destinations[last].x, c.destinations[last].y, 1, move_path_mode(),
                                           1, c.arrival_facing);
    c.move_failures = failures;
    if (started) return;
  }
  // The walker's own waits hold here too: 500 ms, and no more than 8 tries in all.
  if (char_is_player_controlled(c.slot) && c.move_failures < move_retry_limit) {
    ++c.move_failures;
    start_anim(c.anim, loop_now, 11, 1, 0, 0, move_retry_wait_ms);
  } else {
    return_to_idle(c);
    c.move_failures = 0;
  }
}

}  // namespace

void update_char(creature_record& c) {
  if (!char_ok(c)) return;
  const int16_t slot = c.slot;

  int16_t fade_code = 0;
  if (advance_fade(c.fade, fade_code)) {
    if (fade_code == 1) {
      // A teleport: reappear at the step goal and fade in there.
      place_char_at_loc(slot, c.step_goal.x, c.step_goal.y, c.step_goal.x, c.step_goal.y, false);
      run_sfx_on_who(slot, 182, 1, 3);
      start_fade(c.fade, 1, 64);
    } else if (fade_code == 2) {
      kill_char(slot, true);
      return;
    }
  }

  if (c.target >= 0 && !who_on_current_layer(c.target)) c.target = -1;

  if (!c.act_at_distance && !in_death_animation(c) &&
      party_dist_max_axis(c.body.position.x, c.body.position.y) > 4096) {
    char_clear_action(c);
    return;
  }

  const int16_t frame_before = c.anim.frame;
  const bool ended = advance_anim(c.anim, loop_now);
  bool attack_went_on = false;

  if (c.anim.type == 0) {
    if (c.health < 0) {
      start_char_death(slot);
    } else if (char_action_is_attack(c)) {
      go_on_attacking(c, true);
      attack_went_on = true;
    }
  } else if (c.anim.type == 3 && c.anim.frame != frame_before) {
    if (!abil_has_no_item()) {
      if (c.anim.frame == 4) abil_launch_effect();
    } else {
      const int16_t held = ability_engine.roster_slot;
      if (held >= 0 && held < char_ability_slots &&
          (c.anim.frame == c.abilities[held].launch_step || c.anim.frame_count == 1))
        abil_launch_effect();
    }
  }

  if (ended) {
    const int16_t type = c.anim.type;
    // A pose shorter than its launch step, or of a single frame played once, ends without the
    // frame change that launches: the use it was started for launches as it ends, so that the
    // engine is never left locked for a use that nothing will step.
    if (type == 3 && ability_engine.user == slot && !abil_effect_in_progress() && abil_held_record())
      abil_launch_effect();
    // An animation played on order (action 13) lets a queued move start when it ends.
    const bool played_on_order = c.action == 13;
    if (type == 5) {
      kill_char(slot, false);
      return;
    }
    if (type == 6 || type == 8) {
      return_to_idle(c);
    } else if (type == 11) {
      retry_move(c);
    } else if (char_action_is_attack(c) && who_ok(c.target)) {
      continue_attack(slot);
    } else {
      // No attack goes on (a fallen target ends one here, rather than a tick later).
      reset_anim_to_idle(c.anim);
      if (type == 3 || type == 4 || char_action_is_attack(c)) {
        c.action = 0;
        c.anim_end_time = static_cast<int32_t>(loop_now);
      }
    }
    if (played_on_order && (c.action == 13 || c.action == 0)) {
      c.action = 0;
      if (c.destinations[0].x > 0)
        start_move_to_loc(slot, c.destinations[0].x, c.destinations[0].y, 1, move_path_mode(), 0, c.arrival_facing);
    }
  } else if ((c.action == 3 || c.action == 4) && !attack_went_on) {
    go_on_attacking(c, false);
  }
}

void update_animations(uint32_t now) {
  for (creature_record& c : creatures) {
    if (!char_on_current_layer(c)) continue;
    update_char(c);
    if (settings.words[sw_fast_animations] != 0 && anim_is_attack(c.anim)) {
      c.anim.next_step_time = now;
      update_char(c);
    }
    for (attached_effect_record& e : c.effects) tick_attached_effects(e);
  }
  for (int n = 0; n < map_object_slots; ++n) {
    map_object_record& o = map_objects[n];
    if (!object_on_current_layer(o)) continue;
    const bool was_animating = o.anim.type > 0;
    update_object_animation(o);
    if ((o.anim.type > 0) != was_animating) object_script_seam.run_object(n);
  }
  for (sfx_record& s : sfx_table) tick_sfx(s, now);
}
