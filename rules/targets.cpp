/*
 * Decides who is whose enemy from attitude and charm, checks targets by range, side and sight, and
 * picks the nearest creature that passes a search's filters. set_char_target spreads a new target
 * to nearby idle allies that share the creature's former attitude. The approach orders are called
 * again with the same target until the creature arrives. Between those calls they keep
 * friend_target, the action, approach_purpose and object_use_value, and then they act, talk or use
 * an object. count_foes_next_to_cell counts the able foes whose centre cell touches a given cell.
 */
#include "rules/targets.h"
#include "world/hint_state.h"

#include "rules/ability_engine.h"
#include "rules/attacks.h"
#include "rules/behaviour.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/movement.h"
#include "rules/threat.h"
#include "world/combat_turn.h"
#include "rules/object_script_seam.h"
#include "rules/dialog_seam.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "rules/screen_seam.h"

// constinit makes this table zero-initialised before any dynamic initialisation, so code in other
// files can reach it during their own start-up.
constinit dialog_seam_table dialog_seam;

namespace {

bool in_slot_range(int16_t n) { return n >= 0 && n < creature_slots; }

// What each creature's walk up to another is for: talk (15) or the held ability (16).
int16_t approach_purpose[creature_slots];
bool charmed(const creature_record& c) { return c.statuses[status_charm] > 0; }
// The party's side in the side tests: attitudes below 10 (the neutral 4 is handled apart), or
// hostile ones while charmed.
bool on_party_side(const creature_record& c) { return (c.attitude < attitude_hostile_group) == !charmed(c); }

// Can c see who-id x: a creature by its corners, an object by its box.
bool sees_who(const creature_record& c, who_id x) {
  if (who_is_char(x)) return can_see_char(c, x);
  if (who_is_object(x)) return char_can_see_rect(c, get_who_box(x));
  // A who-id that is neither a creature nor an object is never seen.
  return false;
}

// The nearest-creature rule of the searches: candidates ranked by whole tiles, a later one
// replacing the choice when nearer in tiles or standing within 62 units of the searcher.
struct nearest_choice {
  int16_t slot = -1;
  int32_t tiles = 0;
  void offer(int16_t candidate, int32_t units) {
    // Whole tiles of 256 units: 700 units is 2 tiles.
    const int32_t t = units / 256;
    // Offer order matters. Candidates at 520 and then 600 units are both 2 tiles, so the first is
    // kept. Any later candidate within 62 units replaces the choice, even if the earlier one was
    // also that close.
    if (slot < 0 || t < tiles || units <= 62) {
      slot = candidate;
      tiles = t;
    }
  }
  int16_t answer(int16_t* out_dist) const {
    // The tile count comes from an int32 distance, so it is clamped into the int16 range of
    // out_dist.
    if (out_dist) *out_dist = static_cast<int16_t>(clamp_int(-32768, 32767, tiles));
    return slot;
  }
};

int32_t approx_between(point a, point b) { return dist_approx(a.x, a.y, b.x, b.y); }

// The engine's use on c's friendly target, as approach_and_act_on_char ends.
void act_on_char(int16_t c, int16_t t, int16_t action) {
  creature_record& me = creatures[c];
  if (action == action_talk) {
    // Talk runs script state 110 only for creatures below the hostile group. The action is cleared
    // either way.
    if (creatures[t].attitude < attitude_hostile_group) object_script_seam.run_char_state(t, 110);
    char_clear_action(me);
  } else if (action == action_use_held_ability) {
    // The target must be set before the ability use starts.
    abil_set_target_char(t);
    start_ability_use(c);
  }
}

}  // namespace

// The value given to the latest approach_and_use_object order. It stays -1 until the first order.
int16_t object_use_value = -1;

// Neutral creatures are never hostile. Attitude 12 is hostile unless charmed, and attitude 2 is
// hostile only while charmed.
bool char_is_hostile(int16_t slot) {
  if (!in_slot_range(slot)) return false;
  const creature_record& c = creatures[slot];
  if (c.attitude == attitude_neutral) return false;
  return !on_party_side(c);
}

bool chars_are_enemies(int16_t c, who_id x) {
  if (!in_slot_range(c)) return false;
  const creature_record& a = creatures[c];
  if (a.attitude == attitude_neutral) return false;
  // Any object counts as an enemy of a creature that is not neutral.
  if (who_is_object(x)) return true;
  if (!who_is_char(x)) return false;
  const creature_record& b = creatures[x];
  if (b.attitude == attitude_neutral) return false;
  // Two uncharmed creatures of different hostile-group attitudes, such as 10 and 11, fight each
  // other. With the same attitude they fall through to the side test and are not enemies.
  if (!charmed(a) && !charmed(b) && a.attitude >= attitude_hostile_group && b.attitude >= attitude_hostile_group &&
      a.attitude != b.attitude)
    return true;
  return on_party_side(a) != on_party_side(b);
}

