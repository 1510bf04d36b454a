#pragma once
// Seam: the combat grid's drawing aims the held ability at the mouse's cell and asks the ability
// engine which cells it would affect, to mark them. The grid is drawn here, below the rules that
// hold the engine; it reaches the engine through this table only, which the rules fill at the
// start of run (fill_area_aim_seam, rules/ability_targeting.h).
#include <cstdint>

struct area_aim_seam_table {
  // The held ability's target point (world units). Unfilled, nothing is aimed.
  void (*set_target)(int32_t x, int32_t y) = [](int32_t, int32_t) {};
  // Whether one of the held ability's area or cone slots reaches the combat cell (cell
  // coordinates, 128 units). Unfilled, none does: the grid is drawn as with no ability held.
  bool (*affects_cell)(int32_t cx, int32_t cy) = [](int32_t, int32_t) { return false; };
};

extern area_aim_seam_table area_aim_seam;
