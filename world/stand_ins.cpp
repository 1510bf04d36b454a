#include "world/stand_ins.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "render/draw.h"
#include "rules/char_slots.h"
#include "rules/combat.h"
#include "rules/groups.h"
#include "rules/threat.h"
#include "ui/message_log.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/utilities.h"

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

// PROVISIONAL: party_can_see_rect belongs to combat mode, not in this build; this follows its
// definition: some present creature that is player-controlled or a party slot sees the box.
bool party_can_see_rect(const int_rect& box, bool corners) {
  const point c[4] = {{box.left - 1, box.top - 1}, {box.left - 1, box.bottom},
                      {box.right, box.bottom}, {box.right, box.top - 1}};
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!char_is_present(n) || !(n < party_slots || char_is_player_controlled(n))) continue;
    if (!corners) {
      if (char_can_see_rect(creatures[n], box)) return true;
      continue;
    }
    for (const point& p : c)
      if (char_can_see_point(creatures[n], p.x, p.y)) return true;
  }
  return false;
}

// PROVISIONAL: combat mode is not built yet; this follows its definition over the stand-in
// hostility above: a present hostile creature that the party sees, within 2304 units (box
// gap) of a standing party member.
bool hostile_in_view() {
  constexpr int32_t view_gap = 2304;
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!char_is_present(n) || !char_is_hostile(n)) continue;
    const int_rect& box = creatures[n].body.box;
    if (box.right <= 0 || !party_can_see_rect(box, false)) continue;
    for (int16_t p = 0; p < party_slots; ++p)
      if (char_ok(creatures[p]) && int_rect_gap(box, creatures[p].body.box) <= view_gap) return true;
  }
  return false;
}

// PROVISIONAL: the ability engine is not built yet; it is never locked and holds nothing.
bool abil_is_locked() { return false; }
bool abil_has_no_item() { return true; }
int16_t abil_held_roster_slot() { return -1; }
void abil_launch_effect() {}
void abil_set_lock(bool) {}
void abil_reset() {}
// PROVISIONAL: ability descriptions come with ability targeting; no lines yet.
void describe_ability(int16_t, int16_t) {}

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

// PROVISIONAL: combat rounds are not built yet; no creature has a combat turn.
int16_t active_combatant = -1;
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
// PROVISIONAL: ability targeting is not built yet: no target point is set and no area reaches
// a cell.
void grid_set_target_to_mouse_cell() {}
bool grid_ability_reaches_cell(int32_t, int32_t) { return false; }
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

// --- save games: what saving and loading call in modules not built yet ---
// PROVISIONAL: combat rounds are not built yet: the stored order is empty with no active
// creature, and every block is taken (nothing to unpack it into).
void store_combat_state(combat_state_block& block) {
  std::memset(&block, 0, sizeof block);
  block.active = -1;
}
bool restore_combat_state(const combat_state_block&) { return true; }
// PROVISIONAL: tutorial hints are not built yet; nothing is remembered.
void mark_hint_done(int16_t, int16_t) {}
// PROVISIONAL: the main loop is not built yet; there are no timers to resynchronise.
void resync_timers() {}
// PROVISIONAL: the main loop is not built yet; the flag is kept for it.
uint8_t force_visibility_update = 0;
// PROVISIONAL: selection is not built yet; nothing is selected.
void select_party(int16_t) {}
// PROVISIONAL: the party-role queries belong to summoning and levels, not built yet; these
// follow their definitions.
int16_t char_in_party(int16_t role) {
  for (int16_t n = 0; n < party_slots; ++n)
    if (creatures[n].type >= 0 && creatures[n].presence == 2 && creatures[n].role == role) return n;
  return -1;
}
void set_pc_presence(int16_t role, int16_t state) {
  for (int16_t n = 0; n < party_slots; ++n) {
    creature_record& c = creatures[n];
    if (c.type < 0 || c.role != role) continue;
    c.presence = state;
    if (state == 1) c.health = -1;
    if (state == 0 || state == 2) {
      c.health = c.max_health;
      c.vitality = c.max_vitality;
    }
    return;
  }
}
// PROVISIONAL: the inventory screen owns the cursor item; not built yet, so it is only kept.
item_record cursor_item = [] {
  item_record item{};
  item.type = -1;
  return item;
}();
