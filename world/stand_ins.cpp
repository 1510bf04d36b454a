#include "world/stand_ins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/draw.h"
#include "render/missiles.h"
#include "render/special_effects.h"
#include "rules/char_slots.h"
#include "rules/groups.h"
#include "rules/threat.h"
#include "ui/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/zone.h"

// PROVISIONAL: the main loop owns the pass time and sets it once per pass; until it exists
// nothing advances it and tests set it directly.
uint32_t loop_now = 16384;
// PROVISIONAL: the main loop's interface step moves the phase on; until it exists the phase
// stays where it is set (0 at start, tests set it), so a text field's cursor shows steadily.
int16_t ui_phase = 0;

// PROVISIONAL: waypoints are not built yet.
void relink_waypoints_near(int32_t, int32_t, int16_t) {}

// PROVISIONAL: movement is not built yet; nothing moves.
void place_char_at_loc(int16_t slot, int32_t x, int32_t y, int32_t, int32_t, bool) {
  if (slot < 0 || slot >= creature_slots) return;
  move_map_body_to(creatures[slot].body, x, y);
}
point stand_in_last_move_goal{-1, -1};
bool start_move_to_loc(int16_t, int32_t x, int32_t y, uint8_t, int16_t, uint8_t, int16_t) {
  stand_in_last_move_goal = point{x, y};
  return false;
}
void advance_move_queue(int16_t) {}
bool approach_char(int16_t, int16_t) { return false; }
// PROVISIONAL: monster behaviour is not built yet; attacks do not go on.
bool continue_attack(int16_t) { return false; }
// PROVISIONAL: targets and hostility are not built yet; the party is player-controlled.
bool char_is_player_controlled(int16_t slot) { return slot >= 0 && slot < party_slots; }

// PROVISIONAL: the side tests of targets and hostility, on attitude and charm as that module
// defines them; charm is read as status 13 above 0 until statuses have their own levels.
namespace {
bool slot_charmed(const creature_record& c) { return c.statuses[status_charm] > 0; }
}  // namespace
bool char_is_hostile(int16_t slot) {
  if (slot < 0 || slot >= creature_slots) return false;
  const creature_record& c = creatures[slot];
  return (c.attitude >= attitude_hostile_group) != slot_charmed(c);
}
bool chars_are_enemies(int16_t c, int16_t x) {
  if (c < 0 || c >= creature_slots) return false;
  const creature_record& a = creatures[c];
  if (a.attitude == attitude_neutral) return false;
  if (who_is_object(x)) return true;
  if (!who_is_char(x)) return false;
  const creature_record& b = creatures[x];
  if (b.attitude == attitude_neutral) return false;
  const bool a_charmed = slot_charmed(a), b_charmed = slot_charmed(b);
  if (!a_charmed && !b_charmed && a.attitude >= attitude_hostile_group &&
      b.attitude >= attitude_hostile_group && a.attitude != b.attitude)
    return true;
  const bool a_party_side = (a.attitude < attitude_hostile_group) == !a_charmed;
  const bool b_party_side = (b.attitude < attitude_hostile_group) == !b_charmed;
  return a_party_side != b_party_side;
}
// PROVISIONAL: object uses come with targets and hostility; only the kept value exists.
int16_t object_use_value = -1;

// PROVISIONAL: healing and death are not built yet: plain health changes without messages or
// effects, and death frees the slot at once.
void heal_char(int16_t slot, int16_t amount, bool) {
  if (slot < 0 || slot >= creature_slots || amount <= 0) return;
  creature_record& c = creatures[slot];
  const int32_t h = c.health + amount;
  c.health = static_cast<int16_t>(h > c.max_health ? c.max_health : h);
}
void restore_vitality_char(int16_t slot, int16_t amount, bool) {
  if (slot < 0 || slot >= creature_slots || amount <= 0) return;
  creature_record& c = creatures[slot];
  const int32_t v = c.vitality + amount;
  c.vitality = static_cast<int16_t>(v > c.max_vitality ? c.max_vitality : v < 0 ? 0 : v);
}
void damage_char(int16_t slot, int16_t amount, int16_t, bool, bool) {
  if (slot < 0 || slot >= creature_slots || amount <= 0) return;
  creature_record& c = creatures[slot];
  c.health = static_cast<int16_t>(c.health - amount < -32768 ? -32768 : c.health - amount);
}
void start_char_death(int16_t) {}
void kill_char(int16_t slot, bool) {
  if (slot < 0 || slot >= creature_slots) return;
  // The death rules must keep these two: the dead leave every creature group, and a freed slot
  // leaves every threat list, so that the next creature put into the slot inherits neither.
  remove_char_from_all_groups(slot);
  if (slot >= party_slots) {
    reset_char(creatures[slot]);
    forget_threat_target(slot);
  }
}
// PROVISIONAL: revival is not built yet: the first unconscious party member gets its health
// back where it fell, without being rebuilt from its type, moved next to a standing member
// or faded in.
void revive_char(int16_t percent) {
  for (int16_t n = 0; n < party_slots; ++n) {
    creature_record& c = creatures[n];
    if (c.type < 0 || c.presence != 2 || char_ok(c)) continue;
    c.health = roll_percent_of(c.max_health, percent);
    for (int16_t& s : c.statuses) s = 0;
    c.body.layer = party.current_layer;
    const std::string text = std::string(c.name, strnlen(c.name, sizeof c.name)) + " regains consciousness.";
    add_log_line(text.c_str(), log_kind_normal);
    return;
  }
}

