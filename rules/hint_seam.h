#pragma once
// Seam: the rules start a tutorial lesson. A level gained asks for the training hint and each
// change of actor in combat lets the tutorial react; what a hint says, where it points and how
// it is drawn stay with the hint overlay, which fills this table at the start of run
// (fill_hint_seam, ui/hints.h).
//
// Unfilled, no lesson starts: the tutorial only ever adds a box, and a game without it plays as
// one whose hints are all finished.
#include <cstdint>

#include "world/geometry.h"

struct hint_seam_table {
  // Shows hint n (0-27) with an optional target (window coordinates of the thing discussed),
  // forced or only when it was enabled (assert_hint, ui/hints.h).
  void (*show)(int16_t n, const short_rect* target, bool force) = [](int16_t, const short_rect*, bool) {};
  // The tutorial's reactions at each change of actor in combat.
  void (*check_triggers)() = [] {};
};

extern hint_seam_table hint_seam;
