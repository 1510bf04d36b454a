/*
 * Looks up window slots by kind for the layers below the interface, and counts the button bar's
 * flash counters down by one each interface step.
 */
#include "world/window_slots.h"

#include "world/creatures.h"

int16_t window_slot_kind[window_slot_count];
int16_t window_slot_visible[window_slot_count];
short_rect window_slot_rect[window_slot_count];
int16_t button_flash[button_count];

short_rect get_window_rect(int16_t kind) {
  for (int16_t i = 0; i < window_slot_count; ++i)
    if (window_slot_kind[i] == kind) return window_slot_rect[i];
  return short_rect{};
}

short_rect get_roster_box(int16_t slot) {
  if (slot < 0 || slot >= party_slots) return short_rect{};
  // A roster box is the slot of kind slot + 1, so party slot 2 matches kind 3; a hidden slot of
  // that kind doesn't count.
  for (int16_t i = 0; i < window_slot_count; ++i)
    if (window_slot_kind[i] == slot + 1 && window_slot_visible[i] > 0) return window_slot_rect[i];
  return short_rect{};
}

void tick_button_flash() {
  for (int16_t& f : button_flash)
    if (f > 0) --f;
}
