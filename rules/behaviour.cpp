#include "rules/behaviour.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "render/sfx.h"
#include "rules/ability_engine.h"
#include "rules/attacks.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/health.h"
#include "rules/movement.h"
#include "rules/summoning.h"
#include "rules/targets.h"
#include "rules/threat.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

constexpr int32_t cell_units = 128;
constexpr int32_t turn_ends = 30000;  // action points that end any turn
constexpr int16_t action_attack = 11;

bool in_slot_range(int16_t n) { return n >= 0 && n < creature_slots; }
int16_t ap_steps(const creature_record& c) { return static_cast<int16_t>(c.ap / 1000 - 1); }
std::string char_name(const creature_record& c) { return std::string(c.name, strnlen(c.name, sizeof c.name)); }

// Larger-axis distance in cells between the centre cells of two creatures or objects.
int32_t cells_apart(int16_t a, who_id b) { return who_cell_dist_max_axis(a, b); }

bool target_present(int16_t t) { return in_slot_range(t) && char_is_present(t) && creatures[t].health >= 0; }

void end_turn(creature_record& c) { deduct_char_ap(c, turn_ends); }

// What a trial walk of move_into_range may change besides the walk itself: a creature far
// from the party is carried to its first step at once and pays for it.
struct trial_start {
  int16_t action, ap, facing;
  point position;
};

trial_start before_trial(const creature_record& c) { return {c.action, c.ap, c.facing, c.body.position}; }

// The trial walk of move_into_range is undone: the creature stands again where it stood, with
// the action points it had.
void undo_trial_walk(creature_record& c, const trial_start& was) {
  if (char_is_moving(c)) {
    c.action = was.action;
    reset_anim_to_idle(c.anim);
  }
  for (point& d : c.destinations) d = point{-1, -1};
  if (c.body.position.x != was.position.x || c.body.position.y != was.position.y) {
    place_char_at_loc(c.slot, was.position.x, was.position.y, -1, -1, false);
    c.action = was.action;
  }
  c.ap = was.ap;
  c.facing = was.facing;
}

// The cost of the walk just started: its waypoints after the first, and 5 for each queued
// destination after the head.
int32_t trial_cost(const creature_record& c) {
  int32_t cost = 0;
  for (int i = 1; i < 64 && c.path[i].x >= 0; ++i) ++cost;
  for (int i = 1; i < 64 && c.destinations[i].x >= 0; ++i) cost += 5;
  return cost;
}

// A walk to a spot as the fleeing and approaching rules start it.
bool walk_to(int16_t c, point p, int16_t path_mode) { return start_move_to_loc(c, p.x, p.y, 0, path_mode, 1, -1); }

// Use condition helpers: present creatures that c sees within the ability's reach.
template <typename F>
void for_each_seen(int16_t c, int32_t tiles, F&& f) {
  const creature_record& me = creatures[c];
  for (int16_t i = 0; i < creature_slots; ++i) {
    if (!char_is_present(i)) continue;
    const creature_record& o = creatures[i];
    const int32_t d = dist_exact(me.body.position.x, me.body.position.y, o.body.position.x, o.body.position.y) / 256;
    if (d > tiles || !can_see_char(me, i)) continue;
    f(i);
  }
}

// Whether c may use slot s now: an ability and no cooldown.
bool slot_ready(const creature_record& c, int16_t s) {
  return c.abilities[s].ability >= 0 && c.abilities[s].ability < num_abilities && c.cooldowns[s] <= 0;
}

}  // namespace

