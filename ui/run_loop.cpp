// The interface's half of the main loop (see ui/run_loop.h); the world tick and the timers are
// rules/main_loop.cpp.
#include "ui/run_loop.h"

#include <algorithm>

#include "kit/window.h"
#include "render/effect_drawing.h"
#include "render/map_drawing.h"
#include "ui/screen_drawing.h"
#include "world/sound.h"
#include "rules/combat.h"
#include "rules/main_loop.h"
#include "rules/periodic.h"
#include "ui/character_screen.h"
#include "ui/events.h"
#include "ui/inventory_screen.h"
#include "ui/mouse.h"
#include "ui/story_screens.h"
#include "ui/title_screen.h"
#include "ui/travel_map.h"
#include "rules/view_input_seam.h"
#include "world/combat_turn.h"
#include "world/game_window.h"
#include "world/pass_clock.h"
#include "world/utilities.h"

// Step 6 of a pass: the 32-ms interface step.
void run_ui_step() {
  ui_phase = static_cast<int16_t>((ui_phase + 4) % 256);
  ui_pulse = static_cast<int16_t>(ui_phase < 128 ? 2 * ui_phase : 511 - 2 * ui_phase);
  tick_ui_step();
  if (ui_mode == ui_mode_inventory) sparkle_enhanced_items();
  update_particles();
  update_background_sounds();
  if (game_mode == game_mode_title && ui_mode == ui_mode_idle) tick_title_screen();
  if (ui_mode == ui_mode_character_screen) step_character_screen_fade();
  if (game_mode == game_mode_travel_map) {
    const point mouse = current_mouse_point();
    scroll_travel_map(mouse.x, mouse.y);
  }
  next_ui_step_time = loop_now + 32;
}

namespace {

// Step 8: one frame, counted for the frame-rate meter.
void draw_frame() {
  const uint32_t t = get_time_ms();
  if (t < fps_window_start || t - fps_window_start >= 1000) {
    frames_last_second = frames_counted;
    frames_counted = 0;
    fps_window_start = t;
  } else {
    ++frames_counted;
  }
  draw_screen();
  read_loop_clock();
  next_frame_time = loop_now + 5;
}

// Step 9, once end_of_game_due: the ending's slides. True when the victory slides opened (the
// loop returns at once).
bool open_ending_slides() {
  stop_background_sounds();
  wait_ms(2000);
  if (get_flag(sdf_row_campaign, 16) != 0) {
    play_sound(2);
    open_story_slideshow(20, 171);
    return true;
  }
  if (get_flag(sdf_row_campaign, 23) != 0)
    open_story_slideshow(6, 174);
  else if (get_flag(sdf_row_campaign, 0) >= 3)
    open_story_slideshow(5, 174);
  else
    open_story_slideshow(4, 174);
  return false;
}

}  // namespace

// Whether the last call of process_window_events handled a message; the idle wait of the loop
// reads it.
bool window_message_handled = false;

void process_window_events() { window_message_handled = kit_window && kit_window->process_events(); }

void steer_view() {
  if (mouse_button_down) update_drag_select();
  // A pointer gone out of the window keeps its last place at the edge: it scrolls nothing.
  const point mouse = current_mouse_point();
  if (mouse_in_window()) scroll_view_at_edges(mouse.x, mouse.y);
  const bool party_acts = !is_combat() || (active_combatant >= 0 && active_combatant < party_slots);
  if (ui_mode_below_screens(ui_mode) && !cutscene_running && party_acts) {
    if (up_arrow_held()) scroll_view(0, -24);
    if (left_arrow_held()) scroll_view(-36, 0);
    if (down_arrow_held()) scroll_view(0, 24);
    if (right_arrow_held()) scroll_view(36, 0);
  }
}

bool run_main_loop_pass() {
  process_window_events();
  read_loop_clock();
  if ((is_exploring() || is_combat()) && ui_mode_lets_world_run(ui_mode)) {
    run_world_tick();
    if (is_combat()) run_combat_pass();
  }
  if (time_reached(loop_now, next_ui_step_time)) run_ui_step();
  if (time_reached(loop_now, next_second_step_time)) {
    tick_second_step();
    tick_background_sound_wait();
    next_second_step_time = loop_now + 1000;
  }
  if (time_reached(loop_now, next_frame_time)) draw_frame();
  if (end_of_game_due()) {
    if (open_ending_slides()) return false;
  } else if (can_poll_keyboard()) {
    poll_keyboard();
  }
  if (kit_window && kit_window->quit_requested()) handle_quit_request();
  return true;
}

namespace {

// The deadlines whose change shows that a pass did something, read before and after it.
struct pass_marks {
  uint32_t times[9];
  bool operator==(const pass_marks&) const = default;
};

pass_marks take_pass_marks() {
  return {{next_frame_time, next_ui_step_time, next_second_step_time, next_move_step_time, next_effect_step_time,
           next_view_step_time, next_visibility_time, last_char_turn_time, last_object_turn_time}};
}

// Between passes: when nothing is due and no message waits, sleep until the nearest deadline
// or the next message instead of spinning. A frame is due again only after something happened
// that it would show (a message handled, a step run since the last frame drawn), so a still
// screen is drawn again at the next step rather than every 5 ms. Only with the kit's clock and
// window: a test's clock moves only when the test moves it.
void idle_until_due(bool frame_wanted) {
  if (!kit_window || !clock_is_kit_clock()) return;
  constexpr uint32_t longest_idle_ms = 100;  // the loop looks at its flags at least this often
  const uint32_t wait = std::min(ms_until_next_due(frame_wanted), longest_idle_ms);
  if (wait > 0) kit_window->wait_for_event(wait);
}

}  // namespace

void run_main_loop() {
  resync_timers();
  bool unshown = true;  // something happened that no frame has shown yet
  while (loop_active && !quit_flag) {
    const pass_marks before = take_pass_marks();
    if (!run_main_loop_pass()) return;
    const pass_marks after = take_pass_marks();
    const bool drew = after.times[0] != before.times[0];
    const bool stepped = !std::equal(before.times + 1, before.times + 9, after.times + 1);
    // A message handled after the frame of its pass (a key acted on by the keyboard poll) may
    // still change the screen, so a handled message always asks for another frame.
    unshown = window_message_handled || (!drew && (unshown || stepped));
    idle_until_due(unshown);
  }
}

void fill_view_input_seam() { view_input_seam = {.update_hover = update_mouse_hover, .steer = steer_view}; }
