#pragma once
// The heartbeat of the game: the world tick, the loop's deadlines, and the timers every timed
// step compares with the one clock reading of the pass (world/pass_clock.h). The loop that runs
// the passes and steps the interface between world ticks is ui/run_loop.h.
//
// All times are unsigned 32-bit milliseconds of get_time_ms. Deadlines are tested with
// time_reached, so a deadline far ahead or a broken time is repaired rather than obeyed.
#include <cstdint>

#include "world/map_body.h"

// ---- timers ---------------------------------------------------------------------------------

extern uint32_t next_frame_time;
extern uint32_t next_ui_step_time;      // 32-ms interface step
extern uint32_t next_second_step_time;  // 1000-ms step
extern uint32_t next_move_step_time;    // 32-ms movement step, caught up at most 4 times
extern uint32_t next_effect_step_time;  // 16-ms effect step
extern uint32_t next_view_step_time;    // 32-ms view step
extern uint32_t next_visibility_time;   // 250-ms visibility step
// Per creature slot and per map object: when its next exploring turn or script turn is due,
// and the last turn time handed out (turns due in one pass are spread 4 and 3 ms apart).
extern uint32_t char_turn_time[creature_slot_count];
extern uint32_t last_char_turn_time;
extern uint32_t object_turn_time[map_object_slot_count];
extern uint32_t last_object_turn_time;
// The one-second window of the frame counter (frames_last_second lives with the frame drawer,
// which shows it).
extern uint32_t fps_window_start;
extern int16_t frames_counted;

// Set when more than 1000 ms passed between two clock readings of the loop; the event callback
// ignores mouse presses while it is set.
extern uint8_t stall_flag;
// The visibility step runs at the next tick whatever its deadline.
extern uint8_t force_visibility_update;
// A zone change asked for by a script, the travel map or a dialog; pending_zone -1 = none.
// The movement step carries it out while ui_mode is 0.
extern int16_t pending_zone;
extern int16_t pending_zone_level;
extern int16_t pending_zone_entry;

// The movement step answers "is anyone within a tile of this object?" from bucketed creature
// positions; set, it measures every creature instead, as the plain search does. The two give
// the same world; tests and benchmarks compare them.
extern bool near_test_measures_every_creature;

// Object class of map object j for the world tick: its type's ob_object_type modulo 10; -1 for
// an empty slot or a type outside the table.
int16_t object_class(int16_t j);

// ---- the loop -------------------------------------------------------------------------------

// How long the loop may sleep before some step of a pass falls due (ms, from the clock): the
// interface and second steps always; in play the world tick's steps and every creature and
// object turn the tick would take; the frame only when `frame_wanted` (something changed since
// the last frame). Combat passes, which act on every pass, never wait.
uint32_t ms_until_next_due(bool frame_wanted);

// Step 4 of a pass: a gap of more than a second since the last reading marks a stall, so a
// press made while the game stood still is not acted on. Then the pass time is read afresh.
void read_loop_clock();
// Step 9 of a pass: the party gone or the campaign won, in play with no modal window open. The
// pass then opens the ending's slides and polls no keyboard.
bool end_of_game_due();
// One world tick: creature turns, object turns, movement, effects, view, visibility, and the
// draw list when anything ran. Called by the loop in exploring and combat with ui_mode 0-7. The
// hover under the mouse and the view step's input come from the interface (rules/view_input_seam.h).
void run_world_tick();
// Puts every deadline on a fresh clock reading: after a modal screen, a load, the clock guard.
void resync_timers();
// Starts play after the title screen: flag 0 a new game, anything else a loaded one.
void begin_game(int16_t flag);

// Start-of-run state: every timer 0, no pending zone, phase and pulse 0.
void construct_main_loop_tables();
