/*
 * Creates creatures in free slots and acts on the creatures near a point. place_new_char places
 * and initialises a new creature, and create_summoned_char adds its script, summoner, lifetime and
 * training; the nearby functions reach creatures through for_each_nearby. Other functions revive a
 * fallen party member, find pets and turrets by summon_level and summoner, and move creatures to
 * free spots. Positions count 256 units to a tile.
 */
#include "rules/summoning.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "render/sfx.h"
#include "rules/ability_engine.h"
#include "world/char_slots.h"
#include "rules/health.h"
#include "rules/move_triggers.h"
#include "rules/movement.h"
#include "rules/targets.h"
#include "world/edition.h"
#include "rules/object_script_seam.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "render/nearby_effect_seam.h"

// Index 0 serves type 255, 1 turrets, 2 a party member's summons and 3 the rest
// (summon_script_name).
const char* const summon_script_names[summon_script_name_count] = {"mobnull", "mobmine", "mobpet", "mobbasic"};

namespace {

bool in_slot_range(int16_t n) { return n >= 0 && n < creature_slots; }
bool turret_species(const creature_record& c) {
  const int16_t s = get_char_species(c);
  return s == 1 || s == 2;
}
// strnlen keeps the copy inside the array when the name fills it without a NUL.
std::string char_name(const creature_record& c) { return std::string(c.name, strnlen(c.name, sizeof c.name)); }

// Creatures on the current layer near the point that see it, by side: 2 everyone, 1 attitude
// 10 or more, 0 the party's side (attitude below `party_below`).
template <typename F>
void for_each_nearby(int32_t x, int32_t y, int16_t radius, int16_t side, int16_t party_below, bool exact, F&& f) {
  // Example: radius 3 reaches 768 units, three tiles.
  const int32_t reach = 256 * static_cast<int32_t>(radius);
  for (int16_t i = 0; i < creature_slots; ++i) {
    creature_record& c = creatures[i];
    // Health 0 still counts; below 0 does not.
    if (c.type < 0 || !char_on_current_layer(c) || c.health < 0) continue;
    const point p = c.body.position;
    const int32_t d = exact ? dist_exact(p.x, p.y, x, y) : dist_approx(p.x, p.y, x, y);
    if (d > reach || !char_can_see_point(c, x, y)) continue;
    if (side == 1 && c.attitude < attitude_hostile_group) continue;
    // party_below is 3 for healing and particles and 4 for status and damage, so attitude 3 counts
    // as the party's side only for the latter two.
    if (side == 0 && c.attitude >= party_below) continue;
    f(i);
  }
}

// Summoned creatures' scripts by what they are.
const char* summon_script_name(const creature_record& c, int16_t summoner) {
  if (c.type == 255) return summon_script_names[0];
  if (turret_species(c)) return summon_script_names[1];
  if (summoner >= 0 && summoner < party_slots) return summon_script_names[2];
  return summon_script_names[3];
}

// A free summon slot 208-229, else a zone slot whose placement is empty; -1 none.
int16_t free_summon_slot() {
  // Summon slots are tested by char_is_active; a zone slot party_slots + n is free only when both
  // its placement in the zone record and its creature are empty.
  for (int16_t n = first_summon_slot; n < creature_slots; ++n)
    if (!char_is_active(n)) return n;
  for (int16_t n = 0; n < zone_creature_starts; ++n) {
    const int16_t slot = static_cast<int16_t>(n + party_slots);
    if (current_zone_record.creatures[n].type < 0 && creatures[slot].type < 0) return slot;
  }
  return -1;
}

// A random free spot about `tiles` tiles from p for a creature of the size.
bool random_spot_near(point p, int16_t tiles, int32_t size, point* out) {
  return find_random_open_spot(p.x, p.y, -1, -1, tiles, 10, size, out);
}

}  // namespace

