/*
 * Carries out an ability already loaded into the shared ability engine E, one node at a time.
 * abil_launch_effect checks the user, item and pet or turret rules, charges the item or the
 * cooldown, vitality and action points, computes the modifiers, rolls a hit result for every
 * present creature, marks the effect in progress and runs three steps. Each later
 * step_abil_effects call advances E.current_node, finds the creature at the target point, gates
 * the node on hit, training and chance, and hands it to run_action, which dispatches on the node's
 * type code to the damage, status, healing, movement, missile, group and summon helpers.
 * abil_step_must_wait holds a step while things move, a shake runs or a delay node waits, never
 * past five seconds after the last effect. Refusals and the end of the node list go through
 * abil_end_use.
 */
#include "rules/ability_effects.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "render/missiles.h"
#include "world/sound.h"
#include "render/sfx.h"
#include "rules/ability_engine.h"
#include "rules/ability_targeting.h"
#include "rules/attacks.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/medals.h"
#include "rules/health.h"
#include "rules/move_triggers.h"
#include "rules/movement.h"
#include "rules/summoning.h"
#include "rules/targets.h"
#include "rules/threat.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

// Set by each step once it has found its target, before the hit, training and chance gates, so
// skipped nodes also restart the hold clock that abil_step_must_wait and node 165 measure from.
uint32_t last_effect_time = 0;
// Start time and length in milliseconds of the screen shake set by node 161; abil_step_must_wait
// holds that node until the length has passed.
uint32_t shake_start = 0;
int32_t shake_duration = 0;

