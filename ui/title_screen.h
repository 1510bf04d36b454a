#pragma once
// Game mode 0: the title screen. An intro of three fading pictures, then the menu over a
// scrolling background with six buttons (new game, load, instructions, settings, medals, quit).
// The timer runs in the main loop's 32-ms interface step; clicks come from the left-click
// handler and keys from the keyboard command handler as button numbers.
#include <cstdint>
#include <string>

#include "world/geometry.h"

// 0 at program start, +1 per step up to 512; the intro plays below 256, the menu from 256.
// Never reset, so the intro plays once a run.
extern int16_t title_timer;
// The scrolling strip's position, 3799 down to 0 and round again.
extern int16_t title_scroll;
// Top-left of the 1280 x 960 art area centred in the window.
extern point title_origin;
// The six buttons, relative to title_origin.
extern short_rect title_button_rects[6];
// The button under the mouse, -1 none.
extern int16_t hovered_title_button;
// The mouse when the screen was opened.
extern point title_open_mouse;

void init_title_screen();
void tick_title_screen();
void draw_title_screen();
// A click at window point (x, y) with button -1, or a key as a button number: 200 any key,
// 110, or 100-105 for buttons 0-5.
void click_title_screen(int16_t x, int16_t y, int16_t button);
// Frees the title pictures, loads the definition files and the campaign header, then
// begin_game(flag) (flag 0 a new game).
void close_title_screen(int16_t flag);
// A message drawn on the menu until play begins: why a load from the title was refused.
void show_title_message(const char* text);
const std::string& shown_title_message();

// Start-of-run state: timer and scroll at their starts, no pictures.
void construct_title_screen_tables();
