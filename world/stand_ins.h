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
short_rect get_roster_box(int16_t slot);

// --- screens that follow a clicked party portrait ---
// The character screen's mode (0 create, 1 train, 3 view) and shown creature slot; it is open
// while ui_mode is 15 or 16.
extern int16_t character_screen_mode;
extern int16_t character_screen_char;
// The shop's buyer and the choice dialog's chooser (creature slots).
extern int16_t shop_buyer;
extern int16_t choice_dialog_chooser;
// The inventory screen's shown creature and its portrait picture, freed to reload.
extern int16_t inventory_shown_char;
void free_inventory_portrait();
extern int16_t stand_in_portraits_freed;  // counted for tests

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
// The loading screen: a step's percentage and text with tip number tip of text library 9;
// the tip's text, and freeing the screen's art afterwards.
void draw_loading_screen(int16_t percent, const char* text, int16_t tip);
const char* loading_tip_text();
void free_loading_screen_art();
extern int16_t stand_in_loading_steps;  // loading-screen steps drawn, for tests
// Save games: the header of the save being written, its thumbnail, and the save itself.
// The travel map.
void open_travel_map();
// Summoning: a party member's pet (-1 none), and moving a creature next to another.
// Combat mode: the who-id is on the layer and the party sees its box.
// The talk screen (return sub-mode, speaker name, speaking creature, portrait, node tag,
// no-exit flag) and the confirm dialog (return sub-mode, mode, creature).
void open_talk_screen(int16_t return_mode, const char* speaker, int16_t creature, int16_t portrait,
                      int16_t tag, int16_t no_exit);
extern int16_t stand_in_last_talk_tag;        // the last node tag opened, -1 none; for tests
extern int16_t stand_in_last_confirm_mode;    // the last confirm mode opened, -1 none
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
extern item_record cursor_item;

// --- window manager (mouse dispatch offers clicks to the windows first) ---
// Offers a click (button 0 left, 1 right) to the visible window slots from the top down; true
// when one took it.
bool click_windows(int16_t x, int16_t y, int16_t button);
