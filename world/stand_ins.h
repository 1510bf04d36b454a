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

// --- selection and windows ---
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
// Ability targeting: the area mode's target point follows the mouse cell.
void grid_set_target_to_mouse_cell();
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

// --- combat rounds and the ability engine: what they call of modules not built yet ---
struct sfx_record;
struct missile_record;
// Special effects: an effect in use whose type still has an action to apply; all freed; in use
// and not a floating text.
bool sfx_actions_pending();
void clear_sfx();
bool sfx_is_animation(const sfx_record& s);
// Missiles: one launched into the record (nothing when it is in use); sprays, spirals, rain.
void launch_missile(missile_record& m, int16_t type, int32_t x, int32_t y, const map_body* source,
                    int16_t homing, int16_t height, int16_t delay);
void spray_missiles(point centre, int16_t type, int16_t count, int16_t radius, const point* aim);
void launch_spiral_missile(int32_t x, int32_t y, int16_t type, int16_t homing, int16_t radius,
                           int16_t turning);
void rain_missiles(int32_t x, int32_t y, int16_t count, int16_t type, int16_t homing,
                   int16_t radius);
extern int16_t stand_in_missile_volleys;  // sprays, spirals and rains asked for, for tests
// Particles over a window: the rectangle moved by the window's top-left corner.
void spawn_particles_in_rect_in_window(const short_rect& window, const short_rect& r, int16_t kind,
                                       int16_t growth, int16_t spin, int16_t lifetime,
                                       int16_t max_delay, int16_t count, int16_t flags);
// Movement: the creature stops where it is; it settles on its destination cell.
void stop_char_moving(int16_t slot);
void settle_at_destination(int16_t slot);
// Moves c n tiles from `from` along the line from `toward` (negative n: beyond `from`).
bool teleport_char_to_loc(int16_t slot, point from, point toward, int16_t n, bool quick);
void queue_rect_triggers(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Hints and selection.
void mark_hint_done(int16_t n, bool forced);
void clear_hints();
void check_hint_triggers();
void select_party(int16_t mode);
void clear_selection();
void select_char(int16_t slot);
// Monster behaviour: the fear check of a new round and the combat turn of a creature.
void check_fear(int16_t slot);
void take_ai_combat_turn(int16_t slot);
extern int16_t stand_in_ai_turns;  // combat turns asked of monster behaviour, for tests
// Statuses: start of a turn, awareness, cooldowns, cures, statuses.
void start_char_turn(int16_t slot);
void update_awareness(int16_t slot);
// One ability slot's cooldown of the creature (slots 0 and 1 have none).
void alter_cooldowns(int16_t creature, int16_t slot, int16_t amount);
void cure_char(int16_t slot, int16_t steps, bool show, bool mental_only);
void set_char_status(int16_t slot, int16_t amount, int16_t status, bool show, bool ignore_resistance);
// Summoning: a new creature beside its summoner (slot or -1), the pet and the turrets.
int16_t create_summoned_char(int16_t summoner, int16_t type, int16_t amount, int16_t ability,
                             int16_t level);
int16_t get_pet(int16_t slot);
int16_t count_turrets(int16_t slot, int16_t* first, int16_t* second);
// A free box for the creature next to the rectangle, nearest the reference point.
bool find_free_spot_near_rect(point reference, const int_rect& r, int_rect& out, int16_t slot);
