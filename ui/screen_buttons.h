#pragma once
// The pieces the full-window screens (697 x 586) share: the OK and Cancel buttons at the bottom
// right, and the title line. Rectangles are relative to the window's top-left corner.
#include <cstdint>

#include "world/geometry.h"

inline constexpr int16_t screen_window_width = 697;
inline constexpr int16_t screen_window_height = 586;

// (622,533)-(668,579) and (576,533)-(622,579).
short_rect ok_button_rect();
short_rect cancel_button_rect();
// The title strip (21,3)-(678,27).
short_rect screen_title_rect();

// The window's rectangle on screen from its top-left corner.
short_rect screen_window_at(int16_t x, int16_t y);
// The OK face (interface graphic 132, the 46 x 46 cell at (48,95)) and the Cancel face (the cell
// at (1,95)) in their places.
void draw_ok_button(const short_rect& window);
void draw_cancel_button(const short_rect& window);
// The title centred in its strip, size 24.
void draw_screen_title(const short_rect& window, const char* text);
// How a text button shows: plain, lit (the current choice, as a journal tab) or dimmed (it can
// do nothing now, as a Buy button when the party cannot pay).
enum class button_look { plain, lit, dimmed };
// A button drawn in the rectangle: a raised face, lit along its top and left edges and shaded
// along its bottom and right ones (so that it reads as a button, not as a field to type in),
// with the text centred on it in size 12.
void draw_text_button(const short_rect& window, const short_rect& r, const char* text,
                      button_look look = button_look::plain);
// Whether a click at (x, y) relative to the window lies in r.
bool click_in(const short_rect& r, int16_t x, int16_t y);
