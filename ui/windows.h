#pragma once
// The thirty window slots: every rectangle of the play screen that is drawn over the map or
// takes clicks. Slots 0-13 hold the heads-up panels for the whole run; modal screens and
// dialogs take the first free slot from 15 up when they open, so they lie above the panels.
#include <cstdint>

#include "world/geometry.h"

constexpr int16_t window_slot_count = 30;
constexpr int16_t first_modal_window_slot = 15;

// Three parallel arrays: kind (-1 free), visible (drawn and clickable when above 0), rect.
extern int16_t window_slot_kind[window_slot_count];
extern int16_t window_slot_visible[window_slot_count];
extern short_rect window_slot_rect[window_slot_count];

// Every slot free and invisible at (-1, -1, -1, -1); then the panels' fixed kinds.
void init_window_slots();
// A width x height window centred in window_rect, moved by (dx, dy), in the first free slot
// from 15 up; with every one of them taken nothing opens.
void open_window(int16_t kind, int16_t width, int16_t height, int16_t dx, int16_t dy);
// Frees every slot of the kind, then clears the tutorial hints.
void close_windows_of_kind(int16_t kind);
// The rectangle of the first slot of the kind, visible or not; all zero when none.
short_rect get_window_rect(int16_t kind);
// Whether any slot of the kind is taken.
bool window_kind_open(int16_t kind);

// Whether the mouse lies in a rectangle given in window coordinates, or relative to the
// top-left corner of a window at `corner`.
bool mouse_in_rect(const short_rect& rect);
bool mouse_in_window_rect(point corner, const short_rect& rect);

// Places the panels for this frame (called before drawing every frame): the roster header and
// the party boxes under it, the map header and the minimap, the button bar and the log panel.
void layout_hud_windows();
// Draws every visible slot from 0 up by its kind; the panels wait while a cut-scene runs.
void draw_windows();
// Offers a click (button 0 left, 1 right) to the visible slots from the top down; the first
// whose kind takes it handles it relative to its corner. True when one took it.
bool click_windows(int16_t x, int16_t y, int16_t button);
// The button bar's fifteen button rectangles; every flash counter cleared.
void init_button_bar();
// The screen centre becomes the middle of window_rect.
void update_screen_center();