bool abil_use_condition_met(int16_t c, const ability_record& ab, point* out) {
  point aim{-1, -1};
  if (out) *out = aim;
  if (!in_slot_range(c)) return false;
  creature_record& me = creatures[c];
  const int16_t t = me.target;
  if (ab.abil_type == 2 && in_slot_range(t) && cells_apart(c, t) <= 1) return false;
  int32_t chance = 100;
  const int32_t area = get_abil_range(ab, 1);
  auto charmed = [](const creature_record& x) { return x.statuses[13] > 0; };
  switch (ab.when_use) {
    case 0: break;
    case 1:
      if (int32_t{me.health} * 2 > me.max_health) return false;
      aim = me.body.position;
      me.friend_target = c;
      break;
    case 2: {
      chance = 0;
      bool first = true;
      for_each_seen(c, area, [&](int16_t i) {
        const creature_record& o = creatures[i];
        if (chars_are_enemies(c, i) || int32_t{o.health} * 3 >= int32_t{o.max_health} * 2) return;
        chance += 25;
        if (first || get_ran(1, 0, 100) < 40) {
          me.friend_target = i;
          aim = o.body.position;
        }
        first = false;
      });
      break;
    }
    case 3:
      chance = 0;
      for_each_seen(c, ab.range, [&](int16_t i) {
        if (chars_are_enemies(c, i)) chance += 25;
      });
      break;
    case 4: {
      const point cell = get_who_center_cell(c);
      const int foes = count_foes_next_to_cell(c, cell.x, cell.y);
      chance = 25 * foes;
      if (foes <= 0) break;
      point spot{};
      bool found = false;
      const int32_t size = std::max<int32_t>(1, int_rect_width(me.body.box));
      for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        if (!find_random_open_spot(me.body.position.x, me.body.position.y, -1, -1, 5, 20, size, &spot)) break;
        const point sc = world_to_cell(spot.x, spot.y);
        found = count_foes_next_to_cell(c, sc.x, sc.y) == 0;
      }
      if (!found) return false;
      aim = spot;
      break;
    }
    case 5:
      for (int16_t i = 0; i < creature_slots; ++i) {
        const creature_record& p = creatures[i];
        if (!char_is_present(i) || p.summon_level <= 0 || p.summoner != c) continue;
        if (int32_t{p.health} * 2 >= p.max_health) continue;
        const int32_t d =
            dist_exact(me.body.position.x, me.body.position.y, p.body.position.x, p.body.position.y) / 256;
        if (d > ab.range) continue;
        if (out) *out = p.body.position;
        return true;
      }
      break;
    case 6:
      if (!in_slot_range(t)) return false;
      if (dist_max_axis(me.body.tile.x, me.body.tile.y, creatures[t].body.tile.x, creatures[t].body.tile.y) < 3)
        return false;
      break;
    case 7:
      for_each_seen(c, area, [&](int16_t i) {
        const creature_record& o = creatures[i];
        if (chars_are_enemies(c, i) || get_ran(1, 0, 100) >= 50) return;
        if (o.statuses[7] <= 0 || o.statuses[8] > 0) {
          me.friend_target = i;
          aim = o.body.position;
        }
      });
      break;
    case 8:
      if (!in_slot_range(t) || !chars_are_enemies(c, t) || charmed(creatures[t])) return false;
      break;
    case 9:
    case 18: return false;
    case 10: return me.statuses[1] > 0 || me.statuses[2] > 0 || me.statuses[16] > 0 || me.statuses[21] > 0;
    case 11:
      if (me.statuses[3] > 0 && me.statuses[4] <= 0) return false;
      break;
    case 12: break;
    case 13:
      if (me.statuses[7] > 0 && me.statuses[8] <= 0) return false;
      break;
    case 14:
      if (me.statuses[22] > 0) return false;
      break;
    case 15:
      if (get_pet(c) >= 0 || charmed(me) || me.statuses[12] > 0) return false;
      break;
    case 16:
      if (in_slot_range(t) && creatures[t].statuses[11] > 0) return false;
      break;
    case 17:
      if (count_turrets(c, nullptr, nullptr) >= 2 || charmed(me) || me.statuses[12] > 0) return false;
      break;
    default: return false;
  }
  if (get_ran(1, 0, 100) > chance) return false;
  if (out) *out = aim;
  return true;
}

