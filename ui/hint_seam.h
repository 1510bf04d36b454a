#pragma once
// Seam: the rules start a tutorial lesson. A level gained asks for the training hint and each
// change of actor in combat lets the tutorial react; what a hint says, where it points and how
// it is drawn stay with the hint overlay (ui/hints.h).
#include <cstdint>

#include "world/geometry.h"

// Shows hint n (0-27) with an optional target (window coordinates of the thing discussed). A
// hint that was never enabled shows nothing unless forced: the screens ask for their hints
// every time they could apply, and only the moments that start a lesson (the first selection,
// a level gained, the combat triggers) enable one. A finished hint never shows again.
void assert_hint(int16_t n, const short_rect* target = nullptr, bool force = false);
// The tutorial's reactions at each change of actor in combat.
void check_hint_triggers();
