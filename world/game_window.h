#pragma once
// The game window as every floor sees it: the kit window, its client area and the part of it
// the zone is drawn in, and the word that keeps the main loop running. The program entry
// (ui/program_entry.h) opens the window and sets them.
#include <cstdint>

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
// Sets window_rect and window_inset_rect for a client area of that size.
void set_window_rects(int width, int height);
// game_area_rect from settings word 18 and window_rect.
void layout_game_area();
// The screen centre becomes the middle of window_rect.
void update_screen_center();

// The mouse in window pixels, asked from the kit; tests may put their own source in.
point current_mouse_point();
void set_mouse_point_source(point (*source)());
// Whether the pointer is over the game's window (always, for a test's own source).
bool mouse_in_window();
// Whether the mouse lies in a rectangle given in window coordinates.
bool mouse_in_rect(const short_rect& rect);
