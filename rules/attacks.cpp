/*
 * Carries an ability from the player's choice to its launch. prompt_ability_target loads the
 * shared ability_engine (lock, user, roster slot, ability, item) and either sets ui_mode so the
 * player picks a target or starts the use at once. start_ability_use checks action points, reach
 * and sight in combat, then plays the type 3 animation whose steps launch the effect in
 * update_char; item uses of types outside 0-5 and 23 launch without it. Refusals go through
 * refuse_use, which ends the use. The file also sends missile volleys from missile_table, settles
 * attacks the party cannot see, and disarms mines.
 */
#include "rules/attacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "render/missiles.h"
#include "world/sound.h"
#include "render/sfx.h"
#include "rules/ability_effects.h"
#include "rules/ability_engine.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

// Taken by resolve_offscreen_attack (only in combat) and by disarm_mine.
constexpr int16_t ability_ap_cost = 9000;
// Each missile gets this many tries at a destination, and the spread shrinks with each try: with
// spread 8, try 0 reaches 2048 units and try 19 reaches 102.
constexpr int max_missile_tries = 20;

// Clamps into int16_t range, so 40000 becomes 32767 instead of wrapping.
int16_t hold16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

bool in_slots(int16_t n) { return n >= 0 && n < creature_slots; }

std::string ability_name(const ability_record& a) { return std::string(a.name, strnlen(a.name, sizeof a.name)); }

// What the targeting mode asks the player to pick; null for a mode that aims nothing.
const char* target_prompt_tail(int16_t mode) {
  switch (mode) {
    case ui_mode_pick_creature: return ": Select target (or hit Escape to cancel).";
    case ui_mode_pick_space:
    case ui_mode_pick_area: return ": Select target space (or hit Escape to cancel).";
    case ui_mode_pick_friend: return ": Select friendly character (or hit Escape to cancel).";
    default: return nullptr;
  }
}

// ui_mode keeps the mode, so target_prompt_line can rebuild the same line later.
void prompt(const ability_record& a, int16_t mode) {
  print_message_parts(ability_name(a).c_str(), target_prompt_tail(mode), "", "", -1, "", log_kind_normal);
  ui_mode = mode;
}

// A use that cannot go on ends here, so that the engine is never left locked with nothing on
// its way to the launch.
void refuse_use(const char* text) {
  if (text) print_message(text, log_kind_red);
  abil_end_use();
}

// In combat a use aimed at a creature must be in reach (the same reach continue_attack walks
// into: the next cell for a close attack, twice the range in cells for others) and in sight,
// and the user must have action points left. False after refusing.
bool combat_use_allowed(const creature_record& c, const ability_record& a) {
  // Outside combat nothing is checked.
  if (!is_combat()) return true;
  if (c.ap <= 0) {
    refuse_use("Use Ability: This character has no action points left.");
    return false;
  }
  const int16_t t = a.abil_type;
  // Only creature-aimed types 0-3 are checked for reach and sight.
  if (t < 0 || t > 3) return true;
  const point target = ability_engine.target_loc;
  const point from = int_rect_center(c.body.box);
  int16_t who = -1;
  // With no other creature at the target point, distance is measured to the point half a cell (64
  // units) right and down of it.
  point to{target.x + 64, target.y + 64};
  // The user at its own target point is skipped, so the distance is not measured to its own box.
  if (get_char_at_point(target.x, target.y, &who) && in_slots(who) && who != c.slot)
    to = int_rect_center(creatures[who].body.box);
  const point cf = world_to_cell(from.x, from.y), ct = world_to_cell(to.x, to.y);
  const int32_t d = dist_approx(cf.x, cf.y, ct.x, ct.y);
  const bool ranged = get_abil_reach(a) != 0;
  // Range 3 lets a ranged use reach 6 cells; a close use needs a distance of 0 or 1.
  if (ranged ? d > 2 * a.range : d >= 2) {
    refuse_use("Use Ability: The target is out of reach.");
    return false;
  }
  if (line_is_blocked(from.x, from.y, to.x, to.y, 0, false, 0, 0)) {
    refuse_use("Use Ability: You can't see the target.");
    return false;
  }
  return true;
}