bool place_new_char(int32_t x, int32_t y, int16_t layer, int16_t type, int16_t slot, int16_t attitude) {
  if (type < 0 || type >= num_creature_types) return false;
  // Slot -1 takes the first slot from first_summon_slot that fails char_ok; a given slot must be
  // in range and fail it.
  if (slot == -1) {
    for (int16_t n = first_summon_slot; n < creature_slots && slot < 0; ++n)
      if (!char_ok(creatures[n])) slot = n;
    if (slot < 0) return false;
  } else if (!in_slot_range(slot) || char_ok(creatures[slot])) {
    return false;
  }
  const creature_type_record& t = creature_types[type];
  const int32_t size = std::max<int16_t>(1, t.size[0]);
  int_rect box = make_int_rect(0, 0, size, size);
  if (x >= 0) {
    // Snapped to the grid: x = 200 becomes 128 in combat and 192 out of it.
    const int32_t snap = is_combat() ? 128 : 64;
    x = x / snap * snap;
    y = y / snap * snap;
    box = make_int_rect(y, x, y + size, x + size);
    // Only a creature on the current layer is tested against blockage; there the eight spots
    // beside the box are tried, with gap 0 first and then gap 128, and the first passable one is
    // taken.
    if (layer == party.current_layer && !rect_is_passable(box, nullptr, true)) {
      bool placed = false;
      for (int16_t gap : {int16_t{0}, int16_t{128}}) {
        for (int16_t dir = 0; dir < 8 && !placed; ++dir) {
          const int_rect beside =
              int_rect_beside(box, static_cast<int16_t>(size), static_cast<int16_t>(size), dir, gap);
          if (rect_is_passable(beside, nullptr, true)) {
            box = beside;
            placed = true;
          }
        }
        if (placed) break;
      }
      // Returns before the slot is written, so a refusal changes nothing.
      if (!placed) return false;
    }
  }
  creature_record& c = creatures[slot];
  reset_char(c);
  c.slot = slot;
  c.type = type;
  init_char_from_type(c, true);
  c.attitude = attitude;
  const int16_t tmpl = t.graphic.template_num;
  // A graphic template outside the table gives icon size 0.
  const graphic_template_record* g = tmpl >= 0 && tmpl < num_graphic_templates ? &graphic_templates[tmpl] : nullptr;
  place_map_body(c.body, static_cast<int16_t>(box.left), static_cast<int16_t>(box.top), static_cast<int16_t>(size),
                 static_cast<int16_t>(size), g ? g->icon_width : 0, g ? g->icon_height : 0);
  c.body.layer = layer;
  // The placed position and layer become the creature's start location and home layer.
  c.start_loc = c.body.position;
  c.home_layer = layer;
  init_char_abilities(c);
  if (t.alt_missile_template >= 0) c.missile_mode = 1;
  return true;
}

