#pragma once
// The character screen, window kind 29 in ui_mode 15: creating the main character of a new
// game (mode 0), training a party member with unspent level points (mode 1) and viewing a
// party member's statistics (mode 3, where the party order can also change). Changes are made
// on the live creature; training keeps a copy taken on opening to restore on Cancel.
#include <cstdint>

#include "world/creatures.h"

constexpr int16_t character_window_kind = 29;
constexpr int16_t character_window_width = 697;
constexpr int16_t character_window_height = 586;

// The screen's mode (0 create, 1 train, 3 view) and the creature slot it shows. Other screens
// read them: a clicked party portrait moves the view mode to that member.
extern int16_t character_screen_mode;
extern int16_t character_screen_char;

// The rest of the screen's state, kept where tests and the drawing can read it.
struct character_screen_state {
  char instruction[512];
  int16_t step;              // training: 0 attributes, 1 specialization, 2 skills
  int16_t attribute_points;  // training: attribute points left to spend
  int16_t skill_points;      // training: skill points left to spend
  int16_t picks_due;         // training: specializations still to choose
  int16_t raises_left[4];    // training: how many more times each attribute may go up
  int16_t chosen_class;      // creation: 0-4
  int16_t previous_role;     // creation: the role whose portrait fades out, -1 none
  int16_t fade;              // creation: the portrait fade, 0-100
  creature_record backup;    // training: the creature as it was on opening
};
extern character_screen_state character_screen;

// Class names as drawn, by class (role mod 5).
extern const char* const class_names[5];
// Where the creation screen puts the name field and its "Your name:" label, in the window.
extern const short_rect character_name_field_rect;
extern const short_rect character_name_label_rect;

// Opens the screen in a mode on a creature slot; only while ui_mode is 0. The second argument
// is ignored.
void open_character_screen(int16_t mode, int16_t ignored, int16_t slot);
// Closes it (only from ui_mode 15); cancelled training restores the creature, a finished
// creation clears the party record and asks for the difficulty.
void close_character_screen(bool cancelled);
// A click at (x, y) relative to the window with code -1, or a key: 100 Enter (OK), 101 Escape.
void click_character_screen(int16_t x, int16_t y, int16_t code);
// The whole screen with its window's top-left corner at (x, y); steps the portrait fade.
void draw_character_screen(int16_t x, int16_t y);
// Icon cell of a skill statistic on the icon sheet (graphic 132) at its place (window
// relative), 2 px higher; with a value above 0 or the flag set, the value in a badge.
void draw_skill_icon(int16_t x, int16_t y, int16_t icon, int16_t place, int16_t value, bool trainable);
// Creation: the main character's creature type follows the class, and a default name follows
// the class and gender unless the player typed one.
void set_default_char_name(int16_t chosen_class);
// Training refusals for skill position 0-12 holding the statistic; with report the refusal
// becomes the instruction text.
bool can_raise_skill(int16_t position, int16_t stat, bool report);
bool can_lower_skill(int16_t position, int16_t stat, bool report);

// The statistic at a skill position for a class, and its icon cell (-1 for none).
int16_t skill_stat_at(int16_t chosen_class, int16_t position);
int16_t skill_icon_cell(int16_t stat);
// The icon cell of specialization n (0 battle, 1 power, 2 utility): cells of their own, clear of
// every skill's and ability's.
int16_t specialization_icon_cell(int16_t n);
// The ten default names, by role 0-9.
extern const char* const default_char_names[10];

// The 32-ms interface step: the creation portrait fades in by 10 up to 100.
void step_character_screen_fade();

// Start-of-run state: closed, mode 0, no creature, pictures freed.
void construct_character_screen_tables();
