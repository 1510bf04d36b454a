#pragma once
// Operations that creatures, items and map objects call but whose owning modules are not
// written yet. Each body in stand_ins.cpp is marked PROVISIONAL and says what it lacks; the
// module that builds the real operation deletes its entry here.
#include <cstdint>
#include <string>

#include "world/blockage.h"   // the blockage tests its callers used to find here
#include "world/tile_maps.h"  // and the tile-map queries
#include "world/geometry.h"
#include "world/map_body.h"
#include <vector>



// --- movement, targets and behaviour ---
// path_mode 0 straight only, 1 may search, 2 always searches; new_order 0 continues the queue.
// Some present creature hostile to the party stands within 2304 units of a standing party
// member and is seen by the party.

// --- ability engine ---
int16_t abil_held_roster_slot();  // -1 when no ability slot is held
// Adds the description lines of an ability, as used with an item and a creature (or -1).
void describe_ability(int16_t ability, int16_t creature);
bool start_move_to_loc(int16_t slot, int32_t x, int32_t y, uint8_t allow_nearby,
                       int16_t path_mode, uint8_t new_order, int16_t arrival_facing);
void advance_move_queue(int16_t slot);
bool approach_char(int16_t slot, int16_t who);
bool continue_attack(int16_t slot);
bool char_is_player_controlled(int16_t slot);
// Attitude 10 or more and not charmed, or below 10 and charmed.
bool char_is_hostile(int16_t slot);
// Whether creature c and the who-id x are on opposing sides (an object always is).
bool chars_are_enemies(int16_t c, int16_t x);
// The value an object use keeps while its user walks up to the object; -1 none.
extern int16_t object_use_value;

// --- healing, damage and death ---
// Brings the first unconscious party member back with percent of its maximum health.

// --- special effects, floating text, particles ---
void make_sfx_at(int16_t sfx_type, int16_t owner, int32_t x, int32_t y);
extern int16_t stand_in_sfx_started;  // effects started at a point, counted for tests
// Floating texts asked for and the last one's text, for tests.
extern std::string stand_in_last_floating_text;

// --- screens that follow a clicked party portrait ---
// The character screen's mode (0 create, 1 train, 3 view) and shown creature slot; it is open
// while ui_mode is 15 or 16.
extern int16_t character_screen_mode;
extern int16_t character_screen_char;
// The choice dialog's chooser (a creature slot).
// The shop's buyer and the choice dialog's chooser (creature slots).
extern int16_t shop_buyer;
extern int16_t choice_dialog_chooser;
// The shop's buyer (a creature slot).
extern int16_t shop_buyer;
// The inventory screen's shown creature and its portrait picture, freed to reload.
extern int16_t inventory_shown_char;
void free_inventory_portrait();
extern int16_t stand_in_portraits_freed;  // counted for tests

// --- interface: hints, mouseover box, inventory help, settings ---
void assert_hint(int16_t n);
// Whether the first tutorial hint box is up.
bool first_hint_box_shown();
void reset_mouseover(const short_rect* rect, int16_t side, int16_t width);
void add_mouseover_line(const char* text);
// What the stand-in box holds, so descriptions can be checked before the real box exists.
struct mouseover_line_record {
  int16_t kind;    // -1 empty, 0 text, 2 spacer
  int16_t indent;
  int16_t colour;
  char text[512];
};
extern mouseover_line_record mouseover_lines[32];
extern int16_t mouseover_last_line;
void add_mouseover_spacer(int16_t height);
void set_mouseover_line_color(int16_t kind);
void set_mouseover_indent(int16_t n);
// --- interface: inventory help, settings ---
void set_inventory_help_line(const char* text);
extern char inventory_help_line[128];

// --- drawing of what the map drawing and the draw list call but is not built yet ---
// Keyboard: Tab held (the whole map) and Shift held (creature names); cut-scenes.
extern uint8_t whole_map_view;
extern uint8_t show_creature_names;
extern uint8_t cutscene_running;
// Ability targeting: the area mode's target point follows the mouse cell.
void grid_set_target_to_mouse_cell();
// Creature drawing. Modes: 0 normal, 1 combat overlay, 2 highlight, 3 combat bar.
void draw_creature_debug_label(int16_t slot);
// The map-object and floor-item drawers. Object mode 0 normal, 2 highlight.
void draw_map_object(int16_t slot, int16_t mode);
void draw_floor_item(int16_t slot);
// Missiles, special effects and ground markers: one view of a pool entry (type -1 free).
struct visual_entry {
  int16_t type = -1;
  int16_t owner = -1;
  map_body body;
};
int16_t missile_slot_count();
const visual_entry* missile_entry(int16_t slot);
void draw_missile(int16_t slot);
int16_t sfx_slot_count();
const visual_entry* sfx_entry(int16_t slot);
void draw_sfx(int16_t slot);
int16_t marker_slot_count();
const visual_entry* marker_entry(int16_t slot);
void draw_marker(int16_t slot);
// Interface layers of the frame.
void draw_hint_boxes();
void draw_mouseover_box();
void draw_mouse_pointer();
void lay_out_panels();
void refresh_button_bar();
void draw_windows();