int16_t get_side_class(int16_t slot) {
  if (!in_slot_range(slot)) return side_neutral;
  const creature_record& c = creatures[slot];
  if (c.attitude == attitude_neutral) return side_neutral;
  if (c.attitude < attitude_hostile_group) return side_party;  // 0-3 and 5-9
  return charmed(c) ? side_party : side_hostile;
}

bool char_target_valid(int16_t c, who_id x, int16_t range, int16_t side, bool sight) {
  if (!in_slot_range(c) || !who_ok(x)) return false;
  const creature_record& me = creatures[c];
  const point p = get_who_loc(x);
  // A negative range skips both distance tests.
  if (range >= 0) {
    // 32 bits: 256 x range passes 16 bits from 128 tiles on.
    const int32_t reach = 256 * static_cast<int32_t>(range);
    // When exploring, the exact distance in units is compared: range 4 allows 1024 units.
    if (is_exploring() && reach < dist_exact(me.body.position.x, me.body.position.y, p.x, p.y)) return false;
    // In combat, the approximate cell distance is compared against twice the range: range 4 allows
    // 8.
    if (is_combat() && who_cell_dist_approx(c, x) > 2 * static_cast<int32_t>(range)) return false;
  }
  if (side == target_enemies && !chars_are_enemies(c, x)) return false;
  // With target_by_charm, an uncharmed searcher accepts only non-enemies and a charmed one only
  // enemies. Other side values add no side test.
  if (side == target_by_charm && chars_are_enemies(c, x) != charmed(me)) return false;
  return !sight || sees_who(me, x);
}

void set_char_target(int16_t c, int16_t t) {
  // Negative or out-of-range slots leave everything unchanged.
  if (t < 0 || !in_slot_range(c) || !in_slot_range(t)) return;
  creature_record& me = creatures[c];
  const creature_record& them = creatures[t];
  const int16_t former_attitude = me.attitude;
  // A creature outside the party slots with attitude below 4 becomes hostile group when it targets
  // another such creature, unless either is charmed. The former attitude is kept so that allies
  // are matched on it.
  if (them.attitude < 4 && me.attitude < 4 && !charmed(them) && !charmed(me) && c >= party_slots)
    me.attitude = attitude_hostile_group;
  me.target = t;
  me.friend_target = -1;
  me.target_set = 1;
  add_threat(c, t, static_cast<int16_t>(5 + get_ran(1, 0, 7)));
  constexpr int32_t alert_gap = 1536;
  // Each recruited ally recurses and recruits its own neighbours. Because the target is set before
  // this loop, an already-recruited creature fails the target >= 0 test, so the recursion ends.
  for (int16_t i = party_slots; i < creature_slots; ++i) {
    if (i == c) continue;
    const creature_record& ally = creatures[i];
    if (ally.type < 0 || !char_on_current_layer(ally) || ally.attitude != former_attitude || ally.target >= 0 ||
        ally.aggression <= 7)
      continue;
    // Allies more than 1536 units away, or that c cannot see, are not alerted.
    if (int_rect_gap(me.body.box, ally.body.box) > alert_gap || !can_see_char(me, i)) continue;
    set_char_target(i, t);
  }
}

int16_t find_nearest_target(int16_t c, int16_t range, int16_t* out_dist) {
  nearest_choice choice;
  if (in_slot_range(c)) {
    const point from = creatures[c].body.position;
    for (int16_t i = 0; i < creature_slots; ++i) {
      if (i == c || !char_is_present(i) || !char_target_valid(c, i, range, target_enemies, true)) continue;
      // Distances run between positions, not box centres.
      choice.offer(i, approx_between(from, creatures[i].body.position));
    }
  }
  return choice.answer(out_dist);
}

int16_t get_nearest_char(int16_t c, int16_t radius, int16_t* out_dist, int16_t filter) {
  nearest_choice choice;
  if (!in_slot_range(c)) return choice.answer(out_dist);
  const creature_record& me = creatures[c];
  const point from = int_rect_center(me.body.box);
  // Radius 3 reaches 832 units, which is 3 tiles plus a 64-unit margin. A negative radius has no
  // limit.
  const int32_t reach = static_cast<int32_t>(radius) * 256 + 64;
  for (int16_t i = 0; i < creature_slots; ++i) {
    if (i == c || !char_is_present(i)) continue;
    const creature_record& other = creatures[i];
    const int32_t d = approx_between(from, int_rect_center(other.body.box));
    if (radius >= 0 && d > reach) continue;
    if (!char_can_see_rect(me, other.body.box)) continue;
    bool wanted = false;
    switch (filter) {
      case 0: wanted = true; break;
      case 1: wanted = other.attitude <= 3; break;
      case 2: wanted = other.attitude >= attitude_hostile_group; break;
      case 3: wanted = !chars_are_enemies(c, i); break;
      case 4: wanted = chars_are_enemies(c, i); break;
      case 5: wanted = i < party_slots; break;
      default: break;
    }
    if (wanted) choice.offer(i, d);
  }
  return choice.answer(out_dist);
}

