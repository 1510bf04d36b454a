#pragma once
// Seam: drawing an item's cell describes the item when the mouse rests on it. The lines of an
// item's mouseover description: its value, weight, charges, requirements, bonuses and the
// ability as the ability engine describes it.
#include <cstdint>

#include "world/geometry.h"

struct item_record;

// Describes the item; colour kind 0 normally, 4 for the "Currently Using" comparison. The
// creature is a slot or -1.
void describe_item(const item_record& item, bool show_requirements, int16_t creature,
                   int16_t colour);
// The hover description when the mouse rests in rect (relative to the window origin).
bool describe_item_hover(const item_record& item, point window_origin, const short_rect& rect,
                         bool show_requirements, int16_t creature, int16_t side);

