#pragma once
// Shop stock set-up: the 100 shops of the party record are stocked from a fixed table of
// templates the first time a shop is needed (the shop screen, the sell mode of the inventory).
#include <cstdint>

inline constexpr int shop_template_values = 25;

// Value i of the fixed template of a shop: count x 1000 + item type for a limited count, a value
// below 1000 an unlimited supply of that item type, -1 nothing (also for a shop outside 0-99 or
// a value outside 0-24). A row that starts with -1 stocks nothing.
int16_t shop_template_value(int shop, int i);

// Every shop whose first entry is empty, whose stocked flag is below 0 and whose template row
// starts with a value of 0 or more takes its template's 25 values as its first 25 entries
// ((count - 1) x 1000 + type, 28000 + type unlimited, -1 nothing) and is marked stocked. Each
// shop is stocked once per game; entries 25-74 are not touched.
void init_shop_stocks();