namespace {

// Every function here reads and writes the one shared engine record through this alias; there is
// no per-use copy.
ability_engine_record& E = ability_engine;

// Upper bound on any hold: once this many milliseconds have passed since last_effect_time,
// abil_step_must_wait stops holding whatever the node is.
constexpr uint32_t longest_hold_ms = 5000;
// Action point costs: an ability normally costs 9000, an item use 5000, and an ability taken on a
// haste roll 5000.
constexpr int16_t ability_ap_cost = 9000;
constexpr int16_t item_ap_cost = 5000;
constexpr int16_t hasted_ap_cost = 5000;

// Clamps a wide intermediate into int16_t instead of letting it wrap; for example 90 * 400 = 36000
// becomes 32767.
int16_t hold16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

bool in_slots(int16_t n) { return n >= 0 && n < creature_slots; }

// The name field may fill its array with no terminator, so at most sizeof name bytes are copied; a
// slot outside the table gives an empty name.
std::string name_of(int16_t n) {
  if (!in_slots(n)) return "";
  const creature_record& c = creatures[n];
  return std::string(c.name, strnlen(c.name, sizeof c.name));
}

// One log line made of a creature's name and a text.
void log_named(int16_t n, const char* text) { add_log_line_parts(name_of(n).c_str(), text, "", "", -1, "", 0); }

// Used for every refusal after the engine was loaded: the message shows in red and the use is
// ended at once.
void refuse_and_end(const char* text) {
  print_message(text, log_kind_red);
  abil_end_use();
}

// What one step knows: the user, the held ability, the slot, its amount and the target.
struct step_context {
  // The user is E.user; amount comes from roll_effect_amount and power from abil_get_power(1),
  // both rolled only after the node passed its gates.
  int16_t user;
  const ability_record* abil;
  const ability_node* node;
  int16_t amount;
  int16_t power;
  int16_t target;  // -1 none
  // Centre of the target's box, used as the aim point of leaps and target-bound missiles; stays
  // (-1, -1) with no target.
  point target_centre;
  // Set only by strike_target on a miss, so that the node's sound is not played for an attack that
  // missed.
  bool damage_missed = false;
};

// The user's stat linked to the held ability, raw or not as get_stat's last argument says; 0 when
// no ability is held, the user is out of range or the linked stat index is outside 0 to stat_count
// - 1.
int16_t training(bool raw) {
  const ability_record* a = abil_held_record();
  if (!a || !in_slots(E.user)) return 0;
  const int16_t s = a->skill_ability_linked_to;
  if (s < 0 || s >= stat_count) return 0;
  return get_stat(creatures[E.user], s, raw);
}

// --- the common parts of the actions ---------------------------------------------------------

// Damage on v. With the hit test a miss shows the miss (or parry) and deals nothing; with
// crits a critical hit deals x15/10. Returns false on a miss.
bool deal_damage(step_context& s, int16_t v, int16_t amount, int16_t type, bool hit_test, bool crits) {
  // hit_result holds the roll made per creature at launch: 0 miss, 1 hit, 2 critical (node 168 can
  // turn a 1 into a 2).
  if (hit_test && E.hit_result[v] == 0) {
    show_abil_miss(v);
    return false;
  }
  // The engine's damage percent is turned into a change around 100: a damage_percent of 130 passes
  // +30, one of 100 passes 0.
  int16_t a = roll_percent_change(amount, hold16(int32_t{E.damage_percent} - 100));
  if (crits && E.hit_result[v] == 2) {
    a = critical_damage(a);
    run_text_on_char(v, "Critical!", 2);
  }
  // last_attacker is set before damage_char so that anything damage_char does on this hit already
  // sees the user as the attacker; the hit reactions run last with the final amount.
  creatures[v].last_attacker = s.user;
  damage_char(v, a, type, false, true);
  add_threat(v, s.user, a);
  apply_hit_reactions(v, a, s.power, type);
  return true;
}

void give_status(step_context& s, int16_t v, int16_t amount, int16_t status, bool hit_test) {
  if (hit_test && E.hit_result[v] == 0) {
    show_abil_miss(v);
    return;
  }
  // Status threat is five times the rolled amount, so a status of 6 adds 30 threat.
  const int16_t a = roll_percent_change(amount, hold16(int32_t{E.status_percent} - 100));
  set_char_status(v, a, status, true, false);
  add_threat(v, s.user, hold16(int32_t{a} * 5));
}

int16_t healed(int16_t amount) { return roll_percent_change(amount, hold16(int32_t{E.healing_percent} - 100)); }

// Healing spreads threat from the user; the single-target heals pass 1 and the ally group heal
// passes 2, so a group heal of 40 spreads 20.
void heal(step_context& s, int16_t v, int16_t amount, int16_t spread_divisor) {
  const int16_t a = healed(amount);
  heal_char(v, a, true);
  spread_threat(s.user, 8, static_cast<int16_t>(a / spread_divisor), true);
}

// Knockback (negative tiles) or pull (positive) with teleport_char_to_loc; only creatures
// that can walk are moved.
bool shove(int16_t v, point toward, int16_t tiles, bool quick) {
  // Creatures with no walking speed stay put and the call answers false, so no Knockback or Pull
  // text is shown for them.
  if (creatures[v].walk_speed <= 0) return false;
  return teleport_char_to_loc(v, creatures[v].body.position, toward, tiles, quick);
}

// The 25 threat is added even when the creature could not be moved.
void knockback(step_context& s, int16_t v, point from, int16_t tiles) {
  if (shove(v, from, static_cast<int16_t>(-tiles), true)) run_text_on_char(v, "Knockback!", 2);
  add_threat(v, s.user, 25);
}

void alter_all_cooldowns(int16_t v, int16_t amount) {
  for (int16_t slot = 0; slot < char_ability_slots; ++slot) alter_cooldowns(v, slot, amount);
}

// Fatigue raises every ability slot's cooldown by the amount; revived lowers each by the same
// amount.
void fatigue(int16_t v, int16_t amount) {
  run_text_on_char(v, "Fatigued!", 2);
  alter_all_cooldowns(v, amount);
}

void revived(int16_t v, int16_t amount) {
  run_text_on_char(v, "Revived!", 2);
  alter_all_cooldowns(v, static_cast<int16_t>(-amount));
}

// Distances are in world units of 256 per tile; 600 units give 2 whole tiles.
int32_t tile_dist(int16_t a, int16_t b) {
  const point pa = creatures[a].body.position, pb = creatures[b].body.position;
  return dist_approx(pa.x, pa.y, pb.x, pb.y) / 256;
}

bool within_tiles(int16_t a, int16_t b, int32_t tiles) {
  const point pa = creatures[a].body.position, pb = creatures[b].body.position;
  return dist_approx(pa.x, pa.y, pb.x, pb.y) <= tiles * 256;
}

// --- the group codes -------------------------------------------------------------------------

// Creatures on the user's side within the ability's range that the user sees.
bool ally_in_reach(const step_context& s, int16_t n, bool party_only) {
  if (party_only && n >= party_slots) return false;
  const creature_record& c = creatures[n];
  return char_is_present(n) && c.attitude != attitude_neutral && !chars_are_enemies(s.user, n) &&
         within_tiles(s.user, n, s.abil->range) && can_see_char(creatures[s.user], n);
}

// Code 0 heals, 1 gives the node's status, 2 cures (nothing in the party form), 3 restores
// vitality in the party form and cures with cure_char's last flag set otherwise, 4 revives;
// run_action passes codes 40-44 without and 140, 141, 143, 144 with party_only.
void run_ally_group(step_context& s, int16_t code, bool party_only) {
  const int16_t eff = s.node->effect_type;
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!ally_in_reach(s, n, party_only)) continue;
    switch (code) {
      case 0: heal(s, n, s.amount, 2); break;
      case 1: give_status(s, n, s.amount, eff, false); break;
      case 2:
        if (!party_only) cure_char(n, s.amount, true, false);
        break;
      case 3:
        if (party_only)
          restore_vitality_char(n, s.amount, true);
        else
          cure_char(n, s.amount, true, true);
        break;
      case 4: revived(n, s.amount); break;
      default: break;
    }
  }
}