namespace {

// Before acting, a creature with the points for it moves: toward a foe it cannot see, away to
// the distance its strategy keeps, or into reach of the most hated foe. True when the turn's
// work is done (a move started, or the turn ended).
bool move_before_acting(int16_t c, bool near_foe, bool has_ranged, int16_t strategy) {
  creature_record& me = creatures[c];
  if (!can_see_char(me, me.target) && best_threat_target(c, near_foe ? 1 : 10) >= 0)
    me.target = best_threat_target(c, 10);
  if (!can_see_char(me, me.target)) {
    if (move_into_range(c, me.target, true, ap_steps(me), 5) || move_into_range(c, me.target, true, 10000, 5))
      return true;
    me.target = -1;
    clear_threats(c);
    end_turn(me);
    return true;
  }
  if (strategy == 1 || strategy == 2) {
    // Keep 4 or 8 cells away; the retreat is counted in cells, shorter tries after longer.
    const int32_t keep = 4 * strategy;
    const int32_t d = cells_apart(c, me.target);
    const int32_t steps = std::min<int32_t>(keep - d - 1, ap_steps(me));
    if (d < keep && steps > 0) {
      const int16_t n = static_cast<int16_t>(steps);
      if (flee_char(c, me.target, n, true) || flee_char(c, me.target, static_cast<int16_t>(std::max(1, n / 2)), true) ||
          flee_char(c, me.target, 1, true))
        return true;
    }
    if (char_is_moving(me)) return true;
  }
  if (strategy == 0 && !near_foe && !has_ranged) {
    const int16_t b = best_threat_target(c, ap_steps(me));
    if (target_present(b) && move_into_range(c, b, false, ap_steps(me), 1)) {
      me.target = b;
      return true;
    }
    if (cells_apart(c, me.target) > 1) {
      int16_t d = 0;
      me.target = get_foe_target(c, 2048, true, 0, &d);
      if (me.target < 0) {
        end_turn(me);
        return true;
      }
      if (cells_apart(c, me.target) > 1) {
        if (move_into_range(c, me.target, false, ap_steps(me), 1) || move_into_range(c, me.target, false, 10000, 1) ||
            move_into_range(c, me.target, true, 10000, 1))
          return true;
        me.target = -1;
        clear_threats(c);
        end_turn(me);
        return true;
      }
    }
  }
  if (strategy == 0 && near_foe && !has_ranged) {
    const int16_t b = best_threat_target(c, 2);
    if (target_present(b) && cells_apart(c, b) > 1 && move_into_range(c, b, true, 1, 1)) {
      me.target = b;
      return true;
    }
  }
  return false;
}

// The ability slot to use this turn, and the spot to aim it at where its use condition names one.
int16_t choose_ability_slot(int16_t c, bool has_ranged, point& aim) {
  creature_record& me = creatures[c];
  int16_t slot = -1;
  if (has_ranged) {
    for (int pass = 0; pass < 2 && slot < 0; ++pass) {
      const int16_t avoided_reach = pass == 0 ? 0 : 1;
      for (int16_t s = 39; s >= 1 && slot < 0; --s) {
        if (!slot_ready(me, s) || get_ran(1, 0, 100) >= 35) continue;
        const ability_record& ab = abilities[me.abilities[s].ability];
        if (get_abil_reach(ab) == avoided_reach) continue;
        if (abil_use_condition_met(c, ab, &aim)) slot = s;
      }
    }
  }
  if (me.forced_ability >= 0 && me.forced_ability < char_ability_slots && me.abilities[me.forced_ability].ability >= 0)
    slot = me.forced_ability;
  if (c < party_slots) slot = 0;
  if (slot < 0) slot = me.abilities[1].ability >= 0 && cells_apart(c, me.target) > 1 ? 1 : 0;
  return slot;
}

// Turns to the most hated foe within the reach of the ability in `slot`, or to any foe there when
// the current one is out of it. False when the turn ended (a missile user sees no foe).
bool retarget_within_reach(int16_t c, int16_t slot) {
  creature_record& me = creatures[c];
  const int16_t ability = me.abilities[slot].ability;
  const int16_t reach = ability >= 0 ? get_abil_reach(ability) : -1;
  if (reach == 0 || reach == 1) {
    const int32_t span = reach == 0 ? 1 : 2 * int32_t{get_abil_range(ability, 0)} - 1;
    for (int16_t i = 0; i < creature_slots; ++i) {
      if (i == c || !char_is_present(i) || !chars_are_enemies(c, i)) continue;
      if (cells_apart(c, i) > span) continue;
      if (reach == 1 && !can_see_char(me, i)) continue;
      const bool hated_more = get_threat(c, i) > get_threat(c, me.target);
      const bool current_poor =
          reach == 0 ? cells_apart(c, me.target) > 1 : cells_apart(c, me.target) >= 10 || !can_see_char(me, me.target);
      if (hated_more || current_poor) me.target = i;
    }
    if (reach == 1 && !can_see_char(me, me.target)) {
      end_turn(me);
      return false;
    }
  }
  return true;
}

}  // namespace

