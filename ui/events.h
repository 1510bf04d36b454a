#pragma once
// All player input: the kit's event callback, which turns a press and release into a click and
// keeps a few key flags; the key table that maps the 80 rebindable commands to keys; the
// keyboard command handler, which decides by game mode and interface mode what a key does;
// the keyboard poll between passes; and the answer to a request to close the window.
#include <cstdint>

#include "kit/events.h"
#include "world/geometry.h"

// Where the last accepted press happened, and whether a button is held since.
extern point mouse_press_point;
extern uint8_t mouse_button_down;
// Left, Up, Right, Down held (kit codes 0, 1, 3, 2).
extern int16_t arrow_key_flags[4];
extern int16_t ctrl_held;
extern uint8_t quit_key_pressed;
// The platform's asynchronous key state, one entry per virtual key; high byte set = down.
extern int16_t key_state_table[256];
// Quick Load was pressed once; the next press loads. It lapses after quickload_arm_ms.
extern uint8_t quickload_armed;
extern uint32_t quickload_armed_time;
constexpr uint32_t quickload_arm_ms = 10000;

// The kit's event callback: false ends the kit's own handling (key events), true lets it go on.
bool handle_window_event(const kit::window_event& event);
// The keyboard command handler, for every key-down.
void handle_key_command(int32_t code);
// Control + S saves, Control + O loads.
void handle_ctrl_shortcut(int32_t code);
// The window is to be closed: a confirmation in play, the end on the title screen.
void handle_quit_request();
void poll_keyboard();
bool can_poll_keyboard();
// Ends a targeting mode: "Action cancelled." in the log, the ability engine reset, ui_mode 0.
void cancel_action();

// Key queries.
int16_t key_to_char(int32_t code);
bool key_code_is_char(int32_t code, char c);
bool shift_key_down();
bool ctrl_key_down();
bool tab_key_down();
bool alt_key_down();
bool is_enter_key(int32_t code);
bool is_escape_key(int32_t code);
bool is_delete_key(int32_t code);
bool left_arrow_held();
bool right_arrow_held();
bool up_arrow_held();
bool down_arrow_held();

// Whether kit code `code` is game key number `key` with the modifier state `modifier` asks
// (0 none of Shift, Control, Alt; 1 Shift; 2 Control; 3 Alt; anything else untested).
bool key_matches_command(int32_t code, int16_t key, int16_t modifier);
// The same with command n's key and modifier from the settings.
bool command_key_pressed(int32_t code, int16_t n);
// "Shift+a", "F5", "Space" ...: the key editor's and the tooltips' name of a binding.
void get_key_name(int16_t key, int16_t modifier, char* out, int out_size);

// Start-of-run state: every flag clear.
void construct_events_tables();