// Foes of the user: kind 0 seen within the area range, 1 seen within the range and inside the
// cone, 2 anywhere inside the area around the target point.
void run_foe_group(step_context& s, int16_t kind, int16_t code) {
  const int16_t eff = s.node->effect_type;
  const int16_t B = s.node->base_amount;
  // The area grows with training through get_abil_range; kind 1 uses the plain range instead, and
  // kind 2 relies only on the location test around the target point.
  const int32_t area = get_abil_range(*s.abil, training(false));
  const point user_pos = creatures[s.user].body.position;
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!char_is_present(n) || !chars_are_enemies(s.user, n)) continue;
    const point p = creatures[n].body.position;
    if (kind == 0 && !(within_tiles(s.user, n, area) && can_see_char(creatures[s.user], n))) continue;
    if (kind == 1 && !(within_tiles(s.user, n, s.abil->range) && can_see_char(creatures[s.user], n) &&
                       abil_can_target_this_location(p.x, p.y, 2)))
      continue;
    if (kind == 2 && !abil_can_target_this_location(p.x, p.y, 1)) continue;
    // Kind 0 gets codes 0-5 from types 60-65, kind 1 codes 0-4 from 80-84, kind 2 codes 0-3 from
    // 100-103; only the foe group's damage and status use the hit test, and only damage can be
    // critical.
    switch (code) {
      case 0: deal_damage(s, n, s.amount, eff, true, true); break;
      case 1: give_status(s, n, s.amount, eff, true); break;
      // Around a target point the foes are thrown away from that point; in the user-centred kinds
      // they are thrown away from the user.
      case 2: knockback(s, n, kind == 2 ? E.target_loc : user_pos, B); break;
      case 3:
        if (kind == 2) {
          fatigue(n, s.amount);
        } else {
          // In kind 0 the pull is cut to the foe's whole-tile distance: base 4 with a foe 640
          // units away (2 tiles) pulls 2 tiles.
          const int16_t tiles =
              kind == 0 ? static_cast<int16_t>(std::min<int32_t>(B, dist_exact(user_pos.x, user_pos.y, p.x, p.y) / 256))
                        : B;
          if (shove(n, user_pos, tiles, false)) run_text_on_char(n, "Pulled!", 2);
        }
        break;
      case 4:
        if (kind != 2) fatigue(n, s.amount);
        break;
      case 5:
        if (kind == 0) {
          run_text_on_char(n, "Challenged!", 2);
          add_threat(n, s.user, s.amount);
        }
        break;
      default: break;
    }
  }
}

// --- summons ---------------------------------------------------------------------------------

void face_user(int16_t summoned, int16_t user) {
  if (char_is_active(summoned))
    face_char_to_point(creatures[summoned], creatures[user].body.position.x, creatures[user].body.position.y);
}

// The level wanted is the node's effect type; random creature types are drawn until one is
// summonable, not named Unused, and within the slack of that level.
void summon_random(step_context& s) {
  const int16_t level = s.node->effect_type;
  int16_t type = -1;
  int attempts = 0;
  for (int attempt = 1; attempt <= 1000 && type < 0; ++attempt) {
    attempts = attempt;
    const int16_t t = get_ran(1, 0, num_creature_types - 1);
    const creature_type_record& r = creature_types[t];
    // The slack widens by one every 100 attempts: for level 30 it is 5 on attempts 1-99 and 6 from
    // attempt 100.
    const int32_t slack = std::max<int32_t>(2, level / 6) + attempt / 100;
    if (r.summonable && std::strncmp(r.name, "Unused", sizeof r.name) != 0 &&
        std::abs(int32_t{r.base_level} - level) <= slack)
      type = t;
  }
  // A search that lasted 898 attempts or more falls back to creature type 180, whatever it found.
  if (attempts >= 898) type = 180;
  if (type < 0) return;
  // The summon's own level is raised by 2 after creation; a creation that answers no slot stops
  // here quietly.
  const int16_t made = create_summoned_char(s.user, type, s.amount, E.abil_num, training(true));
  if (!in_slots(made)) return;
  change_char_level(creatures[made], 2);
  face_user(made, s.user);
}

// False when the use had to end.
bool summon_type(step_context& s) {
  const int16_t type = s.node->effect_type;
  if (type < 0 || type >= num_creature_types) return true;
  const int16_t species = creature_types[type].species;
  const bool machine = species == 1 || species == 2;
  if (!machine && get_pet(s.user) >= 0) {
    refuse_and_end("You can't cast summon spells when you already have a pet.");
    return false;
  }
  if (machine && count_turrets(s.user, nullptr, nullptr) >= 2) {
    refuse_and_end("You can't make turrets when you already have two.");
    return false;
  }
  const int16_t made = create_summoned_char(s.user, type, s.amount, E.abil_num, training(true));
  if (!in_slots(made)) return true;
  face_user(made, s.user);
  const creature_record& u = creatures[s.user];
  const int16_t s44 = get_stat(u, 44), s75 = get_stat(u, 75);
  // The extra level starts at 1 and is raised twice by 90 percent per point of stats 44 and 75;
  // the level change applies only when the result passes 1.
  int16_t L = roll_percent_change(1, hold16(90 * int32_t{s44}));
  L = roll_percent_change(L, hold16(90 * int32_t{s75}));
  if (L > 1) change_char_level(creatures[made], L);
  if (s44 > 2) set_char_status(made, s44, 3, true, false);
  if (s44 > 6) set_char_status(made, hold16((s44 - 6) * 3), 7, true, false);
  if (s75 > 2) set_char_status(made, s75, 3, true, false);
  if (s75 > 6) set_char_status(made, hold16((s75 - 5) * 3), 7, true, false);
  return true;
}

// Creature type 255 is summoned with amount 6, takes the user's attitude and a level rise equal to
// the raw training, and is renamed Stalker.
void summon_decoy(step_context& s) {
  if (get_pet(s.user) >= 0) {
    print_message("You can't summon a pet or decoy when you already have one.", log_kind_red);
    return;
  }
  const int16_t raw_T = training(true);
  const int16_t made = create_summoned_char(s.user, 255, 6, E.abil_num, raw_T);
  if (!in_slots(made)) return;
  creature_record& d = creatures[made];
  d.attitude = creatures[s.user].attitude;
  if (raw_T > 0) change_char_level(d, raw_T);
  face_user(made, s.user);
  std::snprintf(d.name, sizeof d.name, "%s", "Stalker");
  // Threat is moved off the user onto the decoy: with raw training 3 the decoy spreads +160 and
  // the user -80.
  spread_threat(made, 6, hold16(100 + 20 * int32_t{raw_T}), true);
  spread_threat(s.user, 8, hold16(-(50 + 10 * int32_t{raw_T})), false);
}

