#pragma once
// Seam: a special effect that lands hurts or heals the creatures near it. The effects are
// stepped here, below the rules that find who is near and what a wound or a cure does; they
// reach those rules through this table only, which the rules fill at the start of run
// (fill_nearby_effect_seam, rules/summoning.h).
#include <cstdint>

struct nearby_effect_seam_table {
  // Every creature within radius tiles of (x, y) (world units) on the side is healed or hurt by
  // amount (damage of the type). Side: 2 everyone, 1 attitude 10 or more, 0 the party's side.
  // Unfilled, an effect touches no one: a program without the rules (a drawing test) steps and
  // draws its effects with nobody to reach.
  void (*heal)(int32_t x, int32_t y, int16_t radius, int16_t amount, int16_t side) = [](int32_t, int32_t, int16_t,
                                                                                        int16_t, int16_t) {};
  void (*damage)(int32_t x, int32_t y, int16_t radius, int16_t amount, int16_t type,
                 int16_t side) = [](int32_t, int32_t, int16_t, int16_t, int16_t, int16_t) {};
};

extern nearby_effect_seam_table nearby_effect_seam;