void start_use_animation(creature_record& c, const ability_slot& entry, int16_t pose, int16_t frames) {
  start_anim(c.anim, loop_now, 3, frames, pose, entry.anim_in_reverse, entry.time_per_step);
}

point random_offset(point p, int16_t r) {
  const int16_t dx = get_ran(1, static_cast<int16_t>(-r), r);
  const int16_t dy = get_ran(1, static_cast<int16_t>(-r), r);
  return point{p.x + dx, p.y + dy};
}

// A slot whose type is negative is free; null means the table is full.
missile_record* free_missile() {
  for (missile_record& m : missile_table)
    if (m.type < 0) return &m;
  return nullptr;
}

}  // namespace

void prompt_ability_target(int16_t c, int16_t roster_slot, int16_t ability, int16_t item_slot) {
  // A negative ability means nothing was chosen and prints nothing; the next check reports bad
  // numbers.
  if (ability < 0) return;
  if (ability >= num_abilities || !in_slots(c)) {
    print_message("Error: Ability or creature out of range.", log_kind_red);
    return;
  }
  const ability_record& a = abilities[ability];
  const int16_t t = a.abil_type;
  // While exploring, these types start combat before the engine is loaded, so no use is held.
  if (is_exploring() && (t < 10 || t == 23)) {
    start_combat(false);
    return;
  }
  stop_char_moving(c);
  // While locked the reset is refused (with its message). A locked engine whose use is already
  // on its way (launched, or its user in the attack pose) keeps it: loading the new choice over
  // it would change a running use under its feet, so nothing follows.
  const bool use_on_its_way = abil_effect_in_progress() || (abil_is_locked() && in_slots(ability_engine.user) &&
                                                            anim_is_attack(creatures[ability_engine.user].anim));
  abil_reset();
  if (use_on_its_way) return;
  abil_set_lock(true);
  abil_set_user(c);
  if (roster_slot >= 0) abil_set_roster_slot(roster_slot);
  abil_set_abil_num(ability);
  // An item slot past the item table is still recorded, but with no item loaded the check below
  // refuses the use.
  if (item_slot >= 0) {
    if (item_slot < char_item_slots) abil_set_item(creatures[c].items[item_slot]);
    abil_set_item_slot(item_slot);
  }
  // A refused user or item leaves nothing to aim: the choice ends here.
  if (ability_engine.user != c || (item_slot >= 0 && (ability_engine.item_slot != item_slot || abil_has_no_item()))) {
    refuse_use(nullptr);
    return;
  }
  // Types 0-3 pick a creature, 4 an area, 5 a space, 10-11 a friend; 21-24 need no aim.
  if (t >= 0 && t <= 3) {
    prompt(a, ui_mode_pick_creature);
  } else if (t == 4 || t == 5) {
    prompt(a, t == 4 ? ui_mode_pick_area : ui_mode_pick_space);
  } else if (t == 10 || t == 11) {
    prompt(a, ui_mode_pick_friend);
  } else if (t >= 21 && t <= 24) {
    start_ability_use(c);
  } else {
    // No way to aim this type: nothing will ever launch it.
    refuse_use(nullptr);
  }
}

std::string target_prompt_line() {
  const char* tail = target_prompt_tail(ui_mode);
  const ability_record* held = abil_held_record();
  // Empty in any mode without a prompt, or with no ability held.
  if (!tail || !held) return std::string();
  return ability_name(*held) + tail;
}