// PROVISIONAL: special effects, floating text and particles are not built yet; nothing shows.
void run_sfx_on_who(int16_t, int16_t, int16_t, int16_t) {}
int16_t stand_in_sfx_started = 0;
void make_sfx_at(int16_t, int16_t, int32_t, int32_t) { ++stand_in_sfx_started; }
void disown_sfx(int16_t) {}
int16_t stand_in_floating_texts = 0;
std::string stand_in_last_floating_text;
void run_text_on_char(int16_t, const char* text, int16_t) {
  ++stand_in_floating_texts;
  stand_in_last_floating_text = text ? text : "";
}
int16_t stand_in_particle_bursts = 0;
void spawn_particles_in_rect(const short_rect&, int16_t, int16_t, int16_t, int16_t, int16_t,
                             int16_t, int16_t) {
  ++stand_in_particle_bursts;
}
// PROVISIONAL: the roster panel is not built yet; an empty box.
short_rect get_roster_box(int16_t) { return short_rect{}; }

// PROVISIONAL: tutorial hints are not built yet.
void assert_hint(int16_t) {}
bool first_hint_box_shown() { return false; }

// PROVISIONAL: selection is not built yet; the first standing party member counts as selected.
int16_t get_selected_pc() { return get_first_pc(); }
// PROVISIONAL: the window slots are not built yet. The button bar (kind 15) and the message-log
// panel (kind 16) are placed as the panel layout places them, from the game area and the
// window; every other kind has no slot.
short_rect get_window_rect(int16_t kind) {
  const int32_t width = rect_width(window_rect);
  const int16_t bottom = game_area_rect.bottom;
  short_rect r{};
  if (kind == 15)
    set_rect(r, static_cast<int16_t>((width - 914) / 2), static_cast<int16_t>(bottom - 93),
             static_cast<int16_t>((width - 914) / 2 + 914), static_cast<int16_t>(bottom - 10));
  else if (kind == 16)
    set_rect(r, static_cast<int16_t>((width - 650) / 2), static_cast<int16_t>(bottom - 200),
             static_cast<int16_t>((width - 650) / 2 + 650), static_cast<int16_t>(bottom - 108));
  return r;
}

// PROVISIONAL: the character, shop, choice and inventory screens are not built yet; only the
// values a party portrait click sets are kept, and the inventory portrait is only counted.
int16_t character_screen_mode = 0;
int16_t character_screen_char = -1;
int16_t shop_buyer = -1;
int16_t choice_dialog_chooser = -1;
int16_t inventory_shown_char = -1;
int16_t stand_in_portraits_freed = 0;
void free_inventory_portrait() { ++stand_in_portraits_freed; }

// PROVISIONAL: the mouseover box is not built yet; this keeps its lines and draws nothing.
mouseover_line_record mouseover_lines[32];
int16_t mouseover_last_line = -1;
namespace {
int16_t mouseover_indent = 0;
mouseover_line_record* new_mouseover_line() {
  if (mouseover_last_line >= 31) return nullptr;
  mouseover_line_record& l = mouseover_lines[++mouseover_last_line];
  l = mouseover_line_record{};
  l.indent = mouseover_indent;
  return &l;
}
}  // namespace
void reset_mouseover(const short_rect*, int16_t, int16_t) {
  for (mouseover_line_record& l : mouseover_lines) l = mouseover_line_record{-1, 0, 0, {}};
  mouseover_last_line = -1;
  mouseover_indent = 0;
}
void add_mouseover_line(const char* text) {
  if (!text || !text[0]) return;
  mouseover_line_record* l = new_mouseover_line();
  if (!l) return;
  l->kind = 0;
  std::snprintf(l->text, sizeof l->text, "%s", text);
}
void add_mouseover_spacer(int16_t height) {
  mouseover_line_record* l = new_mouseover_line();
  if (!l) return;
  l->kind = 2;
  l->indent = height;
}
void set_mouseover_line_color(int16_t kind) {
  if (mouseover_last_line >= 0) mouseover_lines[mouseover_last_line].colour = kind;
}
void set_mouseover_indent(int16_t n) { mouseover_indent = n; }