int16_t get_foe_target(int16_t c, int16_t range, bool foe, int16_t health_filter, int16_t* out_dist) {
  if (out_dist) *out_dist = 0;
  if (!in_slot_range(c)) return -1;
  const creature_record& me = creatures[c];
  const bool alert = me.alertness > 7;
  const bool eager = me.aggression > 11;
  // Only a creature with alertness above 7 or aggression above 11 looks for anyone.
  if (!alert && !eager) return -1;
  nearest_choice choice;
  for (int16_t i = 0; i < creature_slots; ++i) {
    if (i == c || !char_is_present(i) || !char_target_valid(c, i, range, target_any_side, true)) continue;
    const creature_record& other = creatures[i];
    const bool enemy = chars_are_enemies(c, i);
    // foe chooses between enemies and non-enemies.
    if (foe != enemy) continue;
    if (health_filter == 1 && other.health >= other.max_health) continue;
    // Filter 2 needs health below half: 9 of 20 passes, 10 of 20 does not.
    if (health_filter == 2 && static_cast<int32_t>(other.health) * 2 >= other.max_health) continue;
    if (get_char_species(other) == 1) continue;
    // A searcher of party-side attitude skips charmed party members.
    if (i < party_slots && me.attitude < attitude_hostile_group && charmed(other)) continue;
    // A party searcher skips summons on the party side.
    if (c < party_slots && other.summon_level > 0 && get_side_class(i) == side_party) continue;
    choice.offer(i, approx_between(me.body.position, other.body.position));
  }
  int16_t dist = 0;
  const int16_t found = choice.answer(&dist);
  if (found < 0) return -1;
  // A creature outside the party with no target yet notices only foes nearer than its
  // aggression, and only when alert or eager.
  if (foe && c >= party_slots && !char_target_valid(c, me.target, -1, target_any_side, false)) {
    // dist is in whole tiles. With aggression 5, only foes 0 to 4 tiles away are noticed.
    if (!(dist < me.aggression && (alert || eager))) return -1;
  }
  if (out_dist) *out_dist = dist;
  return found;
}

void approach_and_use_object(int16_t c, int16_t object, int16_t value) {
  if (!in_slot_range(c) || object < 0 || object >= map_object_slots) return;
  creature_record& me = creatures[c];
  map_object_record& o = map_objects[object];
  if (me.health < 0 || o.type < 0) return;
  const who_id target = object_who(object);
  constexpr int32_t use_gap = 64;
  const int32_t gap = int_rect_gap(me.body.box, o.body.box);
  auto use_it = [&] {
    // The container opens only for state 0 when script state 100 reports that it did not handle
    // the use. Type 27 is passed as a flag.
    if (o.state == 0 && !object_script_seam.run_object_state(object, 100))
      screen_seam.open_container(c, object, o.type == 27);
    char_clear_action(me);
  };
  // On a repeated order, the object is used only once the creature has stopped within 64 units.
  // While it is still moving, nothing happens.
  if (char_action_is_use_object(me) && me.friend_target == target) {
    if (!char_is_moving(me) && gap <= use_gap) use_it();
    return;
  }
  stop_char_moving(c);
  me.friend_target = target;
  object_use_value = value;
  if (gap > use_gap) {
    me.action = 12;
    // When no walk can start, friend_target is cleared so that the next call starts afresh.
    if (!approach_char(c, target)) me.friend_target = -1;
    return;
  }
  use_it();
}

