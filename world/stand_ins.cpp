#include "world/stand_ins.h"

#include "ui/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/draw.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "rules/char_slots.h"
#include "rules/groups.h"
#include "rules/movement.h"
#include "rules/targets.h"
#include "rules/threat.h"
#include "ui/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/main_loop.h"
#include "ui/events.h"
#include "ui/program_entry.h"
#include "ui/title_screen.h"


// PROVISIONAL: waypoints are not built yet.

// PROVISIONAL: movement is not built yet; nothing moves.
// PROVISIONAL: approaches come with monster behaviour; nobody walks up to anything.
// PROVISIONAL: monster behaviour is not built yet; attacks do not go on.

namespace {
}  // namespace

// PROVISIONAL: party_can_see_rect belongs to combat mode, not in this build; this follows its
// definition: some present creature that is player-controlled or a party slot sees the box.

// PROVISIONAL: combat mode is not built yet; this follows its definition over the stand-in
// hostility above: a present hostile creature that the party sees, within 2304 units (box
// gap) of a standing party member.

// PROVISIONAL: the ability engine is not built yet; it is never locked and holds nothing.
int16_t abil_held_roster_slot() { return -1; }
// PROVISIONAL: ability descriptions come with ability targeting; no lines yet.
void describe_ability(int16_t, int16_t) {}

// PROVISIONAL: healing and death are not built yet: plain health changes without messages or
// effects, and death frees the slot at once.
// PROVISIONAL: revival is not built yet: the first unconscious party member gets its health
// back where it fell, without being rebuilt from its type, moved next to a standing member
// or faded in.

// PROVISIONAL: special effects, floating text and particles are not built yet; nothing shows.
int16_t stand_in_sfx_started = 0;
void make_sfx_at(int16_t, int16_t, int32_t, int32_t) { ++stand_in_sfx_started; }
std::string stand_in_last_floating_text;


// PROVISIONAL: the character, shop and inventory screens are not built yet; only the
// values a party portrait click sets are kept, and the inventory portrait is only counted.
int16_t character_screen_mode = 0;
int16_t character_screen_char = -1;
// PROVISIONAL: the shop, choice and inventory screens are not built yet; only the values a
// party portrait click sets are kept, and the inventory portrait is only counted.
int16_t shop_buyer = -1;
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

// PROVISIONAL: the inventory screen is not built yet; its help line is kept here.
char inventory_help_line[128] = "";
void set_inventory_help_line(const char* text) {
  std::snprintf(inventory_help_line, sizeof inventory_help_line, "%s", text);
}

// PROVISIONAL: keyboard commands are not built yet: neither Tab nor Shift is held, and no
// cut-scene runs until the script procedure exists.
uint8_t whole_map_view = 0;
uint8_t show_creature_names = 0;
uint8_t cutscene_running = 0;
// PROVISIONAL: the mouse cell comes with mouse dispatch; no target point is set from it.
void grid_set_target_to_mouse_cell() {}
// PROVISIONAL: creature drawing is not built yet: creatures, their light, labels and combat
// bars draw nothing.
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
// PROVISIONAL: hints and the mouseover box are not built yet; these layers of the frame draw
// nothing.
void draw_hint_boxes() {}
void draw_mouseover_box() {}
// PROVISIONAL: the window manager and the button bar are not built yet; their layers of the
// frame draw nothing.
void lay_out_panels() {}
void refresh_button_bar() {}
void draw_windows() {}

// --- what targets, behaviour, health and summoning reach in other modules ---

