/*
 * Decides what the engine's held ability may target and writes its mouseover description.
 * Character and location checks read the engine's user, held record and target point. The location
 * check has three modes: line of sight and range from the user, the same from the engine's target
 * point, and a cone wedge toward that point. abil_affects_this_combat_loc picks the mode from the
 * effect codes. abil_place_in_mouseover refreshes the modifiers, reads the power and writes one
 * line per effect slot whose training band fits. describe_ability loads the engine for one
 * description and resets it afterwards, and does nothing while the engine is locked.
 */
#include "rules/ability_targeting.h"
#include "rules/targets.h"
#include "world/mouseover.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/area_aim_seam.h"
#include "rules/ability_engine.h"
#include "world/char_slots.h"
#include "world/text_libraries.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/geometry.h"
#include "world/tile_maps.h"
#include "world/zone.h"

namespace {

constexpr int16_t body_indent = 12;

bool user_present() {
  const int16_t u = ability_engine.user;
  return u >= 0 && u < creature_slots && char_is_present(u);
}

// The user's training in the held ability's linked skill: with item and pick bonuses, or raw.
// 0 when the ability has no linked skill or the user is neither present nor usable.
int16_t user_training(bool raw) {
  const ability_record* a = abil_held_record();
  const int16_t u = ability_engine.user;
  // Returns 0 when there is no held record or the user is neither present nor usable.
  if (!a || u < 0 || u >= creature_slots || !(char_is_present(u) || char_is_usable(u))) return 0;
  const int16_t s = a->skill_ability_linked_to;
  if (s < 0 || s >= stat_count) return 0;
  return get_stat(creatures[u], s, raw);
}

// The snapped point is offset 64 in each axis.
point cell_centre_of(int32_t x, int32_t y) {
  const point c = snap_point_to_cell(x, y);
  return point{c.x + 64, c.y + 64};
}

point cell_of(point p) { return world_to_cell(p.x, p.y); }

bool sight_blocked(point a, point b) { return line_is_blocked(a.x, a.y, b.x, b.y, 0, false, 0, 0); }

bool in_band(const ability_node& n, int16_t T) {
  // A negative bound turns that side off; the minimum is inclusive and the maximum exclusive. With
  // min 3 and max 6, training 3-5 passes.
  return (n.min_training < 0 || T >= n.min_training) && (n.max_training < 0 || T < n.max_training);
}

void body_line(const char* text, int16_t colour) {
  // An empty or null text adds no line, so effect codes with no wording leave no blank line.
  if (!text || !text[0]) return;
  set_mouseover_indent(body_indent);
  add_mouseover_line(text);
  set_mouseover_line_color(colour);
}

std::string status_name(int16_t status) {
  char buf[64] = "";
  // Status names are entry 3*status of text library 5.
  get_text_library_string(buf, sizeof buf, 5, static_cast<int16_t>(3 * status));
  return buf;
}

const char* targeting_line(int16_t type) {
  switch (type) {
    case 0: return "Melee Attack";
    case 1: return "Close Attack";
    case 2: return "Missile";
    case 3: return "Magical Missile";
    case 10: return "Affects Single Ally";
    case 22: return "Affects Nearby Allies";
    case 23: return "Affects Nearby Foes";
    case 24: return "Affects Everyone Nearby";
    default: return "";
  }
}

// The line of one effect slot, or an empty text for codes that add none.
std::string slot_line(const ability_node& n, const char* amount, const char* chance) {
  char buf[256] = "";
  const std::string status = status_name(n.effect_type);
  const char* dtype = damage_type_name(n.effect_type);
  // Only an exact "1" gets the singular wording; a range such as "1-3" stays plural.
  const bool one = std::strcmp(amount, "1") == 0;
  switch (n.type) {
    case 0:
    case 60:
    case 80:
    case 100:
      std::snprintf(buf, sizeof buf,
                    user_present() || ability_engine.user >= 0 ? "%s %s damage.%s" : "%s base %s damage.%s", amount,
                    dtype, chance);
      break;
    case 1:
    case 61:
    case 81:
    case 101:
    case 21:
    case 41:
    case 121:
    case 141: std::snprintf(buf, sizeof buf, "%s for %s Turns.%s", status.c_str(), amount, chance); break;
    case 2: std::snprintf(buf, sizeof buf, "%s %s damage to foe near target.%s", amount, dtype, chance); break;
    case 3:
      std::snprintf(buf, sizeof buf, "%s for %s Turns to foe near target.%s", status.c_str(), amount, chance);
      break;
    case 4: return "Leap to target.";
    case 5:
    case 62: std::snprintf(buf, sizeof buf, "Knockback %s spaces.%s", amount, chance); break;
    case 8:
    case 64:
    case 84:
    case 103: std::snprintf(buf, sizeof buf, "All abilities inactive for %s turns.%s", amount, chance); break;
    case 20:
    case 40:
    case 120:
    case 140: std::snprintf(buf, sizeof buf, "Heal for %s.%s", amount, chance); break;
    case 22:
    case 42:
    case 122:
      if (one)
        std::snprintf(buf, sizeof buf, "Cures 1 hostile effect.%s", chance);
      else
        std::snprintf(buf, sizeof buf, "Cure %s hostile effects.%s", amount, chance);
      break;
    case 23:
    case 43:
      if (one)
        std::snprintf(buf, sizeof buf, "Cures 1 mental effect.%s", chance);
      else
        std::snprintf(buf, sizeof buf, "Cure %s mental effects.%s", amount, chance);
      break;
    case 24:
    case 44:
    case 124:
    case 144:
      std::snprintf(buf, sizeof buf, "All inactive abilities return %s turns earlier.%s", amount, chance);
      break;
    case 25:
    case 123:
    case 143: std::snprintf(buf, sizeof buf, "Restore %s vitality.%s", amount, chance); break;
    case 63: return "Pulls foes closer.";
    case 65: return "Challenges nearby foes, drawing their attacks.";
    case 126: return "Foes less likely to attack you.";
    case 162: std::snprintf(buf, sizeof buf, "Summons an ally for %s turns.%s", amount, chance); break;
    case 163: {
      const char* name =
          n.effect_type >= 0 && n.effect_type < num_creature_types ? creature_types[n.effect_type].name : "";
      // The %.*s with strnlen prints at most the name array's size, so the name need not end in a
      // terminator.
      std::snprintf(buf, sizeof buf, "Summons a %.*s for %s turns.%s",
                    static_cast<int>(strnlen(name, sizeof creature_types[0].name)), name, amount, chance);
      break;
    }
    case 164: return "Create a decoy.";
    case 166: return "Revives a fallen party member.";
    case 167: std::snprintf(buf, sizeof buf, "Heals a pet for %s.%s", amount, chance); break;
    case 168: std::snprintf(buf, sizeof buf, "Attack does critical damage.%s", chance); break;
    case 174: return "Teleport to target space.";
    default: break;
  }
  // Codes not listed return an empty text, which body_line then skips.
  return buf;
}

bool is_cone_code(int16_t t) { return t == 80 || t == 81 || t == 84; }
bool is_area_code(int16_t t) { return t == 100 || t == 101 || t == 103; }

}  // namespace

