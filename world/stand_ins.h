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

// --- main loop (pass time of the loop, read by every timed step) ---
extern uint32_t loop_now;
// The interface animation phase (0..255), moved on by the loop's interface step.
extern int16_t ui_phase;

// --- waypoints ---
void relink_waypoints_near(int32_t tile_x, int32_t tile_y, int16_t tiles);


// --- movement, targets and behaviour ---
void place_char_at_loc(int16_t slot, int32_t x, int32_t y, int32_t fx, int32_t fy, bool fade);
// path_mode 0 straight only, 1 may search, 2 always searches; new_order 0 continues the queue.
bool start_move_to_loc(int16_t slot, int32_t x, int32_t y, uint8_t allow_nearby,
                       int16_t path_mode, uint8_t new_order, int16_t arrival_facing);
extern point stand_in_last_move_goal;  // the goal of the last move asked for, for tests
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

// --- combat mode ---
// Some present creature that is player-controlled or a party slot sees the world box: its
// inside, or with `corners` any of the four points just outside its corners.
bool party_can_see_rect(const int_rect& box, bool corners);
// Some present creature hostile to the party stands within 2304 units of a standing party
// member and is seen by the party.
bool hostile_in_view();

// --- ability engine ---
bool abil_is_locked();
bool abil_has_no_item();
int16_t abil_held_roster_slot();  // -1 when no ability slot is held
void abil_launch_effect();
void abil_set_lock(bool locked);
void abil_reset();
// Adds the description lines of an ability, as used with an item and a creature (or -1).
void describe_ability(int16_t ability, int16_t creature);

// --- healing, damage and death ---
void heal_char(int16_t slot, int16_t amount, bool show);
void restore_vitality_char(int16_t slot, int16_t amount, bool show);
void damage_char(int16_t slot, int16_t amount, int16_t type, bool kill, bool show);
void start_char_death(int16_t slot);
void kill_char(int16_t slot, bool erase);
// Brings the first unconscious party member back with percent of its maximum health.
void revive_char(int16_t percent);

// --- special effects, floating text, particles ---
void run_sfx_on_who(int16_t who, int16_t sfx_type, int16_t count, int16_t spread);
void make_sfx_at(int16_t sfx_type, int16_t owner, int32_t x, int32_t y);
void disown_sfx(int16_t owner);
extern int16_t stand_in_sfx_started;  // effects started at a point, counted for tests
void run_text_on_char(int16_t slot, const char* text, int16_t colour);
// Floating texts asked for and the last one's text, for tests.
extern int16_t stand_in_floating_texts;
extern std::string stand_in_last_floating_text;
void spawn_particles_in_rect(const short_rect& r, int16_t kind, int16_t growth, int16_t spin,
                             int16_t lifetime, int16_t max_delay, int16_t count, int16_t flags);
short_rect get_roster_box(int16_t slot);
// Particle bursts asked for, counted for tests.
extern int16_t stand_in_particle_bursts;

// --- combat, selection and windows ---
// The creature whose combat turn it is; -1 none.
extern int16_t active_combatant;
// The selected party member, or -1.
int16_t get_selected_pc();
// The rectangle of the first window slot of the kind (screen pixels), all zero when none.
short_rect get_window_rect(int16_t kind);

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
bool mouse_in_rect(const short_rect& rect);
void set_inventory_help_line(const char* text);
extern char inventory_help_line[128];

// --- drawing of what the map drawing and the draw list call but is not built yet ---
// Mouse and selection (mouse dispatch): the creature or object under the mouse (-1 none), the
// mouse point in the window (x -1 when unknown), the drag-selection box.
extern int16_t hovered_who;
point grid_mouse_point();
int16_t grid_hovered_who();
extern uint8_t drag_select_on;
extern short_rect drag_select_rect;
// Keyboard: Tab held (the whole map) and Shift held (creature names); cut-scenes.
extern uint8_t whole_map_view;
extern uint8_t show_creature_names;
extern uint8_t cutscene_running;
// Ability targeting: the area mode's target point and reach.
void grid_set_target_to_mouse_cell();
bool grid_ability_reaches_cell(int32_t cx, int32_t cy);
// Creature drawing. Modes: 0 normal, 1 combat overlay, 2 highlight, 3 combat bar.
void draw_creature(int16_t slot, int16_t mode);
void draw_creature_light(int16_t slot);
void draw_creature_hover_label(int16_t slot);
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
void draw_title_screen();
void draw_windows();
void draw_hint_boxes();
void draw_particles();
void draw_mouseover_box();
void draw_mouse_pointer();

// --- save games: what saving and loading call in modules not built yet ---
struct combat_state_block;
struct item_record;
// Combat mode's order as a save made in combat stores it, and its unpacking after a load
// (false when the block is bad; the load is then refused).
void store_combat_state(combat_state_block& block);
bool restore_combat_state(const combat_state_block& block);
// Tutorial hints: hint n will not be shown again (forced: even when it is showing).
void mark_hint_done(int16_t n, int16_t forced);
// The main loop: every timed step starts its interval again from now.
void resync_timers();
// The main loop's visibility step runs at the next tick whatever its deadline.
extern uint8_t force_visibility_update;
// Selection: the whole party (flag 1: also when in combat).
void select_party(int16_t flag);
// The first party slot with party state 2 and the role; -1 none.
int16_t char_in_party(int16_t role);
// The party member with the role gets the party state (1 also health -1; 0 and 2 full health
// and vitality).
void set_pc_presence(int16_t role, int16_t state);
// The item held on the mouse cursor (type -1 none).
extern item_record cursor_item;
