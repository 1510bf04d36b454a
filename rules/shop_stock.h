#pragma once
// Shop stock set-up: the 100 shops of the party record are stocked from a fixed table of
// templates the first time a shop is needed (the shop screen, the sell mode of the inventory).
#include <cstdint>

inline constexpr int shop_template_values = 25;

// The campaign's own shop file in the data folder: 100 rows of 25 little-endian int16 values in
// the template form below, filling the rows the game's table leaves empty (row s for shop s).
constexpr const char* shop_file_name = "Dv2ShopData.dat";
// Reads the shop file into the campaign rows (all -1 first). A missing file leaves every
// campaign row empty; a short file is reported in red and ignored; a value whose item type is
// outside 0-599 or whose count is outside 1-20 is reported in red and left out (-1).
void load_shop_templates();

// Value i of the template of a shop: count x 1000 + item type for a limited count, a value
// below 1000 an unlimited supply of that item type, -1 nothing (also for a shop outside 0-99 or
// a value outside 0-24). The game's fixed rows come first; a row they leave empty comes from the
// campaign's shop file. A row that starts with -1 stocks nothing.
int16_t shop_template_value(int shop, int i);

// Loads the shop file (load_shop_templates); then every shop whose first entry is empty, whose stocked flag is below 0
// and whose template row starts with a value of 0 or more takes its template's 25 values as its first 25 entries
// ((count - 1) x 1000 + type, 28000 + type unlimited, -1 nothing) and is marked stocked. Each
// shop is stocked once per game; entries 25-74 are not touched.
void init_shop_stocks();
