#pragma once
// The tutorial hints' state: the three boxes on show and each hint's progress, kept in row 102
// of the stuff-done flags. Finding what a hint says and where it points, and drawing it, are
// the hint overlay's (ui/hints.h).
#include <cstdint>

#include "world/geometry.h"

constexpr int16_t hint_count = 28;

struct hint_box_record {
  uint8_t shown = 0;
  short_rect rect{};  // window coordinates; the height is set from the text when drawn
  char text[512] = "";
  point line_start{-1, -1};  // the target's centre; x -1: no pointer
  point line_end{-1, -1};    // on the box's edge
};
extern hint_box_record hint_boxes[3];
extern int16_t last_hint_key;  // hint x 100 + variant of the last hint shown; -1 none
extern uint8_t hint_sparkle_done;
extern uint8_t hint5_shown;

// The party record's interface words the tutorial uses: 0 never shown, 1 shown, 2 finished.
constexpr int ui_flag_combat_hint = 0;
constexpr int ui_flag_second_hint = 1;

// The player did what hint n asked. Without force a hint never enabled stays as it was.
void mark_hint_done(int16_t n, bool force = false);
void clear_hints();
bool first_hint_box_shown();