void teleport_user(step_context& s) {
  run_text_on_char(s.user, "Leap!", 2);
  const point from = creatures[s.user].body.position;
  // Only party members queue the triggers lying between the start and the target point.
  if (s.user < party_slots) queue_rect_triggers(from.x, from.y, E.target_loc.x, E.target_loc.y);
  const point cell = world_to_cell(E.target_loc.x, E.target_loc.y);
  point dest{-1, -1};
  // A blocked target cell falls back to its eight neighbours: each free one becomes the
  // destination and a roll under 40 stops the scan there, so without such a roll the last free
  // neighbour is used; with none free the user does not move.
  if (!cell_is_blocked(cell.x, cell.y)) {
    dest = get_cell_corner(cell.x, cell.y);
  } else {
    static constexpr int16_t dx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    static constexpr int16_t dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    for (int d = 0; d < 8; ++d) {
      if (cell_is_blocked(cell.x + dx[d], cell.y + dy[d])) continue;
      dest = get_cell_corner(cell.x + dx[d], cell.y + dy[d]);
      if (get_ran(1, 0, 100) < 40) break;
    }
  }
  if (dest.x >= 0) place_char_at_loc(s.user, dest.x, dest.y, E.target_loc.x, E.target_loc.y, true);
}

// count_turrets fills first and second; the use is refused with no turret, and each active turret
// gets 15 times the amount in healing (scaled by the healing percent), status 3 for twice the
// amount and status 7 for the amount.
void boost_turrets(step_context& s) {
  int16_t first = -1, second = -1;
  if (count_turrets(s.user, &first, &second) < 1) {
    print_message("You can't use this ability unless you have a turret.", log_kind_red);
    return;
  }
  for (int16_t t : {first, second}) {
    if (!char_is_active(t)) continue;
    heal_char(t, roll_percent_change(hold16(15 * int32_t{s.amount}), hold16(int32_t{E.healing_percent} - 100)), true);
    set_char_status(t, hold16(2 * int32_t{s.amount}), 3, true, false);
    set_char_status(t, s.amount, 7, true, false);
  }
}

// --- one slot's action -----------------------------------------------------------------------

// Code 0: the plain damage hit, with Backstab and the Disarm of mines.
void strike_target(step_context& s) {
  const int16_t v = s.target;
  if (!char_is_present(v)) return;
  if (E.hit_result[v] == 0) {
    show_abil_miss(v);
    s.damage_missed = true;
    return;
  }
  const creature_record& u = creatures[s.user];
  int16_t amount = s.amount;
  int16_t type = s.node->effect_type;
  const bool adjacent = who_cell_dist_max_axis(s.user, v) <= 1;
  const int16_t s28 = get_stat(u, 28);
  // Backstab needs stat 28 and the user within one cell on the larger axis, with more than one foe
  // beside the target's cell; each point of the stat adds 5 percent, so 4 points give +20.
  if (s28 > 0 && adjacent) {
    const point cell = get_who_center_cell(v);
    if (count_foes_next_to_cell(v, cell.x, cell.y) > 1) {
      run_text_on_char(s.user, "Backstab!", 2);
      amount = roll_percent_change(amount, hold16(5 * int32_t{s28}));
    }
  }
  // Against species 2 close up, damage types 0 and 2 become type 0 and are multiplied by the best
  // of stats 36, 66 and 81 plus one: a best of 2 triples the hit.
  if (get_char_species(creatures[v]) == 2 && adjacent && (type == 0 || type == 2)) {
    type = 0;
    const int16_t best = std::max({get_stat(u, 36), get_stat(u, 66), get_stat(u, 81)});
    if (best > 0) {
      run_text_on_char(v, "Disarm!", 2);
      amount = hold16(int64_t{amount} * (best + 1));
    }
  }
  deal_damage(s, v, amount, type, false, true);
}

// Code 2 and 3: the creature nearest the target within one tile, other than the target itself,
// that stands with the target and against the user.
int16_t cleave_victim(const step_context& s) {
  int16_t best = -1;
  int32_t best_d = 0;
  const point tp = creatures[s.target].body.position;
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (n == s.target || n == s.user || !char_is_present(n)) continue;
    if (chars_are_enemies(s.target, n) || !chars_are_enemies(s.user, n)) continue;
    const point p = creatures[n].body.position;
    const int32_t d = dist_approx(tp.x, tp.y, p.x, p.y);
    if (d > 256) continue;
    if (best < 0 || d < best_d) {
      best = n;
      best_d = d;
    }
  }
  return best;
}

