#pragma once
// The settings screen (window kind 38, interface sub-mode 33): a working copy of the settings
// record edited on two pages, the gameplay, graphics and sound options (page 0) and the
// keyboard shortcuts of the rebindable commands (page 1). OK applies the copy and writes the
// settings file; Cancel drops it. The difficulty lives in the party record and changes there at
// once.
#include <cstdint>

#include "world/settings.h"
#include "world/geometry.h"

inline constexpr int16_t settings_window_kind = 38;
inline constexpr int16_t settings_option_rows = 26;
inline constexpr int16_t settings_key_lines = 54;

struct settings_screen_record {
  settings_record copy{};
  int16_t page = 0;      // 0 options, 1 keyboard
  int16_t editing = -1;  // the command whose shortcut is being typed, -1 none
  int16_t opening_difficulty = 0;
};
extern settings_screen_record settings_screen;

// From the game menu and the title screen.
void open_settings_screen(int16_t page);
// Cancelled: the copy is dropped. Applied: the copy becomes the settings (keeping every medal
// earned meanwhile), the game area is laid out again, the file written, the background sounds
// follow the option and a changed difficulty rebuilds the zone's creatures.
void close_settings_screen(bool cancelled);
// Code 100 Enter (OK), 101 Escape; -1 a click at (x, y) relative to the window.
void click_settings_screen(int16_t x, int16_t y, int16_t code);
// Every other key while the screen is open: the new shortcut of the command being edited.
void capture_shortcut_key(int32_t code);
void draw_settings_screen(int16_t x, int16_t y);

// The command shown on key-editor line j (0-53), -1 for an empty place; its name.
int16_t settings_line_command(int16_t j);
const char* settings_command_name(int16_t command);
// The key editor's two buttons, relative to the window.
short_rect restore_defaults_rect();
short_rect edit_game_settings_rect();

void construct_settings_screen_tables();