// --- what targets, behaviour, health and summoning reach in movement, combat rounds, the
// ability engine, selection, screens and effects ---
// Movement.
// Walks to a free spot `tiles` tiles from who; true when a walk started.
bool maintain_dist_to_char(int16_t slot, int16_t who, int16_t tiles);
// Combat rounds.
// The ability engine.
// What the stand-in engine was given, for tests: -1 none.
struct stand_in_engine_record {
  int16_t user = -1;
  int16_t roster_slot = -1;
  int16_t abil_num = -1;
  int16_t target = -1;
  point target_loc{-1, -1};
  int16_t uses_started = 0;
  int16_t offscreen_attacks = 0;
};
extern stand_in_engine_record stand_in_engine;
// Selection: 20 creature slots, -1 empty, used entries packed at the front.
extern int16_t selection_slots[20];
void prune_selection();
// Tutorial hints and the inventory screen's container mode.
void mark_hint_done(int16_t n);
// The inventory screen's container mode and the dismiss dialog.
void open_container_screen(int16_t slot, int16_t object, bool forge);
void open_dismiss_dialog(int16_t slot, int16_t creature);
// Floating numbers and ground markers.
// Zone spawning: creature start slot - 8 brought to life (at creature at_creature's position,
// or its start for -1).
// --- movement, pathfinding, zone entry and move triggers ---
// Targets and hostility: 0 party side, 1 neutral, 2 hostile.
// Ground markers: a destination ring (type 2) of the creature's size at (x, y), and freeing
// every marker of an owner.
// The choice dialog at a hint page with a value.
// Summoning: moves a creature to a free spot at the point (tries around it); true when moved.
// Summoning: a new creature of the type in the slot at the point; false when it cannot stand.
// The main loop's pending zone change (-1 none), carried out by the world tick.
// Selection: nobody selected.
void clear_selection();
// The loading screen: a step's percentage and text with tip number tip of text library 9;
// the tip's text, and freeing the screen's art afterwards.
void draw_loading_screen(int16_t percent, const char* text, int16_t tip);
const char* loading_tip_text();
void free_loading_screen_art();
extern int16_t stand_in_loading_steps;  // loading-screen steps drawn, for tests
// Save games: the header of the save being written, its thumbnail, and the save itself.
// Summoning: a party member's pet (-1 none), and moving a creature next to another.
// Combat mode: the who-id is on the layer and the party sees its box.
// The confirm dialog (return sub-mode, mode, creature).
// The talk screen (return sub-mode, speaker name, speaking creature, portrait, node tag,
// no-exit flag).
// Targets: walking up to an object to use it, or to a creature to talk or use an ability.
// Missiles: one flight tick.
void move_missile(int16_t slot);
// Targets and searches: the nearest creature creature c sees within radius tiles (negative:
// any) by filter 0-5, its distance to out; a foe (or friend) target within range with a
// health filter 0-2. -1 when there is none.
// Monster behaviour: c walks away from who-id x by n cells; true when a walk started.
// --- combat rounds and the ability engine: what they call of modules not built yet ---
struct sfx_record;
struct missile_record;
// Special effects: an effect in use whose type still has an action to apply; all freed; in use
// and not a floating text.
// Missiles: one launched into the record (nothing when it is in use); sprays, spirals, rain.
extern int16_t stand_in_missile_volleys;  // sprays, spirals and rains asked for, for tests
// Particles over a window: the rectangle moved by the window's top-left corner.
// Movement: the creature stops where it is; it settles on its destination cell.
// Moves c n tiles from `from` along the line from `toward` (negative n: beyond `from`).
// Monster behaviour: the fear check of a new round and the combat turn of a creature.
extern int16_t stand_in_ai_turns;  // combat turns asked of monster behaviour, for tests
// Statuses: start of a turn, awareness, cooldowns, cures, statuses.
// One ability slot's cooldown of the creature (slots 0 and 1 have none).
// Summoning: a new creature beside its summoner (slot or -1), the pet and the turrets.
// A free box for the creature next to the rectangle, nearest the reference point.

