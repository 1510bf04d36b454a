#pragma once
// Drawing map objects and items: the object drawer of the draw list (with its animation's
// frame, its light and its owned special effects), its debug number, floor items, and the item
// icons of the inventory's ground cells and the shop's rows.
#include <cstdint>

#include "world/geometry.h"

struct map_object_record;
struct item_record;

// The object in normal mode (its own tint) or highlighted (additive, the caller's tint). Marks
// the object seen once it is in the party's view.
void draw_object(map_object_record& o, bool highlight);
// "Num = %d" with its slot in its box (debug drawing).
void draw_object_debug_number(const map_object_record& o);
// The column of the object's picture the drawer shows (exposed for tests).
int16_t get_object_icon_column(const map_object_record& o);
// A floor item on the map, turning while it bounces.
void draw_floor_item(item_record& item);
// The item held on the mouse: its inventory icon in the 36 x 36 box whose top-left corner is
// the screen point (x, y), moved to lie inside the game area.
void draw_dragged_item(item_record& item, int16_t x, int16_t y);
// An item's inventory icon scaled into dest (screen pixels), with its picture's effects: the
// button bar's weapon and Quick Use items, drawn above the buttons' labels.
void draw_item_icon(const item_record& item, const short_rect& dest);
// An item's icon in a 36 x 36 cell of a window: layout 0 the inventory's ground and junk-bag
// cells (with the amount, the sell price in the shop and the hover description with
// requirements for the creature), layout 1 the shop's rows.
void draw_item_in_cell(const short_rect& window, item_record& item, const short_rect& cell, int16_t layout,
                       int16_t creature);
