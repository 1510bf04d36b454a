#pragma once
// Items: the item record (carried, on the floor, stored for another zone, on the cursor), the
// queries on an item's type, descriptions and the current zone's floor-item pool.
#include <cstddef>
#include <cstdint>

#include "world/map_body.h"

// One item wherever it is. Saved raw (floor items, the zone item store, inside creatures).
struct item_record {
  int16_t type;          // item type 0-599; -1 no item
  uint8_t pad2[2];
  map_body body;         // position and boxes while on the floor
  int16_t amount;        // count of a stack, or charges
  uint8_t item_flags;    // bit 0 property, 1 put away, 2 marked for sale, 3-7 bounce counter
  uint8_t enhancement;   // forge enhancement 0 none, 1-10
};
static_assert(sizeof(item_record) == 60);
static_assert(offsetof(item_record, body) == 4);
static_assert(offsetof(item_record, amount) == 56);
static_assert(offsetof(item_record, item_flags) == 58);
static_assert(offsetof(item_record, enhancement) == 59);

inline constexpr int item_type_count = 600;
inline constexpr int floor_item_count = 800;
// Stacks never grow past this by merging.
inline constexpr int max_stack_amount = 30000;

// The current zone's floor items, both layers.
extern item_record floor_items[floor_item_count];

// Construction: type -1, body constructed, amount 0, flags 0, enhancement 0.
void construct_item_record(item_record& item);
// Start-of-run construction of the floor-item pool.
void construct_item_tables();
