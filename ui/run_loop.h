#pragma once
// The interface's half of the main loop. Each pass reads the window's messages and the clock,
// lets the rules run the world tick (rules/main_loop.h), then takes the 32-ms interface step
// (the title screen, the character screen's fade), the one-second step and the frame, watches
// for the end of the game and polls the keyboard; between passes the loop sleeps until the
// nearest deadline the rules report. The timers and the deadlines themselves are the rules'.

// Resynchronises the timers, then runs passes until loop_active is cleared, quit_flag is set,
// or the victory slides have just been opened.
void run_main_loop();
// The 32-ms interface step of a pass: the phase and pulse, fades, flashes, particles, the title
// screen's timer and the character screen's portrait fade.
void run_ui_step();
// One pass (steps 3 to 11 of the loop). Answers false when the loop must return at once
// (the victory slides were opened).
bool run_main_loop_pass();
// The view step's input: the drag box grows while a button is held, the view scrolls with the
// mouse at the window's edges, and with the arrow keys while the party may act (screens up to
// ui_mode 9, no cutscene, in combat only on a party member's turn).
void steer_view();
// Start of run: the world tick (rules/view_input_seam.h) reads the mouse and the keys through
// update_mouse_hover and steer_view.
void fill_view_input_seam();
// Asks the kit window to process one pending message (the event callback may run meanwhile).
void process_window_events();
