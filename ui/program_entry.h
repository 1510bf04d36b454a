#pragma once
// The program's start and end: the start-up order, the start-up dialog when the settings ask
// for it, the main window and the layout of the game area inside it, the one-time game
// initialisation, the main loop's calls and the shut-down, which always writes the settings.
#include <cstdint>
#include <string>
#include <vector>

#include "kit/display_modes.h"

// The display modes the start-up dialog offers, at most 50.
extern std::vector<kit::display_mode> display_mode_list;

constexpr const char* window_title = "Druvel 2: The Sundering";
constexpr int16_t smallest_window_width = 1000;
constexpr int16_t smallest_window_height = 590;

// The whole run after the start-of-run construction (which the program's entry runs first):
// start-up, the main loop until the quit flag or a close, shut-down. 0.
int run_program();
// Lists the modes of `bits` per pixel into display_mode_list; true when any was listed.
bool list_display_modes(int16_t bits);
// The mode list, then the modal dialog; when nothing suits, the fatal "Resolution Error" alone.
void run_screen_size_dialog();
// Dialog when asked for, the kit window, the event callback, the rectangles.
void create_main_window();
// The window size used for the stored size: the stored one full screen; in a window at most
// the desktop less 100 x 120, at least 1000 x 590 (the minimum wins).
void main_window_size(int desktop_width, int desktop_height, int& width, int& height);
// One-time initialisation once the window exists; opens the title screen, then settles the save
// slots (world/save_slots.h), so that what a save cut short left is named in the log it set up
// and on the title.
void init_game();
// The box's text when no graphic could be loaded: what failed, every data folder looked for
// (world/files.h) in the system's own style, and where to find help.
std::string graphics_missing_text();
// Shows the pointer, stops and frees the sounds, writes the settings file.
void shut_down_game();
// Closes the game window (after the loop; tests close theirs).
void close_main_window();