// False when the use ended inside the action.
bool run_action(step_context& s) {
  const int16_t code = s.node->type;
  const int16_t eff = s.node->effect_type;
  const int16_t B = s.node->base_amount;
  const int16_t v = s.target;
  const bool has_target = char_is_present(v);
  const bool target_active = has_target && char_is_active(v);
  const point user_pos = creatures[s.user].body.position;
  const int16_t P = s.power;
  // The training-scaled area used by the spray, spiral, rain and area-missile codes.
  const int16_t area = get_abil_range(*s.abil, training(false));
  switch (code) {
    case 0: strike_target(s); break;
    case 1:
      if (has_target) give_status(s, v, s.amount, eff, true);
      break;
    case 2:
    case 3:
      if (has_target) {
        const int16_t w = cleave_victim(s);
        if (w < 0) break;
        run_text_on_char(w, "Cleave!", 2);
        if (code == 2)
          deal_damage(s, w, s.amount, eff, false, false);
        else
          give_status(s, w, s.amount, eff, false);
      }
      break;
    // The user is placed in a free spot beside the target's box, facing the target's centre; no
    // room ends the whole use.
    case 4: {
      if (!has_target) break;
      int_rect spot{};
      if (!find_free_spot_near_rect(user_pos, creatures[v].body.box, spot, s.user)) {
        refuse_and_end("No room next to the target.");
        return false;
      }
      run_text_on_char(s.user, "Leap!", 2);
      place_char_at_loc(s.user, spot.left, spot.top, s.target_centre.x, s.target_centre.y, true);
      break;
    }
    case 5:
      if (has_target) knockback(s, v, user_pos, B);
      break;
    case 6:
    case 7:
      // Missiles fly from the user to the target's centre; the last argument is 1 for code 6 and
      // power / 3 + 6 for code 7, so power 30 gives 16.
      if (has_target)
        launch_abil_missiles(s.user, E.abil_num, eff, s.target_centre.x, s.target_centre.y, 0, 0,
                             code == 6 ? int16_t{1} : hold16(P / 3 + 6));
      break;
    case 8:
      if (has_target) fatigue(v, s.amount);
      break;
    case 9:
      // The reverse: missiles start at the target and fly to the user's position.
      if (has_target) launch_abil_missiles(v, E.abil_num, eff, user_pos.x, user_pos.y, 4, 0, hold16(P / 3 + 6));
      break;
    case 10:
      if (has_target) {
        // Pull at most to the cell next to the user; a target already there (d - 1 below 0)
        // does not move, rather than being pushed away by a negative distance.
        const int32_t d = tile_dist(s.user, v);
        const int16_t tiles = static_cast<int16_t>(std::clamp<int32_t>(B, 0, std::max<int32_t>(0, d - 1)));
        if (shove(v, user_pos, tiles, true)) run_text_on_char(v, "Pull!", 2);
        add_threat(v, s.user, 20);
      }
      break;
    // The single-target helpful codes 20-25 need the target to be active, not just present.
    case 20:
      if (target_active) heal(s, v, s.amount, 1);
      break;
    case 21:
      if (target_active) give_status(s, v, s.amount, eff, false);
      break;
    case 22:
      if (target_active) cure_char(v, s.amount, true, false);
      break;
    case 23:
      if (target_active) cure_char(v, s.amount, true, true);
      break;
    case 24:
      if (target_active) revived(v, s.amount);
      break;
    case 25:
      if (target_active) restore_vitality_char(v, s.amount, true);
      break;
    case 40:
    case 41:
    case 42:
    case 43:
    case 44: run_ally_group(s, code - 40, false); break;
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65: run_foe_group(s, 0, code - 60); break;
    // Codes 70-72 centre their missile pattern on the user, codes 110-113 on the target point.
    case 70: spray_missiles(user_pos, eff, 50, area, nullptr); break;
    case 71: {
      const point c = int_rect_center(creatures[s.user].body.box);
      launch_spiral_missile(c.x, c.y, eff, -1, area, 2);
      break;
    }
    case 72: rain_missiles(user_pos.x, user_pos.y, 24, eff, -1, area); break;
    case 80:
    case 81:
    case 82:
    case 83:
    case 84: run_foe_group(s, 1, code - 80); break;
    case 90:
    // Aimed at the target point with the plain range; the pattern argument is 1 for code 90 and 3
    // for code 91.
    case 91:
      launch_abil_missiles(s.user, E.abil_num, eff, E.target_loc.x, E.target_loc.y, code == 90 ? 1 : 3, s.abil->range,
                           hold16(P / 3 + 40));
      break;
    case 100:
    case 101:
    case 102:
    case 103: run_foe_group(s, 2, code - 100); break;
    case 110: rain_missiles(E.target_loc.x, E.target_loc.y, 40, eff, -1, area); break;
    case 111:
      launch_abil_missiles(s.user, E.abil_num, eff, E.target_loc.x, E.target_loc.y, 2, area, hold16(P / 3 + 8));
      break;
    case 112: spray_missiles(E.target_loc, eff, 50, area, nullptr); break;
    case 113: launch_spiral_missile(E.target_loc.x, E.target_loc.y, eff, -1, area, 2); break;
    case 114: launch_abil_missiles(s.user, E.abil_num, eff, E.target_loc.x, E.target_loc.y, 0, 0, 1); break;
    // Codes 120-126 act on the user alone; Hiding lowers the threat the user holds by the amount.
    case 120: heal(s, s.user, s.amount, 1); break;
    case 121: give_status(s, s.user, s.amount, eff, false); break;
    case 122: cure_char(s.user, s.amount, true, false); break;
    case 123: restore_vitality_char(s.user, s.amount, true); break;
    case 124: revived(s.user, s.amount); break;
    case 126:
      run_text_on_char(s.user, "Hiding!", 2);
      spread_threat(s.user, 8, static_cast<int16_t>(-s.amount), false);
      break;
    case 140:
    case 141:
    case 143:
    case 144: run_ally_group(s, code - 140, true); break;
    case 161:
      // The shake length comes from the node's base amount in milliseconds; abil_step_must_wait
      // keeps this node held and jitters E.shake_offset until it runs out.
      shake_start = get_time_ms();
      shake_duration = B;
      break;
    case 162: summon_random(s); break;
    case 163: return summon_type(s);
    case 164: summon_decoy(s); break;
    case 166:
      // Always flag (100, 21) and slot 100, whatever the user or target.
      inc_flag(100, 21, 1);
      revive_char(100);
      break;
    case 167: {
      const int16_t pet = get_pet(s.user);
      if (pet < 0)
        print_message("You can't cast this spell unless you have a pet.", log_kind_red);
      else
        heal_char(pet, healed(s.amount), true);
      break;
    }
    case 168:
      // Turns a plain hit on the target into a critical for the damage of later nodes in the same
      // use.
      if (has_target && E.hit_result[v] == 1) E.hit_result[v] = 2;
      break;
    case 169:
    case 170:
    case 171:
    case 172:
    case 173:
      // The effect variant is the code minus 169, 0 to 4, with power / 5 + 8 as its strength.
      if (has_target) run_sfx_on_who(v, eff, hold16(P / 5 + 8), static_cast<int16_t>(code - 169));
      break;
    case 174: teleport_user(s); break;
    case 175:
      // Effect 0 gives the user status 25 for 80; effect 1 sets the zone ambience word to 7.
      if (eff == 0)
        set_char_status(s.user, 80, 25, true, true);
      else if (eff == 1)
        party.misc_words[misc_zone_ambience] = 7;
      break;
    case 176: boost_turrets(s); break;
    default: break;
  }
  return true;
}

