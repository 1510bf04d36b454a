#pragma once
// The interface's rectangles and counters that the floors below it read: the thirty window
// slots (every rectangle of the play screen that is drawn over the map or takes clicks) and the
// button bar's flash counters, which the pass ticks down. Opening, placing and drawing the
// windows is the interface's (ui/windows.h, ui/panels.h).
#include <cstdint>

#include "world/geometry.h"

// Slots 0-13 hold the heads-up panels for the whole run; modal screens and dialogs take the
// first free slot from 15 up when they open, so they lie above the panels.
constexpr int16_t window_slot_count = 30;
constexpr int16_t first_modal_window_slot = 15;

// Three parallel arrays: kind (-1 free), visible (drawn and clickable when above 0), rect.
extern int16_t window_slot_kind[window_slot_count];
extern int16_t window_slot_visible[window_slot_count];
extern short_rect window_slot_rect[window_slot_count];

// The rectangle of the first slot of the kind, visible or not; all zero when none.
short_rect get_window_rect(int16_t kind);
// The window rectangle of party slot `slot`'s box (creature drawing places text over it); all
// zero when the box is not shown.
short_rect get_roster_box(int16_t slot);

// The button bar's buttons; a pressed one flashes for 30 interface steps.
constexpr int16_t button_count = 15;
extern int16_t button_flash[button_count];
// One interface step off every flash.
void tick_button_flash();