const char* damage_type_name(int16_t type) {
  static const char* const names[10] = {"Physical", "Energy", "Fire",   "Curse", "Poison",
                                        "Acid",     "Cold",   "Mental", "",      ""};
  // Types 8, 9 and anything outside 0-9 give an empty name.
  return type >= 0 && type < 10 ? names[type] : "";
}

// Slots 0-5 need 0, slots 6-9 need 1 and slots 10-11 need 6. In 12-29 even slots need 1 and odd
// slots need 6 (slot 13 needs 6), and slots 30-39 need 0.
int16_t abil_slot_min_skill(int16_t slot) {
  if (slot < 0 || slot >= 40) return 0;
  if (slot <= 5) return 0;
  if (slot <= 9) return 1;
  if (slot <= 11) return 6;
  if (slot <= 29) return slot % 2 == 0 ? 1 : 6;
  return 0;
}

bool abil_can_target_this_char(int16_t c, bool show) {
  const ability_record* a = abil_held_record();
  const int16_t u = ability_engine.user;
  if (!a || !user_present()) {
    print_message("abil_can_target_this_char called prematurely.", log_kind_red);
    return false;
  }
  const int16_t t = a->abil_type;
  // A party user aiming ability types 10 or 22 at a party slot passes without the enemy test.
  if (u < party_slots && c >= 0 && c < party_slots && (t == 10 || t == 22)) return true;
  const bool enemy = chars_are_enemies(u, c);
  // Types 10 and up, except 23, are ally types. An enemy with an ally type is refused, and a
  // non-enemy passes only with an ally type or type 4.
  const bool ally_type = t >= 10 && t != 23;
  if (enemy && ally_type) {
    if (show) print_message("You can only cast this spell on allies.", log_kind_red);
    return false;
  }
  if (enemy || ally_type || t == 4) return true;
  if (show) print_message("You can only cast this spell on enemies.", log_kind_red);
  return false;
}