void take_ai_combat_turn(int16_t c) {
  if (abil_is_locked() || !in_slot_range(c) || creatures[c].type < 0) return;
  creature_record& me = creatures[c];

  // Summoned creatures with nothing left to fight go.
  for (int16_t n = party_slots; n < creature_slots; ++n) {
    const creature_record& s = creatures[n];
    if (!char_is_active(n) || s.summon_level <= 0 || s.summoner != c) continue;
    int16_t d = 0;
    if (!char_is_present(n) || get_foe_target(n, 7, true, 0, &d) < 0) kill_char(n, true);
  }
  if (me.statuses[status_terror] > 0) {
    flee_in_terror(c);
    return;
  }
  if (in_slot_range(me.target) && get_char_species(creatures[me.target]) == 1) me.target = -1;
  if (!target_present(me.target)) {
    int16_t d = 0;
    me.target = get_foe_target(c, 2048, true, 0, &d);
    if (me.target < 0) return;
  }
  const int16_t t = me.target;
  creature_record& foe = creatures[t];

  // A fight the party cannot see is settled by one roll per turn.
  if (c >= party_slots && t >= party_slots && char_on_current_layer(foe) &&
      get_tile_visibility(me.body.tile.x, me.body.tile.y) == 0 &&
      get_tile_visibility(foe.body.tile.x, foe.body.tile.y) == 0) {
    foe.act_at_distance = 1;
    resolve_offscreen_attack(c, t);
    return;
  }

  if (is_exploring()) {
    if (get_tile_visibility(me.body.tile.x, me.body.tile.y) > 1 &&
        party_dist_approx(me.body.position.x, me.body.position.y) <= 2048) {
      start_combat(0);
    } else if (!approach_char(c, t)) {
      me.target = -1;
      me.action = 0;
    }
    return;
  }
  if (!is_combat()) return;

  if (me.forced_ability >= 0 && me.forced_ability < char_ability_slots) me.cooldowns[me.forced_ability] = 0;
  bool has_ranged = false;
  for (int16_t s = 39; s >= 1 && !has_ranged; --s)
    has_ranged = slot_ready(me, s) && get_abil_reach(me.abilities[s].ability) == 1;
  const point my_cell = get_who_center_cell(c);
  const bool near_foe = cell_next_to_foe(my_cell.x, my_cell.y, get_side_class(c));
  const int16_t strategy = static_cast<int16_t>(((me.strategy % 10) + 10) % 10);

  if (!me.attacked_this_turn && me.ap >= 2000 && move_before_acting(c, near_foe, has_ranged, strategy)) return;

  point aim{-1, -1};
  const int16_t slot = choose_ability_slot(c, has_ranged, aim);
  if (!retarget_within_reach(c, slot)) return;

  const int16_t ability = me.abilities[slot].ability;
  if (ability < 0 || ability >= num_abilities) {
    deduct_char_ap(me, 2000);  // nothing to use: a pause
    return;
  }
  abil_reset();
  abil_set_lock(true);
  abil_set_user(c);
  abil_set_roster_slot(slot);
  abil_set_abil_num(ability);
  const ability_record& ab = abilities[ability];
  // Aimed by what the ability does: a field left at -1 whose effects deal damage is an attack.
  if (get_abil_attack_type(ab) < 0) {
    if (target_present(me.friend_target)) abil_set_target_char(me.friend_target);
  } else if (target_present(me.target)) {
    abil_set_target_char(me.target);
  }
  if (aim.x > 0) abil_set_target_loc(aim.x, aim.y);
  if (me.target >= party_slots) set_char_target(me.target, active_combatant);
  continue_attack(c);
  add_threat(me.target, c, 10);
}

