#pragma once
// What a click means: the left and right click handlers (open windows first, then the map), the
// map rules by interface mode (select, attack, start combat, talk, use an object, move, aim an
// ability), the hit test that finds the creature or object under a screen point, the game's own
// mouse cursor chosen by the same rules, drag selection, and the player's selection list.
#include <cstdint>

#include "world/geometry.h"
#include "world/map_body.h"

// The cell of the cursor sheet (graphic 136) drawn last frame: 0 talk/select/use, 1 melee in
// reach, 2 pointer, 3 cannot go there, 4 the acting character, 6 melee out of reach, 7 missile
// in range, 8 missile out of range, 9 aiming at a spot.
extern int16_t cursor_cell;

// Clicks from the event callback at the press point (window pixels).
void handle_left_click(int16_t x, int16_t y, int16_t flag);
void handle_right_click(int16_t x, int16_t y);
// The map rules for screen point (sx, sy) at world point (wx, wy); false after a refused move.
bool handle_map_click(int16_t sx, int16_t sy, int32_t wx, int32_t wy);
// The right-click look line in the message log.
void look_at_point(int16_t x, int16_t y);
// The creature or object under a screen point; -1 none.
who_id find_who_at_point(int16_t x, int16_t y);
// The screen boxes of the hit test: the lower, narrower part of the picture.
short_rect get_char_hover_rect(int16_t slot);
short_rect get_object_hover_rect(int16_t slot);

// What lies under the mouse now, into hovered_who (the world tick asks after each movement step,
// through rules/view_input_seam.h).
void update_mouse_hover();
// The cursor cell for the mouse where it is now, -1 for no cursor at all.
int16_t choose_cursor_cell();
// Draws the cursor last in each frame.
void draw_mouse_cursor();

// Drag selection. A left press on open map arms it; update_drag_select (each view step while
// the button is held) shows the box once the mouse has gone 32 pixels from the press; the
// release selects the player's creatures inside the box and answers true (no click follows).
void note_mouse_press(int16_t x, int16_t y, int16_t button);
void update_drag_select();
bool finish_drag_select();

// Start-of-run state: nothing selected, hovered or dragged.
void construct_mouse_tables();