bool abil_can_target_this_location(int32_t x, int32_t y, int16_t mode) {
  const ability_record* a = abil_held_record();
  if (!a || !user_present()) {
    print_message("abil_can_target_this_location called prematurely.", log_kind_red);
    return false;
  }
  if (loc_outside_map_bounds(x, y)) return false;
  const point user_centre = int_rect_center(creatures[ability_engine.user].body.box);
  const point spot = cell_centre_of(x, y);
  const point target = cell_centre_of(ability_engine.target_loc.x, ability_engine.target_loc.y);
  const int32_t R = get_abil_range(*a, user_training(false));
  if (mode == 0 || mode == 1) {
    const point from = mode == 0 ? user_centre : target;
    if (sight_blocked(from, spot)) return false;
    const point cf = cell_of(from), cs = cell_of(spot);
    // The distance between cells must be at most twice the range: a range of 3 allows 6.
    return dist_approx(cf.x, cf.y, cs.x, cs.y) <= 2 * R;
  }
  if (mode == 2) {
    // This mode measures exact world distance up to 256R+126 and needs a clear line from the user.
    if (dist_exact(user_centre.x, user_centre.y, spot.x, spot.y) > 256 * R + 126) return false;
    if (sight_blocked(user_centre, spot)) return false;
    // The point passes if any of four samples, 32 units each way from its centre, gives
    // get_angle_at_vertex below pi/8 with the user's centre and the target.
    static constexpr int32_t offsets[4][2] = {{-32, -32}, {32, -32}, {-32, 32}, {32, 32}};
    const double wedge = std::acos(-1.0) / 8;
    for (const auto& o : offsets) {
      const point p{spot.x + o[0], spot.y + o[1]};
      if (get_angle_at_vertex(p, user_centre, target) < wedge) return true;
    }
    return false;
  }
  // Any other mode accepts every in-map point.
  return true;
}

bool abil_affects_this_combat_loc(int32_t cx, int32_t cy) {
  const ability_record* a = abil_held_record();
  if (!a) {
    print_message("abil_affects_this_combat_loc called prematurely.", log_kind_red);
    return false;
  }
  const point corner = get_cell_corner(cx, cy);
  for (const ability_node& n : a->nodes) {
    // Codes 80-84 use the cone test and codes 100-103 use the test from the target point; the
    // first matching slot decides.
    if (n.type >= 80 && n.type <= 84 && abil_can_target_this_location(corner.x, corner.y, 2)) return true;
    if (n.type >= 100 && n.type <= 103 && abil_can_target_this_location(corner.x, corner.y, 1)) return true;
  }
  return false;
}