int16_t create_summoned_char(int16_t summoner, int16_t type, int16_t duration, int16_t ability, int16_t training) {
  if (!in_slot_range(summoner) || type < 0 || type >= num_creature_types) return -1;
  const int16_t species = creature_types[type].species;
  // A summoner holds at most two turrets and one other summon; these refusals report nothing.
  if (species == 1 || species == 2) {
    if (count_turrets(summoner, nullptr, nullptr) >= 2) return -1;
  } else if (get_pet(summoner) >= 0) {
    return -1;
  }
  // A party member's summoning is the player's choice, so its refusal must be seen with the
  // console hidden; a monster's stays in the log.
  const auto refuse = [summoner](const char* text) {
    if (summoner < party_slots)
      print_message(text, log_kind_red);
    else
      add_log_line(text, log_kind_red);
    return int16_t{-1};
  };
  const int16_t slot = free_summon_slot();
  if (slot < 0) return refuse("Summon Failed: No room in zone for new creatures.");
  const creature_record& s = creatures[summoner];
  // The summon appears at the summoner's position, on the current layer, with the summoner's
  // attitude.
  if (!place_new_char(s.body.position.x, s.body.position.y, party.current_layer, type, slot, s.attitude))
    return refuse("Summon Failed: No room for new creature.");
  creature_record& c = creatures[slot];
  update_char_blockage(slot);
  std::snprintf(c.script_name, sizeof c.script_name, "%s", summon_script_name(c, summoner));
  object_script_seam.create_char(slot);
  // Example: duration 50 gives 150; any duration gives at least 101, so summon_level stays above 0
  // for get_pet and count_turrets.
  c.summon_level = static_cast<int16_t>(std::clamp<int32_t>(int32_t{duration} + 100, 101, 32767));
  // The summoner recorded is abil_get_user(), not the summoner argument.
  c.summoner = abil_get_user();
  c.act_at_distance = 1;
  place_particle(c, 10, 5, 30, 0);
  // Example: summoner level 12 and summon level 5 give 9 - 5 + 2 = 6.
  const int32_t o = 3 * s.level / 4 - c.level + 2;
  auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
  // Abilities 180-183 take o whole and add training times the edition's factor; at training 3 or
  // more, 180 and 182 fill ability slot 3.
  if (ability >= 180 && ability <= 183) {
    change_char_level(c, clamp16(o));
    c.attack_bonus = clamp16(c.attack_bonus + edition_summon_training_factor() * training);
    if (training >= 3 && ability == 180) set_char_ability_slot(c, 3, 130, 1, -1);
    if (training >= 3 && ability == 182) set_char_ability_slot(c, 3, 206, 1, -1);
  } else if (ability >= 270 && ability <= 277) {
    change_char_level(c, clamp16(std::clamp<int32_t>(o - 2, 0, 30)));
    c.attack_bonus = clamp16(c.attack_bonus + training);
    if (training >= 3) {
      const int16_t extra = ability == 270   ? 85
                            : ability == 272 ? 288
                            : ability == 274 ? 293
                            : ability == 276 ? 207
                                             : -1;
      if (extra >= 0) set_char_ability_slot(c, 3, extra, 1, -1);
    }
  }
  return slot;
}

void broadcast_char_message(int32_t x, int32_t y, int16_t radius, int16_t value, int16_t key) {
  // Reaches every creature on the current layer within reach except one standing exactly on the
  // point, limited to attitude equal to key when key is 0 or more; there is no sight test.
  const int32_t reach = 256 * static_cast<int32_t>(radius);
  for (creature_record& c : creatures) {
    if (c.type < 0 || !char_on_current_layer(c)) continue;
    const point p = c.body.position;
    if (p.x == x && p.y == y) continue;
    if (dist_approx(p.x, p.y, x, y) > reach) continue;
    if (key >= 0 && c.attitude != key) continue;
    c.script_message = value;
  }
}

void heal_nearby(int32_t x, int32_t y, int16_t radius, int16_t amount, int16_t side) {
  for_each_nearby(x, y, radius, side, 3, false, [amount](int16_t i) { heal_char(i, amount, true); });
}

void status_nearby(int32_t x, int32_t y, int16_t radius, int16_t status, int16_t amount, int16_t side) {
  for_each_nearby(x, y, radius, side, 4, false,
                  [status, amount](int16_t i) { set_char_status(i, amount, status, true, false); });
}

void damage_nearby(int32_t x, int32_t y, int16_t radius, int16_t amount, int16_t type, int16_t side) {
  for_each_nearby(x, y, radius, side, 4, false,
                  [amount, type](int16_t i) { damage_char(i, amount, type, false, true); });
}

// The seam carries healing and damage only.
void fill_nearby_effect_seam() { nearby_effect_seam = {.heal = heal_nearby, .damage = damage_nearby}; }

void particle_nearby(int32_t x, int32_t y, int16_t radius, int16_t kind, int16_t pattern, int16_t side) {
  // Particles measure with exact distance; the other nearby functions use the approximate one.
  for_each_nearby(x, y, radius, side, 3, true,
                  [kind, pattern](int16_t i) { place_particle(creatures[i], kind, pattern, 1, 0); });
}