// The haste bonus of status 7: now and then an ability costs only 5000 points, once a turn.
int16_t ability_cost(creature_record& u) {
  // Needs status 7, a roll under 35, the speed flag still clear and more than 5000 action points;
  // the flag is set so the cheap cost is not taken again while it stays set.
  if (u.statuses[7] > 0 && get_ran(1, 0, 100) < 35 && u.speed_flag == 0 && u.ap > hasted_ap_cost) {
    u.speed_flag = 1;
    return hasted_ap_cost;
  }
  return ability_ap_cost;
}

}  // namespace

// Clears the hold and shake timers for a new run.
void construct_ability_effects_tables() {
  last_effect_time = 0;
  shake_start = 0;
  shake_duration = 0;
}

void abil_launch_at_target() {
  const ability_record* a = abil_held_record();
  if (!a) {
    print_message("Tried to launch non-existant abil.", log_kind_red);
    return;
  }
  // Plays the ability's sound and turns the user toward the target point when that point lies on
  // the map; nothing is deducted or rolled here.
  if (a->ability_sound >= 0) play_sound(a->ability_sound);
  if (in_slots(E.user) && !loc_outside_map_bounds(E.target_loc.x, E.target_loc.y))
    face_char_to_point(creatures[E.user], E.target_loc.x, E.target_loc.y);
}

void abil_launch_effect() {
  // Each refusal here also ends the use: the engine was loaded and locked for it, and a locked
  // engine with nothing to step would refuse every later reset.
  const ability_record* a = abil_held_record();
  if (!a) {
    refuse_and_end("Tried to launch effect of non-existant abil.");
    return;
  }
  if (!in_slots(E.user) || !char_is_present(E.user)) {
    refuse_and_end("Char using abil not present.");
    return;
  }
  creature_record& u = creatures[E.user];
  const bool item_use = !abil_has_no_item();
  // An item use needs a valid slot holding an item; a negative type marks an empty slot.
  if (item_use && (E.item_slot < 0 || E.item_slot >= char_item_slots || u.items[E.item_slot].type < 0)) {
    refuse_and_end("Item being used not defined.");
    return;
  }
  // Only these four use conditions are checked here: 5 needs a pet, 15 forbids one, 18 needs a
  // turret and 17 allows at most one.
  switch (a->when_use) {
    case 5:
      if (get_pet(E.user) < 0) return refuse_and_end("You have to have a pet to use this ability.");
      break;
    case 15:
      if (get_pet(E.user) >= 0) return refuse_and_end("You can't cast summon spells when you already have a pet.");
      break;
    case 18:
      if (count_turrets(E.user, nullptr, nullptr) < 1)
        return refuse_and_end("You have to have turrets to use this ability.");
      break;
    case 17:
      if (count_turrets(E.user, nullptr, nullptr) >= 2)
        return refuse_and_end("You can't create a turret when you already have two.");
      break;
    default: break;
  }
  if (item_use) {
    // An item spends a charge and 5000 action points but no cooldown, vitality or turn flags.
    use_item_charge(u.items[E.item_slot]);
    deduct_char_ap(u, item_ap_cost);
  } else {
    // Only roster slots 2 and up get the ability's cooldown.
    if (E.roster_slot >= 2) alter_cooldowns(E.user, E.roster_slot, a->base_cooldown);
    u.vitality = hold16(int32_t{u.vitality} - a->fatigue_cost);
    const int16_t cost = ability_cost(u);
    deduct_char_ap(u, cost);
    // The haste notice is shown only when the cheap cost was taken and the user still has points
    // left.
    if (cost == hasted_ap_cost && u.ap > 0) {
      log_named(E.user, " experiences a sudden burst of speed.");
      run_text_on_char(E.user, "Hasted!", 2);
    }
    u.turn_flag = 1;
    u.attacked_this_turn = 1;
  }
  // The percents must be computed before anything is dealt; a zero damage percent is treated as an
  // error and ends the use.
  abil_calc_modifiers();
  if (E.damage_percent == 0) {
    add_log_line("Debug: Report this ... Zero damage error", log_kind_red);
    abil_end_use();
    return;
  }
  // Every present creature gets its hit roll now, before any node runs, because deal_damage,
  // give_status and require_hit all read hit_result; abilities with a negative attack type roll
  // nothing.
  if (get_abil_attack_type(*a) >= 0)
    for (int16_t n = 0; n < creature_slots; ++n)
      if (char_is_present(n)) roll_hit_for_target(n);
  E.effect_in_progress = 1;
  // Three steps run at once; any of them that must wait returns without advancing.
  for (int i = 0; i < 3; ++i) step_abil_effects();
}