// PROVISIONAL: the mouse position comes with the window's event handling; the mouse rests
// everywhere.
bool mouse_in_rect(const short_rect&) { return true; }
// PROVISIONAL: the inventory screen is not built yet; its help line is kept here.
char inventory_help_line[128] = "";
void set_inventory_help_line(const char* text) {
  std::snprintf(inventory_help_line, sizeof inventory_help_line, "%s", text);
}

// PROVISIONAL: mouse dispatch and selection are not built yet: nothing is under the mouse,
// the mouse point is unknown and no drag-selection runs.
int16_t hovered_who = -1;
point grid_mouse_point() { return point{-1, -1}; }
int16_t grid_hovered_who() { return hovered_who; }
uint8_t drag_select_on = 0;
short_rect drag_select_rect{};
// PROVISIONAL: keyboard commands are not built yet: neither Tab nor Shift is held, and no
// cut-scene runs until the script procedure exists.
uint8_t whole_map_view = 0;
uint8_t show_creature_names = 0;
uint8_t cutscene_running = 0;
// PROVISIONAL: the mouse cell comes with mouse dispatch; no target point is set from it.
void grid_set_target_to_mouse_cell() {}
// PROVISIONAL: creature drawing is not built yet: creatures, their light, labels and combat
// bars draw nothing.
void draw_creature(int16_t, int16_t) {}
void draw_creature_light(int16_t) {}
void draw_creature_hover_label(int16_t) {}
void draw_creature_debug_label(int16_t) {}
// PROVISIONAL: the map-object and floor-item drawers are not built yet; they draw nothing, and
// an object is only marked seen, as the real drawer does once the object is in view.
void draw_map_object(int16_t slot, int16_t) {
  if (slot < 0 || slot >= map_object_slots) return;
  map_object_record& o = map_objects[slot];
  if (rect_in_party_view(o.body.box, true)) o.seen = 1;
}
void draw_floor_item(int16_t) {}
// PROVISIONAL: missiles, special effects and ground markers are not built yet: their pools are
// empty and nothing draws.
int16_t missile_slot_count() { return 0; }
const visual_entry* missile_entry(int16_t) { return nullptr; }
void draw_missile(int16_t) {}
int16_t sfx_slot_count() { return 0; }
const visual_entry* sfx_entry(int16_t) { return nullptr; }
void draw_sfx(int16_t) {}
int16_t marker_slot_count() { return 0; }
const visual_entry* marker_entry(int16_t) { return nullptr; }
void draw_marker(int16_t) {}
// PROVISIONAL: the window manager, the title screen, hints, particles, the mouseover box and
// the mouse pointer are not built yet; these layers of the frame draw nothing.
void lay_out_panels() {}
void refresh_button_bar() {}
void draw_title_screen() {}
void draw_windows() {}
void draw_hint_boxes() {}
void draw_particles() {}
void draw_mouseover_box() {}
void draw_mouse_pointer() {}