void check_fear(int16_t c) {
  if (!char_is_usable(c) || c < party_slots) return;
  creature_record& me = creatures[c];
  if (me.walk_speed <= 0 || me.courage >= 100) return;
  const int32_t b = 15 * me.boss_level;
  const int32_t h = me.health, m = me.max_health;
  bool panic = false;
  if (h * 2 < m && h * 4 >= m && get_ran(1, 0, 100) < 30 && get_ran(1, 0, 100) > me.courage + b)
    panic = true;
  else if (h * 4 < m && get_ran(1, 0, 100) > me.courage + b)
    panic = true;
  else if (me.target >= 0 && me.courage == 0)
    panic = true;
  if (!panic) return;
  add_log_line((char_name(me) + " flees in terror!").c_str(), log_kind_normal);
  set_char_status(c, 2, status_terror, true, true);
  if (me.courage > 0) me.courage = static_cast<int16_t>(std::min(100, me.courage + 20));
}

void flee_in_terror(int16_t c) {
  if (!in_slot_range(c)) return;
  creature_record& me = creatures[c];
  int16_t d = 0;
  const int16_t t = find_nearest_target(c, 8, &d);
  if (t >= 0 && d < 8) {
    if (!flee_char(c, t, 10, true) && !flee_char(c, t, 3, true) && !flee_char(c, t, 1, true)) {
      const point a = me.body.position, b = creatures[t].body.position;
      if (dist_approx(a.x, a.y, b.x, b.y) < 4 * 256) wander_randomly(c);
    }
  }
  if (!char_is_doing_action(me)) {
    add_log_line((char_name(me) + " is paralyzed with fear.").c_str(), log_kind_normal);
    end_turn(me);
  }
}

bool continue_attack(int16_t c) {
  if (!is_combat() || !in_slot_range(c)) return false;
  creature_record& me = creatures[c];
  if (me.ap < 1000) {
    end_char_turn(me);
    return false;
  }
  // Ability 0 is a real ability (the first of the table); only a missing one is refused. The
  // engine's getter answers 0 for an empty engine, so ask whether it holds one at all first.
  if (!abil_held_record()) {
    // The caller locked the engine for this use; nothing will ever launch it now.
    add_log_line("continue_attack no abil defined", log_kind_red);
    abil_end_use();
    return false;
  }
  const int16_t ability = abil_get_abil_num();
  const bool ranged = get_abil_reach(ability) != 0;
  const int32_t r = abil_get_range();
  const int32_t d = who_cell_dist_approx(c, me.target);
  const bool walking = char_is_moving(me);
  const bool short_of_step =
      walking && dist_exact(me.body.position.x, me.body.position.y, me.step_goal.x, me.step_goal.y) > 32;
  if (!short_of_step && ((!ranged && d < 2) || (ranged && d <= 2 * r))) {
    if (walking && me.path_index > 0 && me.path_index < 63) {
      // In reach just short of the step's point: the walker finishes the step, so that it is
      // paid for and the zone of control is tested, and ends the walk there with the attack
      // as its follow-up.
      for (int i = me.path_index + 1; i < 64; ++i) me.path[i] = point{-1, -1};
      for (point& q : me.destinations) q = point{-1, -1};
      me.destinations[0] = me.step_goal;
      return true;
    }
    stop_char_moving(c);
    me.action = 0;
    start_ability_use(c);
    return true;
  }
  if (walking) return true;
  me.action = action_attack;
  const int16_t g = static_cast<int16_t>(std::max<int32_t>(1, 2 * r - 1));
  if (move_into_range(c, me.target, false, ap_steps(me), g) ||
      (d <= 10 && move_into_range(c, me.target, false, 30000, g)) || move_into_range(c, me.target, true, 30000, g))
    return true;
  const bool controlled = char_is_player_controlled(c);
  if (controlled) {
    run_text_on_char(c, "Can't reach target.", 1);
    // The caption is small and gone in a moment; a player who clicked a foe that looks close
    // enough must learn why nothing happened, in the message box while the console is hidden.
    // Most often the member has already struck this round and may not step up to the foe.
    if (me.attacked_this_turn > 0)
      print_message(move_after_attack_refusal, log_kind_red);
    else
      print_message("Can't reach target.", log_kind_red);
  }
  abil_set_lock(false);
  abil_reset();
  me.target = -1;
  me.action = 0;
  if (!controlled) deduct_char_ap(me, 1000);
  return false;
}

