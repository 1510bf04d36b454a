#pragma once
// The two overlays drawn last in every frame: the tutorial hints (up to three framed boxes with
// a pointer toward what they explain; each of the 28 hints is shown and finished once per game,
// its state in row 102 of the stuff-done flags) and the mouseover box (the tooltip, filled line
// by line by whatever drawing code finds the mouse over something, drawn beside the hovered
// rectangle at the end of the frame).
#include <cstdint>

#include "world/geometry.h"

// ---- hints ----------------------------------------------------------------------------------

// Shows hint n (0-27) with an optional target (window coordinates of the thing discussed). A
// hint that was never enabled shows nothing unless forced: the screens ask for their hints
// every time they could apply, and only the moments that start a lesson (the first selection,
// a level gained, the combat triggers) enable one. A finished hint never shows again.
void assert_hint(int16_t n, const short_rect* target = nullptr, bool force = false);
// The tutorial's reactions at each change of actor in combat.
void check_hint_triggers();
// Start of run: the rules (rules/hint_seam.h) start lessons through the two above.
void fill_hint_seam();
// Fills box `slot` (0-2): box moved by the window corner, then kept inside window_inset_rect;
// side 0-3 points from the target's centre to the box's bottom, right, top or left edge; side
// below 0 draws no pointer.
void set_hint_box(point corner, int16_t slot, const short_rect& target, const short_rect& box, int16_t side,
                  const char* text);
void draw_hint_boxes();
// Where a hint box asked for at `wanted` (window coordinates) with these words stands: near
// that place, with the height its words take, off the panels, off the other boxes shown and
// off the frames of the open screens, narrower when nothing else fits; where its pointer (side
// 0-3, from `start`) meets it without slanting when such a place exists.
short_rect place_hint_box(const short_rect& wanted, const char* text, int16_t side, point start);

// ---- mouseover box --------------------------------------------------------------------------

// Where the box goes this frame (window pixels); empty when nothing is to be drawn.
short_rect place_mouseover_box();
void draw_mouseover_box();

// Start-of-run state: no hint shown, an empty box.
void construct_hints_tables();