// --- main loop, input, title screen and start-up: what they call from modules not built yet ---
// Every UI and save stand-in below appends its name and its numbers to this list, so tests can
// see what a key or a click asked for.
#include <vector>
extern std::vector<std::string> stand_in_ui_calls;
// Statuses, awareness and turns (healing, statuses, damage and death).
// Monster behaviour.
// Zone entry and leaving; wandering spawns.
// Move triggers and per-tick world checks.
// The ability engine's effect stepper and its state.
// Combat rounds.
// Usable party members among slots 0 .. n - 1.
// Animation states, particles, ground markers, missiles.
extern int32_t anim_time_limit;
extern int32_t anim_time_half_limit;
struct missile_record;
// Mouse dispatch and selection.
void handle_left_click(int16_t x, int16_t y, int16_t flag);
void handle_right_click(int16_t x, int16_t y);
void update_mouse_hover();
void update_drag_select();
// Screens and dialogs: opening and their click handlers (keys arrive as codes at (0, 0)).
void clear_hints();
// Window manager, button bar and panels.
void init_button_bar();
void update_screen_center();
void tick_button_flash();
extern int16_t button_bar_char;
void click_button_bar(int16_t x, int16_t y, int16_t number, bool right);
void click_roster_box(int16_t slot);
// Screens and dialogs: opening and their click handlers (keys arrive as codes at (0, 0)).
void sparkle_enhanced_items();
void open_choice_dialog(int16_t mode, int16_t value);
void open_story_slideshow(int16_t id, int16_t first_picture);
void open_character_screen(int16_t mode, int16_t ignored, int16_t slot);
void open_save_load_screen(int16_t return_mode, int16_t load_flag);
void open_journal_screen(int16_t return_mode, int16_t view);
void open_settings_screen(int16_t page);
void open_medals_screen(int16_t variant, int16_t value);
void open_game_menu(int16_t variant);
void open_confirm_dialog(int16_t return_mode, int16_t mode, int16_t creature);
void open_text_entry_dialog(int16_t return_mode, int16_t mode, int16_t slot);
void click_inventory_screen(int16_t x, int16_t y, int16_t code, bool from_key);
void click_character_screen(int16_t x, int16_t y, int16_t code);
void click_medals_screen(int16_t x, int16_t y, int16_t code);
void click_talk_screen(int16_t x, int16_t y, int16_t code);
void click_game_menu(int16_t x, int16_t y, int16_t code, bool hover_only);
void click_confirm_dialog(int16_t x, int16_t y, int16_t code);
void click_save_load_screen(int16_t x, int16_t y, int16_t code);
void click_text_entry_dialog(int16_t x, int16_t y, int16_t code);
void click_choice_dialog(int16_t x, int16_t y, int16_t code, bool from_key);
void click_journal_screen(int16_t x, int16_t y, int16_t code);
void click_shop_screen(int16_t x, int16_t y, int16_t code);
void click_story_slideshow(int16_t x, int16_t y, int16_t code);
void click_settings_screen(int16_t x, int16_t y, int16_t code);
void click_choose_group_screen(int16_t x, int16_t y, int16_t code);
void click_travel_map(int16_t x, int16_t y, int16_t code);
void capture_shortcut_key(int32_t code);
// Save games.

// --- save games: what saving and loading call in modules not built yet ---
struct item_record;
// The item held on the mouse cursor (type -1 none).

// --- script procedures 0-81: the screens they open that are not built yet ---
// The talk screen's portrait graphic, set by set_dialogue_pic during a conversation.
void set_talk_portrait_graphic(int16_t graphic);
extern int16_t stand_in_talk_portrait;  // the last graphic set, -1 none; for tests
// The inventory screen: creature, ground point (world units), mode (0 own, 1 container,
// 2 forge), sell flag and shop number.
// The group choice before a zone change: how many to choose, a fixed candidate or -1.
// --- script procedures: the shop screen and the lock-picking dialog's text ---
// The shop screen (return sub-mode, shop, cost adjustment, a number the screen ignores, shop
// name, description).
// The text shown under "Picking Locks" in the choice dialog.

// --- inventory, shop and medals screens: what they call of modules not built yet ---
// The mouseover box: the last line in the large font.
void set_mouseover_line_large(int16_t flag);
// --- talk, journal and settings screens: the shop they open ---
// The shop screen over the sub-mode it returns to: shop 0-99, the cost adjustment, a number the
// screen ignores, the shop's name and description (the script procedure's back end).
// --- what the dialogs and the save and load screen call in modules not built yet ---
// The group-choice screen applies the chosen companions (the confirm dialog's mode 7).
// The shop that the inventory screen's sell mode sells to (-1 none).
extern int16_t inventory_sell_shop;
// The button-icon cell of each ability (0-309), shown by the quick spells and the ability choice.
// --- window manager and panels: what they call of screens and overlays not built yet ---
// The screens' drawers, each at its window's top-left corner (window pixels).
// The inventory screen of a creature (mode 0 the party member's own, at its position).
// The mouseover box's last line in the large font.
void set_mouseover_line_large(bool large);
extern item_record cursor_item;

// --- window manager (mouse dispatch offers clicks to the windows first) ---
// Offers a click (button 0 left, 1 right) to the visible window slots from the top down; true
// when one took it.
bool click_windows(int16_t x, int16_t y, int16_t button);