// PROVISIONAL: movement is not built yet. Stopping follows its definition (a walk is ended, the
// animation goes to idle and the queue is emptied); standing tests the box against blockage and
// other creatures; keeping a distance, settling and wandering do nothing.
bool maintain_dist_to_char(int16_t, int16_t, int16_t) { return false; }
// PROVISIONAL: follows movement's definition: the cells over the box grown by 256 are rebuilt.
// PROVISIONAL: combat rounds are not built yet; a start is only counted.
// PROVISIONAL: the ability engine is not built yet; what it is given is kept for tests, a use
// is only counted and an unseen attack does nothing.
stand_in_engine_record stand_in_engine;
// PROVISIONAL: selection is not built yet; the list is kept and pruning drops the entries of
// creatures that may not stay selected.
int16_t selection_slots[20] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
void prune_selection() {
  int16_t kept = 0;
  for (int16_t s : selection_slots)
    if (s >= 0 && s < creature_slots && !char_cannot_be_selected(creatures[s])) selection_slots[kept++] = s;
  while (kept < 20) selection_slots[kept++] = -1;
}
// PROVISIONAL: hints and the dismiss dialog are not built yet.
void mark_hint_done(int16_t) {}
// PROVISIONAL: the container screen and the dismiss dialog are not built yet.
void open_container_screen(int16_t, int16_t, bool) {}
void open_dismiss_dialog(int16_t, int16_t) {}
// PROVISIONAL: floating numbers and ground markers are not drawn yet; a number floats as text.
// PROVISIONAL: zone spawning is not built yet; nothing is brought to life.
// --- movement, pathfinding, zone entry and move triggers ---
// PROVISIONAL: targets and hostility are not built yet: the side from attitude and charm as
// the stand-in hostility above reads them (neutral: attitude 4).
// PROVISIONAL: the choice dialog is not built yet; the hint page does not open.
// PROVISIONAL: summoning is not built yet: relocation puts the creature at the point when its
// box is free there (no search around it), and new creatures are made from their type in the
// slot without summoning's effects, with a stand-in screen box of 40 x 60.
// PROVISIONAL: the main loop owns the pending zone change; until it exists tests read it here.
// PROVISIONAL: selection is not built yet.
void clear_selection() {}
// PROVISIONAL: the loading screen is not built yet: steps are counted, nothing draws, and the
// tip is empty.
int16_t stand_in_loading_steps = 0;
void draw_loading_screen(int16_t, const char*, int16_t) { ++stand_in_loading_steps; }
const char* loading_tip_text() { return ""; }
void free_loading_screen_art() {}
// PROVISIONAL: save games are not built yet: the autosave is only counted, nothing is written.
// PROVISIONAL: pets come with summoning; nobody has one.
// PROVISIONAL: combat mode is not built yet; this follows its definition over the stand-in
// party_can_see_rect above.
// PROVISIONAL: the confirm dialog is not built yet; the mode that would open is kept for tests.
// PROVISIONAL: the talk screen is not built yet; what would open is kept for tests.
// PROVISIONAL: approaches come with targets and searches; nothing is approached.
// PROVISIONAL: missiles do not fly yet.
void move_missile(int16_t) {}
// PROVISIONAL: targets, searches and fleeing come with targets and monster behaviour; nobody
// is found and nobody flees.
// --- combat rounds and the ability engine: what they call of modules not built yet ---
// PROVISIONAL: special effects are not built yet: no effect has an action left to apply, the
// pool is only emptied, and an effect is an animation when it is in use and not a text.
// PROVISIONAL: missiles are not built yet: a launch only fills the record's type, target and
// start so that volleys can be counted and seen; sprays, spirals and rains are only counted.
int16_t stand_in_missile_volleys = 0;
// PROVISIONAL: particles are not built yet; the burst is only counted.
// PROVISIONAL: movement is not built yet: stopping empties the order queue and clears the
// walk, settling does nothing, and a knockback or pull places the creature at once on the
// cell n tiles along the line, without a blockage test.
// PROVISIONAL: monster behaviour is not built yet: no creature panics, and a combat turn is
// only counted (the creature does nothing, so the idle count ends its turn).
int16_t stand_in_ai_turns = 0;
// PROVISIONAL: statuses are not built yet: a turn starts without status processing, awareness
// does nothing, cooldowns are set without the item and skill reductions or the pair partner,
// statuses are plain counter changes without messages or resistance, and a cure clears the first hostile (mental) counters.
// PROVISIONAL: summoning is not built yet: nothing is summoned and no one has a pet or turret.
// PROVISIONAL: the free-spot search comes with summoning; the box of the rectangle's width
// just left of it, when it is passable.

// --- main loop, input, title screen and start-up: what they call from modules not built yet ---
std::vector<std::string> stand_in_ui_calls;
namespace {
void note_call(const char* name, std::initializer_list<int> numbers = {}) {
  std::string s = name;
  for (int n : numbers) s += " " + std::to_string(n);
  stand_in_ui_calls.push_back(s);
}
// The screens a stand-in "opens" keep the interface mode they would set, so the loop freezes
// and keys route as they will once the real screens exist.
int16_t stand_in_return_mode = 0;
void open_stand_in_screen(int16_t mode, int16_t return_mode) {
  stand_in_return_mode = return_mode;
  ui_mode = mode;
}
void close_stand_in_screen() {
  ui_mode = stand_in_return_mode;
  resync_timers();
}
}  // namespace