// Returns true when a walk started, a walk failed or a dismiss confirmation opened. Returns false
// when it acted, when it is still walking, or when its arguments are invalid.
bool approach_and_act_on_char(int16_t c, int16_t t, int16_t action) {
  if (!in_slot_range(c) || !in_slot_range(t)) return false;
  creature_record& me = creatures[c];
  const creature_record& them = creatures[t];
  if (!char_on_current_layer(them) || me.health < 0) return false;
  const int16_t species = get_char_species(them);
  // For its own summons of species 1 or 2, the summoner is asked to confirm dismissal instead of
  // approaching.
  if ((species == 1 || species == 2) && them.summoner == c) {
    dialog_seam.open_confirm(ui_mode, confirm_dismiss_creature, t);
    return true;
  }
  constexpr int32_t reach_gap = 832;
  const int32_t gap = int_rect_gap(me.body.box, them.body.box);
  // The walk's own action codes (7 and 8, then 16 on arrival) do not say what the walk was
  // for; the purpose kept when the order was given does, so a talk stays a talk on arrival.
  const bool continuing =
      me.friend_target == t && me.action == action && (action == 7 || action == 8 || action == action_use_held_ability);
  const int16_t act = continuing && approach_purpose[c] == action_talk ? action_talk : action;
  if (!continuing) approach_purpose[c] = action;
  // On a repeated order, it acts once stopped within 832 units and does nothing while still moving
  // and far away. A creature that is stopped far away, or moving but already close, gets a fresh
  // order.
  if (me.friend_target == t && me.action == action) {
    if (!char_is_moving(me) && gap <= reach_gap) {
      act_on_char(c, t, act);
      return false;
    }
    if (char_is_moving(me) && gap > reach_gap) return false;
  }
  stop_char_moving(c);
  me.friend_target = t;
  me.action = action;
  if (gap > reach_gap) {
    // Walking next to the creature keeps the action set; a walk to a free spot a tile away would
    // start a plain move order and lose it.
    if (approach_char(c, t)) return true;
    // The walk failed, so the order and any locked ability are dropped.
    me.friend_target = -1;
    char_clear_action(me);
    abil_set_lock(false);
    abil_reset();
    return true;
  }
  act_on_char(c, t, act);
  return false;
}

void order_attack_char(int16_t c, int16_t t) {
  if (!in_slot_range(c) || !in_slot_range(t)) return;
  creature_record& me = creatures[c];
  if (!char_is_present(t) || creatures[t].health < 0 || me.health < 0) return;
  // An ability left locked by an earlier order is released before the new order.
  if (abil_is_locked()) {
    abil_set_lock(false);
    abil_reset();
  }
  if (!can_see_char(me, t)) {
    print_message("Attack: You can only try to attack a foe that you can see.", log_kind_red);
    return;
  }
  if (who_cell_dist_approx(c, t) >= 20) {
    print_message("Attack: This foe is too far away to attack. Move closer.", log_kind_red);
    return;
  }
  mark_hint_done(1);
  stop_char_moving(c);
  me.target = t;
  // A positive default_attack selects slot 1, which is checked against items[11]. Otherwise slot 0
  // is used, checked against items[0].
  const int16_t d = me.default_attack <= 0 ? 0 : 1;
  // The equipment checks apply only to party members under player control.
  if (c < party_slots && char_is_player_controlled(c)) {
    if (d == 0 && me.items[0].type < 0) {
      print_message("Attack: You need to have a weapon equipped to attack this foe.", log_kind_red);
      return;
    }
    if (d == 1 && me.items[11].type < 0) {
      print_message("Attack: You need to have a missile weapon equipped to attack this foe.", log_kind_red);
      return;
    }
  }
  abil_reset();
  abil_set_lock(true);
  abil_set_user(c);
  const int16_t ability = get_char_slot_abil(me, d);
  // An ability of abil_type 2 is refused at cell distance 1 or less, and the lock taken just
  // before is released.
  if (d == 1 && ability >= 0 && ability < num_abilities && abilities[ability].abil_type == 2 &&
      who_cell_dist_approx(c, t) <= 1) {
    print_message(
        "You can't use this missile against a foe who is next to you. Switch to your "
        "melee weapon/wand to attack it.",
        log_kind_red);
    abil_set_lock(false);
    abil_reset();
    return;
  }
  abil_set_roster_slot(d);
  abil_set_abil_num(ability);
  abil_set_target_char(t);
  // A target outside the party slots turns on active_combatant, which need not be c.
  if (t >= party_slots) set_char_target(t, active_combatant);
  continue_attack(c);
}

// The foes that hem a cell in: creatures standing with their centre cell on one of its eight
// neighbours, enemies of the actor and able to act (not asleep, paralysed, charmed or held, and
// not a creature whose new_abil 24 keeps it out of zones of control).
int count_foes_next_to_cell(int16_t who, int32_t cx, int32_t cy) {
  // Only creatures have foes around them.
  if (who < 0 || who >= creature_slot_count || !who_on_current_layer(who)) return 0;
  int count = 0;
  for (int16_t d = 0; d < 8; ++d) {
    const point n = offset_loc_by_dir(cx, cy, d, 1);
    // A creature's centre cell matches at most one neighbour, so each foe counts at most once.
    for (int16_t j = 0; j < creature_slot_count; ++j) {
      if (j == who || !char_is_present(j) || !chars_are_enemies(who, j)) continue;
      const creature_record& c = creatures[j];
      if (c.statuses[11] > 0 || c.statuses[12] > 0 || c.statuses[13] > 0 || c.statuses[14] > 0) continue;
      if (c.new_abil == 24) continue;
      const point centre = get_who_center_cell(j);
      // Only the centre cell counts, so a large creature that touches the cell with another of its
      // cells is not counted.
      if (centre.x == n.x && centre.y == n.y) ++count;
    }
  }
  return count;
}