void step_abil_effects() {
  // With no effect running the shake offset is cleared every call.
  if (!E.effect_in_progress) {
    E.shake_offset = point{0, 0};
    return;
  }
  const ability_record* a = abil_held_record();
  if (!a || !in_slots(E.user)) {
    abil_end_use();
    return;
  }
  if (E.current_node >= 0 && E.current_node < num_ability_nodes) {
    const ability_node& held = a->nodes[E.current_node];
    // Only a node marked hold_abil or of type 165 makes the next step wait; the test is on the
    // node that already ran, before advancing.
    if ((held.hold_abil || held.type == 165) && abil_step_must_wait()) return;
  }
  E.shake_offset = point{0, 0};
  ++E.current_node;
  // The list ends at the last node or at the first node with a negative type.
  if (E.current_node >= num_ability_nodes || a->nodes[E.current_node].type < 0) {
    abil_end_use();
    return;
  }
  const ability_node& node = a->nodes[E.current_node];
  step_context s{E.user, a, &node, 0, 0, -1, point{-1, -1}};
  int16_t found = -1;
  // The target is whatever creature stands at the target point on the current layer, found again
  // at each step, so a creature moved by an earlier node may no longer be hit.
  if (get_char_at_point(E.target_loc.x, E.target_loc.y, &found) && in_slots(found) &&
      char_on_current_layer(creatures[found])) {
    s.target = found;
    s.target_centre = int_rect_center(creatures[found].body.box);
  }
  last_effect_time = get_time_ms();
  const bool hit_code = node.type >= 0 && node.type <= 19;
  // require_hit counts only for codes 0-19; a missing target there counts as a miss.
  if (node.require_hit && hit_code && !(char_is_present(s.target) && E.hit_result[s.target] != 0)) return;
  const int16_t T = training(false), raw_T = training(true);
  // The training window is min_training <= T < max_training; a negative bound is no bound.
  if (node.min_training >= 0 && T < node.min_training) return;
  if (node.max_training >= 0 && T >= node.max_training) return;
  // Chance grows with raw training: probability 50 and 5 per level at raw training 3 gives 65, and
  // a 1-100 roll above 65 skips the node.
  const int32_t chance = node.probability + int32_t{raw_T} * node.prob_per_train_level;
  if (get_ran(1, 1, 100) > chance) return;
  s.power = abil_get_power(1);
  s.amount = roll_effect_amount(node);
  if (!run_action(s)) return;
  // No node sound after a missed strike or when the action ended the use.
  if (node.sound >= 0 && !(node.type == 0 && s.damage_missed)) play_sound(node.sound);
}

bool abil_step_must_wait() {
  if (E.current_node < 0 || E.current_node >= num_ability_nodes) return false;
  const uint32_t now = get_time_ms();
  // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond counter.
  if (now - last_effect_time >= longest_hold_ms) return false;
  // In combat every node waits while creatures or effects are still moving, up to the five-second
  // bound.
  if (is_combat() && creatures_or_effects_moving()) return true;
  const ability_record* a = abil_held_record();
  if (!a) return false;
  const ability_node& n = a->nodes[E.current_node];
  if (n.type == 161) {
    if (now - shake_start >= static_cast<uint32_t>(std::max<int32_t>(0, shake_duration))) return false;
    // About half the calls pick a new shake offset of up to 20 pixels on each axis; the rest keep
    // the last one.
    if (get_ran(1, 0, 1) == 0) E.shake_offset = point{get_ran(1, -20, 20), get_ran(1, -20, 20)};
    return true;
  }
  // A delay node waits its effect type in milliseconds after it ran, since last_effect_time was
  // set when it did.
  if (n.type == 165) return now - last_effect_time < static_cast<uint32_t>(std::max<int16_t>(0, n.effect_type));
  return false;
}

void show_abil_miss(int16_t c) {
  if (!in_slots(c)) return;
  // A waiting parry (state 1) is used up as state 2 and also marks the miss as shown, so the plain
  // miss notice is not added for that creature.
  if (E.parry_state[c] == 1) {
    E.parry_state[c] = 2;
    E.miss_shown[c] = 1;
    run_text_on_char(c, "Parry!", 0);
    play_sound(99);
    log_named(c, " parries the attack.");
    return;
  }
  // miss_shown limits the Missed notice and log line to one per creature while it stays set.
  if (E.miss_shown[c]) return;
  E.miss_shown[c] = 1;
  log_named(c, " is missed.");
  run_text_on_char(c, "Missed", 0);
}