bool approach_char(int16_t c, who_id x) {
  if (!in_slot_range(c) || x < 0 || !who_on_current_layer(x)) return false;
  creature_record& me = creatures[c];
  const int_rect goal = get_who_box(x);
  int_rect spot{};
  if (!find_free_spot_near_rect(me.body.position, goal, spot, c)) {
    // A party member's walk is the player's click and must be seen with the console hidden;
    // a monster's failure stays in the log, or the box would fill with other creatures' plans.
    if (c < party_slots)
      print_message("No clear space next to that target.", log_kind_red);
    else
      add_log_line("No clear space next to that target.", log_kind_red);
    return false;
  }
  const point target_centre = int_rect_center(goal);
  face_char_to_point(me, target_centre.x, target_centre.y);
  const int16_t mode = is_combat() ? 2 : 1;
  if (walk_to(c, point{spot.left, spot.top}, mode)) return true;
  if (c >= party_slots) return false;
  const int16_t size = static_cast<int16_t>(std::max<int32_t>(1, int_rect_width(me.body.box)));
  for (int16_t gap : {int16_t{0}, int16_t{64}}) {
    for (int16_t dir = 0; dir < 8; ++dir) {
      const int_rect box = int_rect_beside(goal, size, size, dir, gap);
      if (!char_can_stand_at(c, box.left, box.top)) continue;
      if (walk_to(c, point{box.left, box.top}, mode)) return true;
    }
  }
  if (!(in_slot_range(active_combatant) && active_combatant >= party_slots))
    print_message("Move: Can't get there from where you are.", log_kind_red);
  return false;
}

