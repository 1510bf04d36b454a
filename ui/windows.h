#pragma once
// The thirty window slots: opening and closing them, placing the panels, drawing them and
// offering them clicks. The slots themselves (kind, visibility, rectangle) are kept with the
// state the lower floors read (world/window_slots.h).
#include <cstdint>

#include "world/geometry.h"

// Every slot free and invisible at (-1, -1, -1, -1); then the panels' fixed kinds.
void init_window_slots();
// A width x height window centred in window_rect, moved by (dx, dy), in the first free slot
// from 15 up; with every one of them taken nothing opens.
void open_window(int16_t kind, int16_t width, int16_t height, int16_t dx, int16_t dy);
// Frees every slot of the kind, then clears the tutorial hints.
void close_windows_of_kind(int16_t kind);
// Whether any slot of the kind is taken.
bool window_kind_open(int16_t kind);

// Whether the mouse lies in a rectangle given relative to the top-left corner of a window at
// `corner` (mouse_in_rect, in world/game_window.h, takes window coordinates).
bool mouse_in_window_rect(point corner, const short_rect& rect);

// Places the panels for this frame (called before drawing every frame): the roster header and
// the party boxes under it, the map header and the minimap, the button bar and the log panel.
void layout_hud_windows();
// The slot draw_windows is drawing, -1 outside it: the picture tests tell by it which window
// every piece of a frame belongs to.
extern int16_t window_slot_drawn;
// Draws every visible slot from 0 up by its kind; the panels wait while a cut-scene runs.
void draw_windows();
// Offers a click (button 0 left, 1 right) to the visible slots from the top down; the first
// whose kind takes it handles it relative to its corner. True when one took it.
bool click_windows(int16_t x, int16_t y, int16_t button);
// The button bar's fifteen button rectangles; every flash counter cleared.
void init_button_bar();