// t is the creature hit, a the damage dealt, P the power and d the damage type; the reactions
// belong to the held ability's user, so nothing happens without one.
void apply_hit_reactions(int16_t t, int16_t a, int16_t P, int16_t d) {
  const ability_record* abil = abil_held_record();
  const int16_t u = E.user;
  if (!abil || !in_slots(u) || !in_slots(t)) return;
  creature_record& target = creatures[t];
  const creature_record& user = creatures[u];
  // A reach of 0 marks a close attack: spines and Focus Mastery need one, reflection needs a
  // ranged hit of type 1, 2 or 6.
  const bool close = get_abil_reach(*abil) == 0;
  if (close && target.statuses[18] > 0) {
    run_text_on_char(u, "Spines!", 2);
    damage_char(u, get_ran(P, 1, 4), 0, false, true);
  }
  if ((d == 1 || d == 2 || d == 6) && !close && target.statuses[19] > 0) {
    run_text_on_char(t, "Reflect!", 3);
    damage_char(u, static_cast<int16_t>(a / 2), d, false, true);
  }
  // A waiting riposte (state 1) is used up and returns the full damage as type 0.
  if (E.riposte_state[t] == 1) {
    E.riposte_state[t] = 2;
    run_text_on_char(t, "Riposte!", 0);
    play_sound(98);
    log_named(t, " ripostes the attack.");
    damage_char(u, a, 0, false, true);
  }
  const int16_t s15 = get_stat(target, 15);
  // Stat 15 above 2 gives s15 - 2 percent chance of status 17 on the target; above 6 it also gives
  // (s15 - 6) * 10 percent of putting one of four statuses on the user, so stat 8 makes that 20
  // percent.
  if (s15 > 2 && get_ran(1, 1, 100) <= s15 - 2) set_char_status(t, 3, 17, true, false);
  if (s15 > 6 && get_ran(1, 1, 100) <= (s15 - 6) * 10) {
    static constexpr int16_t hexes[4] = {4, 6, 8, 10};
    set_char_status(u, 3, hexes[get_ran(1, 0, 3)], true, false);
  }
  const int16_t s28 = get_stat(target, 28);
  if (s28 > 6 && get_ran(1, 1, 100) <= 8 * (s28 - 6)) set_char_status(t, 2, 22, true, false);
  const int16_t s59 = get_stat(target, 59);
  if (s59 > 2 && close && get_ran(1, 1, 100) <= 3 * (s59 - 2)) {
    run_text_on_char(t, "Focus Mastery!", 0);
    damage_char(u, static_cast<int16_t>(a / 6), 2, false, true);
    set_char_status(u, 1, 15, true, false);
  }
  // The on-hit abilities below apply only to close attacks.
  if (!close) return;
  struct on_hit {
    int16_t status;
    const char* text;
  };
  static constexpr on_hit defender[9] = {{4, " feels confused after the blow lands."},
                                         {8, " feels sluggish after the blow lands."},
                                         {1, " is sprayed by acid from the wound."},
                                         {0, " is sprayed by venom from the wound."},
                                         {13, " loses control after touching this foe."},
                                         {11, " is filled with terror after striking the blow."},
                                         {6, " feels weaker after the blow lands."},
                                         {-1, " is wounded by spines."},
                                         {21, " is frozen in place."}};
  // A defender ability of 1 to 9 picks its entry; the entry with status -1 deals a fifth of the
  // damage instead of a status.
  const int16_t tn = target.new_abil;
  if (tn >= 1 && tn <= 9) {
    const on_hit& h = defender[tn - 1];
    log_named(u, h.text);
    if (h.status >= 0)
      set_char_status(u, 2, h.status, true, false);
    else
      damage_char(u, static_cast<int16_t>(a / 5), 0, false, true);
  }
  const std::string un = name_of(u), tname = name_of(t);
  auto line = [&](const char* first, const char* second) {
    add_log_line_parts(un.c_str(), first, tname.c_str(), second, -1, "", 0);
  };
  // Attacker abilities 10-19 put a status of 2 on the target; 14 and other values do nothing, and
  // 18 raises all cooldowns by 2 instead.
  switch (user.new_abil) {
    case 10:
      log_named(u, " drips poison into the wound.");
      set_char_status(t, 2, 0, true, false);
      break;
    case 11:
      log_named(u, " drips searing venom into the wound.");
      set_char_status(t, 2, 1, true, false);
      break;
    case 12:
      line(" overwhelms ", " with terror.");
      set_char_status(t, 2, 11, true, false);
      break;
    case 13:
      line(" clouds the mind of ", ".");
      set_char_status(t, 2, 13, true, false);
      break;
    case 15:
      line(" makes time slow down for ", ".");
      set_char_status(t, 2, 8, true, false);
      break;
    case 16:
      line(" infects ", ".");
      set_char_status(t, 2, 2, true, false);
      break;
    case 17:
      line(" freezes ", " in place.");
      set_char_status(t, 2, 21, true, false);
      break;
    case 18:
      line(" makes ", " get very tired.");
      run_text_on_char(t, "Fatigued!", 2);
      alter_all_cooldowns(t, 2);
      break;
    case 19:
      line(" paralyzes ", ".");
      set_char_status(t, 50, 15, true, true);
      break;
    default: break;
  }
}

void main_pc_launch_special_abil() {
  // The engine is reset before the user and ability number are set, and the launch runs at once
  // with no target chosen.
  abil_reset();
  abil_set_user(get_main_pc());
  abil_set_abil_num(261);
  abil_launch_effect();
  play_sound(165);
}

void use_item_charge(item_record& item) {
  if (!item_exists(item)) return;
  // Item type 511 awards medal 25 on each charge used, even when it has no counted charges.
  if (item.type == 511) award_medal(25);
  // Only a positive amount is counted down, and the item is removed when it reaches 0; an amount
  // of 0 or less is left as it is.
  if (item.amount > 0) {
    --item.amount;
    if (item.amount == 0) remove_item(item);
  }
}

void play_item_sound(const item_record& item) { play_sound(get_item_sound(item)); }