void revive_char(int16_t percent) {
  // The first standing party member, taken once before any member is revived.
  const int16_t standing = get_first_pc();
  for (int16_t n = 0; n < party_slots; ++n) {
    creature_record& c = creatures[n];
    // Only members with presence 2 that have fallen.
    if (c.type < 0 || c.presence != 2 || char_ok(c)) continue;
    init_char_from_type(c, false);
    c.health = roll_percent_of(c.max_health, percent);
    c.body.layer = party.current_layer;
    c.body.tile = point{c.body.position.x >> 8, c.body.position.y >> 8};
    reset_anim_to_idle(c.anim);
    clear_char_statuses(n);
    // With nobody standing there is nobody to wake beside; the member comes round where it
    // fell.
    point spot = c.body.position;
    // Placed within one tile of the standing member, or at its own spot when nobody stands.
    const bool placed = standing < 0 || random_spot_near(creatures[standing].body.position, 1, 128, &spot);
    if (placed) {
      place_char_at_loc(n, spot.x, spot.y, spot.x, spot.y, false);
      add_log_line((char_name(c) + " regains consciousness.").c_str(), log_kind_normal);
      start_fade(c.fade, 1, 64);
      // One member is revived per call.
      return;
    }
    add_log_line(("Can't revive " + char_name(c) + ". No room to place.").c_str(), log_kind_normal);
    // Health -1 leaves the member fallen, and the loop tries the next.
    c.health = -1;
  }
}

int16_t get_pet(int16_t c) {
  if (!char_is_present(c)) return -1;
  for (int16_t n = 0; n < creature_slots; ++n) {
    const creature_record& p = creatures[n];
    // The first summon that is not a turret.
    if (p.type >= 0 && p.summon_level > 0 && p.summoner == c && !turret_species(p)) return n;
  }
  return -1;
}

int16_t count_turrets(int16_t c, int16_t* first, int16_t* second) {
  if (first) *first = -1;
  if (second) *second = -1;
  if (!char_is_present(c)) return 0;
  int16_t count = 0;
  for (int16_t n = 0; n < creature_slots; ++n) {
    const creature_record& p = creatures[n];
    if (p.type < 0 || p.summon_level <= 0 || p.summoner != c || !turret_species(p)) continue;
    // first and second get the first two turret slots found; every turret is counted.
    if (count == 0 && first) *first = n;
    if (count == 1 && second) *second = n;
    ++count;
  }
  return count;
}

int16_t creature_on_obj(const int_rect& box) {
  for (int16_t n = 0; n < creature_slots; ++n) {
    const creature_record& c = creatures[n];
    if (c.type >= 0 && char_on_current_layer(c) && int_rects_intersect(c.body.box, box)) return n;
  }
  return -1;
}

// Of the eight 128-unit boxes beside rect, picks the one whose centre lies nearest `near`; for a
// present creature the first pass keeps only boxes it can stand in and see, and the second drops
// the sight test.
bool find_free_spot_near_rect(point near, const int_rect& rect, int_rect& out, int16_t c) {
  const bool with_creature = char_is_present(c);
  for (int pass = 0; pass < 2; ++pass) {
    int32_t best = -1;
    for (int16_t dir = 0; dir < 8; ++dir) {
      const int_rect box = int_rect_beside(rect, 128, 128, dir, 0);
      const bool free = with_creature ? char_can_stand_at(c, box.left, box.top) : rect_is_passable(box, nullptr, true);
      if (!free) continue;
      if (pass == 0 && with_creature && !char_can_see_rect(creatures[c], box)) continue;
      const point centre = int_rect_center(box);
      const int32_t d = dist_exact(centre.x, centre.y, near.x, near.y);
      if (best < 0 || d < best) {
        best = d;
        out = box;
      }
    }
    if (best >= 0) return true;
    if (!with_creature) break;  // the second pass differs only by the sight test
  }
  return false;
}

