#pragma once
// The lines of an item's mouseover description: its value, weight, charges, requirements,
// bonuses and the ability as the ability engine describes it. The item cells drawn below the
// rules reach it through render/item_description_seam.h.
#include <cstdint>

#include "world/geometry.h"

struct item_record;

// Describes the item; colour kind 0 normally, 4 for the "Currently Using" comparison. The
// creature is a slot or -1.
void describe_item(const item_record& item, bool show_requirements, int16_t creature, int16_t colour);
// The hover description when the mouse rests in rect (relative to the window origin).
bool describe_item_hover(const item_record& item, point window_origin, const short_rect& rect, bool show_requirements,
                         int16_t creature, int16_t side);
// The same with a line of its own said of the hovered item (the sell screen's price), written
// under its description and before the "Currently Using:" comparison.
bool describe_item_hover(const item_record& item, point window_origin, const short_rect& rect, bool show_requirements,
                         int16_t creature, int16_t side, const char* own_line);

// Start of run: the item cells drawn below the rules (render/item_description_seam.h) describe
// their items through describe_item_hover.
void fill_item_description_seam();