void start_ability_use(int16_t c) {
  const ability_record* a = abil_held_record();
  if (!in_slots(c) || !char_is_usable(c) || !a) {
    refuse_use(nullptr);
    return;
  }
  creature_record& cr = creatures[c];
  if (!combat_use_allowed(cr, *a)) return;
  cr.action = 0;
  cr.forced_ability = -1;
  const int16_t t = a->abil_type;
  const int16_t tmpl = get_char_template(cr);
  // Types above 9 use pose 7 when the template has frames for it, otherwise the attack pose 3.
  const int16_t pose = t > 9 && get_template_frame_count(tmpl, 7) > 0 ? 7 : 3;
  // At least one frame, so a template lacking the pose still plays a single frame, which
  // update_char launches as it ends.
  const int16_t frames = std::max<int16_t>(1, get_template_frame_count(tmpl, pose));
  if (abil_has_no_item()) {
    const int16_t slot = ability_engine.roster_slot;
    // An out-of-range roster slot falls back to slot 0 for the animation's timing.
    const ability_slot& entry = cr.abilities[slot >= 0 && slot < char_ability_slots ? slot : 0];
    // Party members shoot missiles for type 2, other creatures for any ability with a nonzero
    // reach.
    if ((c < party_slots && t == 2) || (c >= party_slots && get_abil_reach(*a) != 0)) cr.missile_mode = 1;
    abil_launch_at_target();
    face_char_to_point(cr, ability_engine.target_loc.x, ability_engine.target_loc.y);
    if (is_exploring() && ((t >= 0 && t <= 5) || t == 23)) {
      start_combat(false);
      return;
    }
    if ((t >= 6 && t <= 9) || (t >= 12 && t <= 20)) {
      // These types have no animation that would launch them.
      refuse_use(nullptr);
      return;
    }
    start_use_animation(cr, entry, pose, frames);
    return;
  }
  // Item uses take their animation timing from slot 0.
  const ability_slot& entry = cr.abilities[0];
  abil_launch_at_target();
  if (t < 0 || (t > 5 && t != 23)) {
    abil_launch_at_target();
    abil_launch_effect();
    return;
  }
  if (is_exploring()) {
    start_combat(false);
    return;
  }
  start_use_animation(cr, entry, pose, frames);
}

void launch_abil_missiles(int16_t L, int16_t ability, int16_t p, int32_t x, int32_t y, int16_t pattern, int16_t spread,
                          int16_t count) {
  if (ability < 0) {
    print_message("Error: ability_used not set for ability.", log_kind_red);
    return;
  }
  if (!in_slots(L)) return;
  const creature_record& l = creatures[L];
  int16_t height = 0;
  if (l.type >= 0 && l.type < num_creature_types) height = creature_types[l.type].missile_firing_height;
  // Launchers facing 2 or 6 fire from 8 units lower.
  if (l.facing == 2 || l.facing == 6) height = static_cast<int16_t>(height - 8);
  // Spread is capped at 8 tiles of 256 units.
  const int32_t s = std::min<int16_t>(spread, 8);
  const point from = l.body.position;
  const point target{x, y};
  const double pi = std::acos(-1.0);
  for (int16_t i = 0; i < count; ++i) {
    map_body start = l.body;
    point dest{-1, -1};
    for (int j = 0; j < max_missile_tries && dest.x < 0; ++j) {
      const int32_t reach = s * 256 * (20 - j) / 20;
      switch (pattern) {
        case 0:
          // The first missile of pattern 0 flies at the target point; the rest land within 100
          // units of it where the launcher can see.
          if (i == 0) {
            dest = target;
          } else {
            const point q = random_offset(target, 100);
            if (char_can_see_point(l, q.x, q.y)) dest = q;
          }
          break;
        case 1:
        case 3: {
          const point aim = random_offset(from, 100);
          const point q = offset_point_along_line(aim.x, aim.y, from.x, from.y, hold16(-reach), 0);
          // A point counts only while the angle at the launcher between it and the target stays
          // within pi/8, or pi/20 for pattern 3.
          if (get_angle_at_vertex(q, from, target) <= (pattern == 1 ? pi / 8 : pi / 20)) dest = q;
          break;
        }
        case 2: {
          const point aim = random_offset(target, 10);
          const point q = offset_point_along_line(aim.x, aim.y, target.x, target.y, hold16(-reach), 0);
          if (char_can_see_point(l, q.x, q.y)) dest = q;
          break;
        }
        // Every pattern 4 missile flies at the cell's middle, 128 units past the point; after the
        // first, each starts from a visible random spot near the launcher.
        case 4:
          if (i == 0) {
            dest = point{x + 128, y + 128};
          } else {
            const point q = random_offset(from, 256);
            if (char_can_see_point(l, q.x, q.y)) {
              move_map_body_to(start, q.x, q.y);
              dest = point{x + 128, y + 128};
            }
          }
          break;
        // An unknown pattern ends the whole volley.
        default: return;
      }
    }
    // A missile with no visible destination after all tries, or one off the map, is skipped while
    // later ones still fly.
    if (dest.x < 0 || loc_outside_map_bounds(dest.x, dest.y)) continue;
    missile_record* m = free_missile();
    if (!m) return;
    launch_missile(*m, p, dest.x, dest.y, &start, -1, height, i);
  }
}