void abil_place_in_mouseover(bool heading, bool costs, int16_t colour) {
  const ability_record* a = abil_held_record();
  if (!a) {
    print_message("abil_place_in_mouseover called prematurely.", log_kind_red);
    return;
  }
  // Refreshes the engine's modifiers from the current user before anything is shown.
  abil_calc_modifiers();
  char buf[256];
  if (heading) {
    std::snprintf(buf, sizeof buf, "%.*s", static_cast<int>(strnlen(a->name, sizeof a->name)), a->name);
    add_mouseover_line(buf);
    set_mouseover_line_color(colour);
    set_mouseover_line_large(true);
    add_mouseover_spacer(2);
  }
  const int16_t skill = a->skill_ability_linked_to;
  const int16_t slot = ability_engine.roster_slot;
  if (skill >= 0 && slot >= 0 && slot < 30 && abil_has_no_item() && ability_engine.weapon.type < 0) {
    char text[256] = "";
    // The skill text index is 6*skill plus 5 when the slot needs more than 1 training, else plus
    // 1. Skill 2 in slot 10 gives 17.
    const int16_t n = static_cast<int16_t>(6 * skill + (abil_slot_min_skill(slot) > 1 ? 5 : 1));
    get_text_library_string(text, sizeof text, 2, n);
    body_line(text, 3);
    add_mouseover_spacer(3);
  }
  body_line(targeting_line(a->abil_type), colour);
  if (costs) {
    char fatigue[64] = "", recover[64] = "";
    // A fatigue cost of 0 or a cooldown of 1 or less drops that part; if both drop, body_line
    // skips the empty line.
    if (a->fatigue_cost > 0) std::snprintf(fatigue, sizeof fatigue, "Fatigue: %d. ", a->fatigue_cost);
    if (a->base_cooldown > 1) std::snprintf(recover, sizeof recover, "Turns to recover: %d. ", a->base_cooldown);
    std::snprintf(buf, sizeof buf, "%s%s", fatigue, recover);
    body_line(buf, 3);
  }
  const int16_t T = user_training(false), raw_T = user_training(true);
  const int32_t P = abil_get_power(1);
  bool cone_said = false, area_said = false;
  for (const ability_node& n : a->nodes) {
    if (!in_band(n, T)) continue;
    const int32_t chance = n.probability + int32_t{raw_T} * n.prob_per_train_level;
    // Slots with a chance of 0 or less are hidden, and 100 or more shows no percentage.
    if (chance <= 0) continue;
    char chance_text[32] = "";
    if (chance < 100) std::snprintf(chance_text, sizeof chance_text, " (%d%%)", static_cast<int>(chance));
    char amount[48];
    const int64_t most = int64_t{P} * n.amount_per_level;
    // The amount runs from base+P to base+P*per-level: P 4, per-level 3 and base 2 give "6-14". A
    // per-level of 1 or less gives one number.
    if (P < most)
      std::snprintf(amount, sizeof amount, "%lld-%lld", static_cast<long long>(n.base_amount + P),
                    static_cast<long long>(n.base_amount + most));
    else
      std::snprintf(amount, sizeof amount, "%lld", static_cast<long long>(n.base_amount + most));
    // Only the first cone or area slot adds a heading; once either heading is shown, neither
    // appears again.
    if (is_cone_code(n.type) && !cone_said && !area_said) {
      body_line("Cone Attack", colour);
      cone_said = true;
    } else if (is_area_code(n.type) && !cone_said && !area_said) {
      body_line("Affects an area.", colour);
      area_said = true;
    }
    body_line(slot_line(n, amount, chance_text).c_str(), colour);
  }
}

void describe_ability(int16_t ability, int16_t creature) {
  // Returning here keeps a use in progress intact; otherwise the refused reset would be followed
  // by setters overwriting it.
  if (abil_is_locked()) return;
  abil_reset();
  // Other creatures are not set as user, so the user stays -1 and damage is worded as "base".
  if (char_is_active(creature) || char_is_usable(creature)) abil_set_user(creature);
  abil_set_abil_num(ability);
  abil_place_in_mouseover(true, true, 0);
  // Resetting afterwards leaves the engine idle for the next real use.
  abil_reset();
}

void fill_area_aim_seam() {
  // Hands the render side the target setter and the per-cell effect test.
  area_aim_seam = {.set_target = abil_set_target_loc, .affects_cell = abil_affects_this_combat_loc};
}