// PROVISIONAL: statuses and awareness are not built yet: no awareness, no turn-start status
// processing, a status level is the raw counter, health bars jump to their values.
// PROVISIONAL: monster behaviour is not built yet; a charmed party member does nothing.
// PROVISIONAL: zone entry and leaving are not built yet: nothing is loaded, placed or saved.
// The call is noted with the pending zone as it stands during the entry.
// PROVISIONAL: move triggers and missile flight are not built yet; nothing moves or fires.
// PROVISIONAL: the effect stepper is not built yet; it steps nothing and nothing is in
// progress.
// PROVISIONAL: combat rounds are not built yet: no combat turn runs, nothing is pending, and
// the party is down when no party slot holds a standing PC.
// PROVISIONAL: the animation driver, particles and ground markers are not built yet.
int32_t anim_time_limit = 0;
int32_t anim_time_half_limit = 0;
// PROVISIONAL: missile launching is not built yet: the record is only marked in use with its
// type and target, so pools fill as they will.
// PROVISIONAL: mouse dispatch is not built yet: a left click goes to the windows first (the
// panels and open screens), then, inside the game area, dismisses the message box and, on the
// title screen, goes to its buttons; nothing on the map is clicked.
void handle_left_click(int16_t x, int16_t y, int16_t) {
  note_call("handle_left_click", {x, y});
  if (game_mode != game_mode_title && click_windows(x, y, 0)) return;
  if (!point_in_rect(x, y, game_area_rect)) return;
  dismiss_terrain_string();
  if (game_mode == game_mode_title && ui_mode == ui_mode_idle) click_title_screen(x, y, -1);
}
void handle_right_click(int16_t x, int16_t y) { note_call("handle_right_click", {x, y}); }
void select_party(int16_t mode) { note_call("select_party", {mode}); }
void update_mouse_hover() {}
void update_drag_select() {}
// PROVISIONAL: the screens and dialogs are not built yet. Opening one records the call and
// sets the interface mode it will set, so the world freezes and keys route to it; Escape or
// Enter closes it again. The quit confirmations (modes 3 and 4) quit on Enter.
// Enter closes it again.
void clear_hints() {}
// PROVISIONAL: the window manager, button bar and panels are not built yet.
void init_button_bar() {}
void update_screen_center() {
  screen_center = point{(window_rect.left + window_rect.right) / 2, (window_rect.top + window_rect.bottom) / 2};
}
void tick_button_flash() {}
int16_t button_bar_char = -1;
void click_button_bar(int16_t, int16_t, int16_t number, bool right) {
  note_call("click_button_bar", {number, right ? 1 : 0});
}
void click_roster_box(int16_t slot) { note_call("click_roster_box", {slot}); }
// PROVISIONAL: the screens and dialogs are not built yet. Opening one records the call and
// sets the interface mode it will set, so the world freezes and keys route to it; Escape or
// Enter closes it again. The quit confirmations (modes 3 and 4) quit on Enter.
void sparkle_enhanced_items() {}
void open_choice_dialog(int16_t mode, int16_t value) { note_call("open_choice_dialog", {mode, value}); }
void open_story_slideshow(int16_t id, int16_t first_picture) {
  note_call("open_story_slideshow", {id, first_picture});
  open_stand_in_screen(28, 0);
}
void open_character_screen(int16_t mode, int16_t, int16_t slot) { note_call("open_character_screen", {mode, slot}); }
void open_save_load_screen(int16_t return_mode, int16_t load_flag) {
  note_call("open_save_load_screen", {return_mode, load_flag});
}
void open_journal_screen(int16_t return_mode, int16_t view) { note_call("open_journal_screen", {return_mode, view}); }
void open_settings_screen(int16_t page) { note_call("open_settings_screen", {page}); }
void open_medals_screen(int16_t variant, int16_t value) { note_call("open_medals_screen", {variant, value}); }
void open_game_menu(int16_t variant) { note_call("open_game_menu", {variant}); }
void open_confirm_dialog(int16_t return_mode, int16_t mode, int16_t creature) {
  note_call("open_confirm_dialog", {return_mode, mode, creature});
  stand_in_confirm_mode = mode;
  stand_in_last_confirm_mode = mode;
  open_stand_in_screen(20, return_mode);
}
void open_text_entry_dialog(int16_t return_mode, int16_t mode, int16_t slot) {
  note_call("open_text_entry_dialog", {return_mode, mode, slot});
}
void click_inventory_screen(int16_t, int16_t, int16_t code, bool) { note_call("click_inventory_screen", {code}); }
void click_character_screen(int16_t, int16_t, int16_t code) { note_call("click_character_screen", {code}); }
void click_medals_screen(int16_t, int16_t, int16_t code) { note_call("click_medals_screen", {code}); }
void click_talk_screen(int16_t, int16_t, int16_t code) { note_call("click_talk_screen", {code}); }
void click_game_menu(int16_t, int16_t, int16_t code, bool) { note_call("click_game_menu", {code}); }
void click_confirm_dialog(int16_t, int16_t, int16_t code) {
  note_call("click_confirm_dialog", {code});
  if (ui_mode != 20) return;
  if (code == 100 && (stand_in_confirm_mode == 3 || stand_in_confirm_mode == 4)) {
    loop_active = 0;
    quit_flag = 1;
  }
  close_stand_in_screen();
}
void click_save_load_screen(int16_t, int16_t, int16_t code) { note_call("click_save_load_screen", {code}); }
void click_text_entry_dialog(int16_t, int16_t, int16_t code) { note_call("click_text_entry_dialog", {code}); }
void click_choice_dialog(int16_t, int16_t, int16_t code, bool) { note_call("click_choice_dialog", {code}); }
void click_journal_screen(int16_t, int16_t, int16_t code) { note_call("click_journal_screen", {code}); }
void click_shop_screen(int16_t, int16_t, int16_t code) { note_call("click_shop_screen", {code}); }
void click_story_slideshow(int16_t, int16_t, int16_t code) {
  note_call("click_story_slideshow", {code});
  if (ui_mode == 28) close_stand_in_screen();
}
void click_settings_screen(int16_t, int16_t, int16_t code) { note_call("click_settings_screen", {code}); }
void click_choose_group_screen(int16_t, int16_t, int16_t code) { note_call("click_choose_group_screen", {code}); }
void click_travel_map(int16_t, int16_t, int16_t code) { note_call("click_travel_map", {code}); }
void capture_shortcut_key(int32_t code) { note_call("capture_shortcut_key", {code}); }
// PROVISIONAL: save games are not built yet: every slot is empty and nothing is saved.

