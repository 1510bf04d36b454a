#pragma once
// The program's start and end: the start-up order, the start-up dialog when the settings ask
// for it, the main window and the layout of the game area inside it, the one-time game
// initialisation, the main loop's calls and the shut-down, which always writes the settings.
#include <cstdint>
#include <vector>

#include "kit/display_modes.h"
#include "world/geometry.h"

namespace kit {
class window;
}

// run_main_loop keeps looping while it is set; init_game sets it.
extern uint8_t loop_active;
// The one game window, made by create_main_window and kept for the whole run; null before.
extern kit::window* kit_window;
// The client area (top 0, left 0, bottom height, right width) of the size actually used.
extern short_rect window_rect;
// window_rect shrunk by 5 on every side: hint boxes and the mouseover box keep inside it.
extern short_rect window_inset_rect;
// Where the zone is drawn and where clicks count.
extern short_rect game_area_rect;
// The display modes the start-up dialog offers, at most 50.
extern std::vector<kit::display_mode> display_mode_list;

// Where the two start-up error texts send the player.
constexpr const char* support_address = "druvel2-support@users.noreply.github.com";
constexpr const char* window_title = "Druvel 2: The Sundering";
constexpr int16_t smallest_window_width = 1000;
constexpr int16_t smallest_window_height = 590;

// The whole run after the start-of-run construction (which the program's entry runs first):
// start-up, the main loop until the quit flag or a close, shut-down. 0.
int run_program();
// Lists the modes of `bits` per pixel into display_mode_list; true when any was listed.
bool list_display_modes(int16_t bits);
// The mode list, then the modal dialog (its "Resolution Error" when nothing suits).
void run_screen_size_dialog();
// Dialog when asked for, the kit window, the event callback, the rectangles.
void create_main_window();
// The window size used for the stored size: the stored one full screen; in a window at most
// the desktop less 100 x 120, at least 1000 x 590 (the minimum wins).
void main_window_size(int desktop_width, int desktop_height, int& width, int& height);
// Sets window_rect and window_inset_rect for a client area of that size.
void set_window_rects(int width, int height);
// game_area_rect from settings word 18 and window_rect.
void layout_game_area();
// One-time initialisation once the window exists; opens the title screen.
void init_game();
// Shows the pointer, stops and frees the sounds, writes the settings file.
void shut_down_game();
// Closes the game window (after the loop; tests close theirs).
void close_main_window();
