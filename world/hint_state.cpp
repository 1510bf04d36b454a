/*
 * Holds the three hint boxes and the hint flags shared with the overlay, and records each hint's
 * progress in the hints row of the stuff-done flags, where 2 means finished.
 */
#include "world/hint_state.h"

#include "world/party_record.h"

hint_box_record hint_boxes[3];
int16_t last_hint_key = -1;
uint8_t hint_sparkle_done = 0;
uint8_t hint5_shown = 0;

void mark_hint_done(int16_t n, bool force) {
  if (n < 0 || n >= hint_count) return;
  const uint8_t state = get_flag(sdf_row_hints, n);
  if (state == 0 && !force) return;
  // Finishing hint 2 when it is already finished also takes down every box on show.
  if (n == 2 && state == 2) clear_hints();
  // Hints 20 to 27 finish together: doing any one of them marks all eight done.
  if (n >= 20 && n <= 27) {
    for (int16_t k = 20; k <= 27; ++k) set_flag(sdf_row_hints, k, 2);
  } else {
    set_flag(sdf_row_hints, n, 2);
  }
}

void clear_hints() {
  for (hint_box_record& h : hint_boxes) h.shown = 0;
  hint5_shown = 0;
}

bool first_hint_box_shown() { return hint_boxes[0].shown != 0; }