bool move_into_range(int16_t c, who_id x, bool allow, int32_t budget, int16_t range) {
  if (!in_slot_range(c) || !who_on_current_layer(x)) return false;
  creature_record& me = creatures[c];
  const int32_t g = std::max<int16_t>(1, range);
  if (cells_apart(c, x) <= 1 || me.attacked_this_turn || me.statuses[status_rooted] > 0) return false;
  const point xc = get_who_center_cell(x);
  const point cc = get_who_center_cell(c);
  const int32_t dd = dist_approx(cc.x, cc.y, xc.x, xc.y);
  const int16_t side = get_side_class(c);
  const trial_start was = before_trial(me);
  int32_t best_cost = -1, best_near = 0;
  point best{-1, -1};
  int far_count = 0;
  for (int32_t cy = xc.y - g; cy <= xc.y + g; ++cy) {
    for (int32_t cx = xc.x - g; cx <= xc.x + g; ++cx) {
      if (!cell_in_range(cx, cy) || cell_is_blocked(cx, cy)) continue;
      const int32_t to_x = dist_approx(cx, cy, xc.x, xc.y);
      if (to_x > g) continue;
      if (to_x > 1 && to_x < g && to_x % 3 != 0) continue;
      const int32_t from_c = dist_approx(cx, cy, cc.x, cc.y);
      if (from_c > dd + 2 || from_c > budget) continue;
      if (budget >= 20000 && from_c > 12 && (far_count++ % 4) != 0) continue;
      const int32_t mx = cx * cell_units + 64, my = cy * cell_units + 64;
      if (line_is_blocked(xc.x * cell_units + 64, xc.y * cell_units + 64, mx, my, g < 2 ? 1 : 0, false, 0, 0)) continue;
      const point corner = get_cell_corner(cx, cy);
      if (!start_move_to_loc(c, corner.x, corner.y, 0, 2, 1, 1)) {
        undo_trial_walk(me, was);
        continue;
      }
      int32_t cost = trial_cost(me);
      bool rejected = cost > budget;
      if (!rejected) {
        const bool queued = me.destinations[1].x >= 0;
        for (int32_t i = 1; i < cost && i < 64 && me.path[i].x >= 0; ++i) {
          if (!queued && (i + 1 >= 64 || me.path[i + 1].x < 0)) break;  // the destination itself
          const point wc = world_to_cell(me.path[i].x, me.path[i].y);
          if (!cell_next_to_foe(wc.x, wc.y, side)) continue;
          if (allow)
            cost += 10;
          else
            rejected = true;
          break;
        }
      }
      undo_trial_walk(me, was);
      if (rejected) continue;
      const int32_t nearness = dist_approx(me.body.position.x, me.body.position.y, mx, my);
      if (best_cost < 0 || cost < best_cost || (cost == best_cost && nearness < best_near)) {
        best_cost = cost;
        best_near = nearness;
        best = corner;
      }
    }
  }
  if (best_cost < 0) return false;
  return start_move_to_loc(c, best.x, best.y, 0, 2, 1, 1);
}

bool flee_char(int16_t c, who_id x, int16_t cells, bool no_random) {
  if (!in_slot_range(c) || x < 0 || !who_on_current_layer(x)) return false;
  creature_record& me = creatures[c];
  const point centre = int_rect_center(me.body.box);
  const point from = get_who_loc(x);
  const int32_t dx = centre.x - from.x, dy = centre.y - from.y;
  const int32_t len = dist_exact(centre.x, centre.y, from.x, from.y);
  if (len == 0) return false;
  auto try_spot = [&](point p) {
    if (!char_can_see_point(me, p.x, p.y)) return false;
    if (tile_out_of_bounds_or_exit(p.x >> 8, p.y >> 8)) return false;
    return start_move_to_loc(c, p.x, p.y, 0, 1, 1, -1);
  };
  for (int32_t k = cells; k >= 1; --k) {
    const int32_t px = centre.x + static_cast<int32_t>(int64_t{dx} * k * cell_units / len);
    const int32_t py = centre.y + static_cast<int32_t>(int64_t{dy} * k * cell_units / len);
    const point p = get_cell_corner(world_to_cell(px, py).x, world_to_cell(px, py).y);
    if (try_spot(p)) return true;
    // Sideways by a quarter of the distance, to a random side.
    const int32_t side = std::max<int32_t>(1, k / 4) * cell_units * (get_ran(1, 0, 1) == 0 ? 1 : -1);
    const int32_t sx = px + static_cast<int32_t>(int64_t{-dy} * side / len);
    const int32_t sy = py + static_cast<int32_t>(int64_t{dx} * side / len);
    const point s = get_cell_corner(world_to_cell(sx, sy).x, world_to_cell(sx, sy).y);
    if (try_spot(s)) return true;
  }
  if (no_random) return false;
  const int32_t size = std::max<int32_t>(1, int_rect_width(me.body.box));
  for (int round = 0; round < 5; ++round) {
    point spot{};
    if (find_random_open_spot(me.body.position.x, me.body.position.y, -1, -1, 4, 2, size, &spot) && try_spot(spot))
      return true;
  }
  return false;
}