// --- save games: what saving and loading call in modules not built yet ---
// PROVISIONAL: the inventory screen owns the cursor item; not built yet, so it is only kept.

// --- script procedures 0-81: the screens they open that are not built yet ---
int16_t stand_in_talk_portrait = -1;
// PROVISIONAL: the talk screen draws no portrait yet; the graphic is only kept.
void set_talk_portrait_graphic(int16_t graphic) {
  stand_in_talk_portrait = graphic;
  note_call("set_talk_portrait_graphic", {graphic});
}
// PROVISIONAL: the group choice is not built yet: the whole party goes.
// --- script procedures: the shop screen and the lock-picking dialog's text ---
// PROVISIONAL: the shop screen is not built yet; the call and the shop name are only noted.
// PROVISIONAL: the choice dialog is not built yet; the text is kept (cut to the field) for it.

// --- inventory, shop and medals screens: what they call of modules not built yet ---
// PROVISIONAL: the mouseover box is not built yet; its lines have no large font here.
void set_mouseover_line_large(int16_t) {}
// --- what the dialogs and the save and load screen call in modules not built yet ---
// PROVISIONAL: the group-choice screen is not built yet; the choice is not applied.
// PROVISIONAL: the inventory screen's sell mode is not built yet; no shop is selling.
int16_t inventory_sell_shop = -1;
// PROVISIONAL: the button bar owns the ability icons; until it is built every ability shows
// cell 0.
// --- window manager and panels: what they call of screens and overlays not built yet ---
// PROVISIONAL: the screens are not built yet; their windows draw nothing (and the stand-in
// openers above open no window, so nothing reaches these in play).
// PROVISIONAL: the inventory screen is not built yet; the call is noted for tests and the
// interface mode it sets (10) is kept, as the other stand-in screens do.
// PROVISIONAL: the mouseover box is not built yet; the large font is not kept.
void set_mouseover_line_large(bool) {}
item_record cursor_item = [] {
  item_record item{};
  item.type = -1;
  return item;
}();

// --- window manager (mouse dispatch offers clicks to the windows first) ---
// PROVISIONAL: the window manager is not built yet; no window takes a click, so every click
// goes on to the map.
bool click_windows(int16_t, int16_t, int16_t) { return false; }