bool relocate_char(int16_t c, int32_t x, int32_t y) {
  // Nothing to move counts as done; false only when no spot is found.
  if (!char_is_present(c) || creatures[c].health <= 0) return true;
  creature_record& me = creatures[c];
  stop_char_moving(c);
  char_clear_action(me);
  // Within 512 units (two tiles) the creature stays, but it still stops and drops its action.
  if (dist_exact(me.body.position.x, me.body.position.y, x, y) <= 512) return true;
  if (rect_is_passable(make_int_rect(y, x, y + 128, x + 128), nullptr, true)) {
    place_char_at_loc(c, x, y, x, y, false);
    return true;
  }
  point spot{};
  // With the target blocked, a random spot within two tiles of it is used.
  if (!random_spot_near(point{x, y}, 2, 128, &spot)) return false;
  place_char_at_loc(c, spot.x, spot.y, spot.x, spot.y, false);
  return true;
}

bool teleport_char_to_loc(int16_t c, point from, point toward, int16_t tiles, bool quick) {
  if (!char_is_present(c) || creatures[c].health <= 0) return false;
  creature_record& me = creatures[c];
  const int32_t size = std::max<int32_t>(1, int_rect_width(me.body.box));
  const int32_t dx = toward.x - from.x, dy = toward.y - from.y;
  // At least 1, so from == toward does not divide by zero.
  const int32_t len = std::max<int32_t>(1, dist_exact(from.x, from.y, toward.x, toward.y));
  // Farthest first: tiles 3 tries 3, 2, 1; tiles -2 tries -2, -1; tiles 0 tries nothing and
  // returns false.
  for (int32_t n = tiles; n != 0; n += n > 0 ? -1 : 1) {
    // n tiles from `from` along the line: toward `toward` for a positive n, away for a negative.
    const int32_t px = from.x + static_cast<int32_t>(int64_t{dx} * 256 * n / len);
    // Example: from (0, 0) toward (300, 400), len 500, n = 2 gives (307, 409).
    const int32_t py = from.y + static_cast<int32_t>(int64_t{dy} * 256 * n / len);
    const point cell = snap_point_to_cell(px, py);
    const int_rect box = make_int_rect(cell.y, cell.x, cell.y + size, cell.x + size);
    point goal{-1, -1};
    const point pos = me.body.position;
    // The snapped cell is taken when it is passable and in a clear line from the creature;
    // otherwise the nearest free box beside it is taken, if it is reachable the same way.
    if (rect_is_passable(box, nullptr, true) && !line_is_blocked(pos.x, pos.y, cell.x, cell.y, 1, false, 0, 0)) {
      goal = cell;
    } else {
      int_rect spot{};
      if (find_free_spot_near_rect(cell, box, spot, c) &&
          !line_is_blocked(pos.x, pos.y, spot.left, spot.top, 1, false, 0, 0))
        goal = point{spot.left, spot.top};
    }
    // No goal at this distance, so a shorter one is tried.
    if (goal.x < 0) continue;
    // A party member pulled, knocked back or leaping does not walk, so the special rectangles
    // it crosses are queued for the next movement step.
    if (c < party_slots) queue_rect_triggers(pos.x, pos.y, goal.x, goal.y);
    place_char_at_loc(c, goal.x, goal.y, goal.x, goal.y, false);
    if (!quick) run_sfx_on_who(c, 182, 1, 3);
    return true;
  }
  return false;
}

void telep_char_to_char(int16_t c, int16_t o) {
  if (!char_is_present(o) || !in_slot_range(c)) return;
  creature_record& me = creatures[c];
  // An absent creature takes o's layer and goes on only if that makes it present.
  if (!char_is_present(c)) {
    me.body.layer = creatures[o].body.layer;
    if (!char_is_present(c)) return;
  }
  if (me.health < 1) return;
  stop_char_moving(c);
  char_clear_action(me);
  me.body.layer = creatures[o].body.layer;
  const int32_t size = std::max<int32_t>(1, int_rect_width(me.body.box));
  // Tries spots within 1, 2, then 4 tiles of o; when none is free, c is not placed.
  for (int16_t tiles : {int16_t{1}, int16_t{2}, int16_t{4}}) {
    point spot{};
    if (random_spot_near(creatures[o].body.position, tiles, size, &spot)) {
      place_char_at_loc(c, spot.x, spot.y, spot.x, spot.y, false);
      return;
    }
  }
}