void resolve_offscreen_attack(int16_t A, int16_t T) {
  if (!in_slots(A) || !in_slots(T)) return;
  creature_record& a = creatures[A];
  // The points are paid even when the target is no longer present.
  if (is_combat()) deduct_char_ap(a, ability_ap_cost);
  if (!char_is_present(T)) return;
  creature_record& t = creatures[T];
  // Attacker level 10 against target level 8 gives 10+4-6 = 8 dice, and never fewer than 5 before
  // the bonus.
  int16_t dice = hold16(std::max<int32_t>(5, a.level + 4 - 3 * t.level / 4));
  dice = roll_percent_change(dice, a.attack_bonus);
  if (a.boss_level > 0) dice = hold16(int32_t{dice} + 5 * a.boss_level);
  const int16_t damage = get_ran(dice, 1, 10);
  t.last_attacker = A;
  t.act_at_distance = 1;
  // With those levels and no bonus, a roll of 0-100 hits below 85.
  if (get_ran(1, 0, 100) < 5 * a.level + 75 - 5 * t.level + a.attack_bonus) damage_char(T, damage, 0, false, false);
}

bool disarm_mine(int16_t P, int16_t M) {
  if (!in_slots(P) || !char_is_present(M) || creatures[P].ap <= 0) return false;
  // The mine must be in a cell next to P's, larger-axis distance 0 or 1.
  if (who_cell_dist_max_axis(P, M) >= 2) {
    print_message("Disarm Mine: Too far away. Move next to it before trying to disarm it.", log_kind_red);
    return false;
  }
  // Only party slots may disarm.
  if (P >= party_slots) {
    print_message("Disarm Mine: Mines are tricky. Only humans are clever enough to disarm them.", log_kind_red);
    return false;
  }
  creature_record& p = creatures[P];
  face_char_to_point(p, creatures[M].body.position.x, creatures[M].body.position.y);
  const int16_t b = std::max({get_stat(p, 36), get_stat(p, 66), get_stat(p, 81)});
  run_text_on_char(M, "Disarm!", 0);
  play_sound(196);
  // (b + 1) times the dice can pass 16 bits: computed wide and held at the limit.
  const int64_t amount = int64_t{b + 1} * get_ran(hold16(int32_t{p.level} + 2), 1, 8);
  // With b 5 and level 4: 6 times a roll of 6 dice of 1-8, so 36 to 288.
  damage_char(M, hold16(amount), 0, false, true);
  deduct_char_ap(p, ability_ap_cost);
  // Marks P as having attacked this turn, the same flag move_into_range checks before stepping.
  p.attacked_this_turn = 1;
  return true;
}
