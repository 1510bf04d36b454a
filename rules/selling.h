#pragma once
// Selling an item from a party member's slots to a shop, and the junk bag: a party-wide bag of
// up to 800 items (row 99 of the zone item store, so saved with the game) that the player fills
// from the inventory and sells off in one go. The bag is always compact: its items fill slots
// 0 to n - 1.
#include <cstdint>

#include "world/items.h"

inline constexpr int junk_bag_size = 800;

// Sells `amount` units (at most the stack) of the item in item slot `item_slot` (0-54) of
// party member or creature c; a shop 0-99 takes the units back into its stock (-1 none). The
// coins go to the party.
void sell_item_to_shop(int16_t c, int16_t item_slot, int16_t amount, int16_t shop, bool show);
// Copies the item into the first empty slot; false when the bag is full.
bool add_to_junk_bag(const item_record& item);
// Empties slot n (0-799) and closes the gap.
void remove_from_junk_bag(int16_t n);
void compact_junk_bag();
// A copy of slot n; an empty item for a slot outside 0-799.
item_record get_junk_bag_item(int16_t n);
// Sells every item worth something; the coins earned (counted in 32 bits: a full bag can be
// worth far more than a 16-bit total holds).
int32_t sell_junk_bag();
