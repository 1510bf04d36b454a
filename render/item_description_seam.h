#pragma once
// Seam: drawing an item's cell describes the item when the mouse rests on it. The cells are
// drawn here; the description (its value, weight, charges, requirements, bonuses and the ability
// as the ability engine tells it) is the rules', reached through this table only, which the rules
// fill at the start of run (fill_item_description_seam, rules/item_descriptions.h).
#include <cstdint>

#include "world/geometry.h"

struct item_record;

struct item_description_seam_table {
  // The hover description of the item when the mouse rests in rect (relative to the window
  // origin); true when it was placed. The creature is a slot or -1. Unfilled, no item is
  // described: the cell is drawn without its mouseover box.
  bool (*describe_hover)(const item_record& item, point window_origin, const short_rect& rect, bool show_requirements,
                         int16_t creature, int16_t side) = [](const item_record&, point, const short_rect&, bool,
                                                              int16_t, int16_t) { return false; };
};

extern item_description_seam_table item_description_seam;
