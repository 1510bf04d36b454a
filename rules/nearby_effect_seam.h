#pragma once
// Seam: a special effect that lands hurts or heals the creatures near it. The effects are
// stepped below the rules; they reach the rules through these two calls only, which
// rules/summoning.cpp defines with the rest of the area rules.
#include <cstdint>

// Side: 2 everyone, 1 attitude 10 or more, 0 the party's side.
void heal_nearby(int32_t x, int32_t y, int16_t radius, int16_t amount, int16_t side);
void damage_nearby(int32_t x, int32_t y, int16_t radius, int16_t amount, int16_t type, int16_t side);