// --- combat rounds and the ability engine: what they call of modules not built yet ---
// PROVISIONAL: special effects are not built yet: no effect has an action left to apply, the
// pool is only emptied, and an effect is an animation when it is in use and not a text.
bool sfx_actions_pending() { return false; }
void clear_sfx() {
  for (sfx_record& s : sfx_table) init_sfx(s);
}
bool sfx_is_animation(const sfx_record& s) { return s.type >= 0 && (s.type < 1000 || s.type > 1005); }
// PROVISIONAL: missiles are not built yet: a launch only fills the record's type, target and
// start so that volleys can be counted and seen; sprays, spirals and rains are only counted.
void launch_missile(missile_record& m, int16_t type, int32_t x, int32_t y, const map_body* source,
                    int16_t homing, int16_t height, int16_t) {
  if (m.type >= 0) return;
  init_missile(m);
  m.type = type;
  m.homing_target = homing;
  m.target_x = x;
  m.target_y = y;
  if (source) m.body = *source;
  m.height = height;
}
int16_t stand_in_missile_volleys = 0;
void spray_missiles(point, int16_t, int16_t, int16_t, const point*) { ++stand_in_missile_volleys; }
void launch_spiral_missile(int32_t, int32_t, int16_t, int16_t, int16_t, int16_t) {
  ++stand_in_missile_volleys;
}
void rain_missiles(int32_t, int32_t, int16_t, int16_t, int16_t, int16_t) { ++stand_in_missile_volleys; }
// PROVISIONAL: particles are not built yet; the burst is only counted.
void spawn_particles_in_rect_in_window(const short_rect&, const short_rect& r, int16_t kind,
                                       int16_t growth, int16_t spin, int16_t lifetime,
                                       int16_t max_delay, int16_t count, int16_t flags) {
  spawn_particles_in_rect(r, kind, growth, spin, lifetime, max_delay, count, flags);
}
// PROVISIONAL: movement is not built yet: stopping empties the order queue and clears the
// walk, settling does nothing, and a knockback or pull places the creature at once on the
// cell n tiles along the line, without a blockage test.
void stop_char_moving(int16_t slot) {
  if (slot < 0 || slot >= creature_slots) return;
  creature_record& c = creatures[slot];
  for (point& p : c.destinations) p = point{-1, -1};
  c.body.speed = 0;
}
void settle_at_destination(int16_t) {}
bool teleport_char_to_loc(int16_t slot, point from, point toward, int16_t n, bool) {
  if (slot < 0 || slot >= creature_slots || n == 0) return false;
  creature_record& c = creatures[slot];
  if (c.health <= 0) return false;
  const point p = offset_point_along_line(toward.x, toward.y, from.x, from.y,
                                          static_cast<int16_t>(-n * 256), 0);
  const point cell = snap_point_to_cell(p.x, p.y);
  if (loc_outside_map_bounds(cell.x, cell.y)) return false;
  place_char_at_loc(slot, cell.x, cell.y, cell.x, cell.y, false);
  return true;
}
void queue_rect_triggers(int32_t, int32_t, int32_t, int32_t) {}
// PROVISIONAL: hints and selection are not built yet.
void mark_hint_done(int16_t, bool) {}
void clear_hints() {}
void check_hint_triggers() {}
void select_party(int16_t) {}
void clear_selection() {}
void select_char(int16_t) {}
// PROVISIONAL: monster behaviour is not built yet: no creature panics, and a combat turn is
// only counted (the creature does nothing, so the idle count ends its turn).
void check_fear(int16_t) {}
int16_t stand_in_ai_turns = 0;
void take_ai_combat_turn(int16_t) { ++stand_in_ai_turns; }
// PROVISIONAL: statuses are not built yet: a turn starts without status processing, awareness
// does nothing, cooldowns are set without the item and skill reductions or the pair partner,
// statuses are plain counter changes without messages or resistance, and a cure clears the first hostile (mental) counters.
void start_char_turn(int16_t) {}
void update_awareness(int16_t) {}
void alter_cooldowns(int16_t creature, int16_t slot, int16_t amount) {
  if (creature < 0 || creature >= creature_slots || slot < 2 || slot >= char_ability_slots) return;
  creature_record& c = creatures[creature];
  if (c.abilities[slot].ability < 0) return;
  int16_t& cd = c.cooldowns[slot];
  cd = amount <= 0 ? static_cast<int16_t>(std::max<int32_t>(0, cd + amount)) : std::max(cd, amount);
}
void cure_char(int16_t slot, int16_t steps, bool, bool mental_only) {
  if (slot < 0 || slot >= creature_slots) return;
  static constexpr int16_t mental[] = {4, 11, 13, 14};
  static constexpr int16_t hostile[] = {0, 1, 2, 4, 6, 8, 10, 11, 13, 14, 15, 21};
  const int16_t* list = mental_only ? mental : hostile;
  const int count = mental_only ? 4 : 12;
  creature_record& c = creatures[slot];
  for (int i = 0; i < count && steps > 0; ++i) {
    if (c.statuses[list[i]] <= 0) continue;
    c.statuses[list[i]] = 0;
    --steps;
  }
}
void set_char_status(int16_t slot, int16_t amount, int16_t status, bool, bool) {
  if (slot < 0 || slot >= creature_slots || status < 0 || status >= status_count) return;
  int16_t& s = creatures[slot].statuses[status];
  s = static_cast<int16_t>(std::clamp<int32_t>(s + amount, -32768, 32767));
}
// PROVISIONAL: summoning is not built yet: nothing is summoned and no one has a pet or turret.
int16_t create_summoned_char(int16_t, int16_t, int16_t, int16_t, int16_t) { return -1; }
int16_t get_pet(int16_t) { return -1; }
int16_t count_turrets(int16_t, int16_t* first, int16_t* second) {
  if (first) *first = -1;
  if (second) *second = -1;
  return 0;
}
// PROVISIONAL: the free-spot search comes with summoning; the box of the rectangle's width
// just left of it, when it is passable.
bool find_free_spot_near_rect(point, const int_rect& r, int_rect& out, int16_t) {
  const int32_t w = int_rect_width(r);
  out = make_int_rect(r.top, r.left - w, r.bottom, r.left);
  return rect_is_passable(out, nullptr, true);
}
