#pragma once
// Small worlds for tests of creatures, items and map objects: the whole world reset, then a
// few hand-made creatures and items.
#include <cstdint>

#include "world/creatures.h"
#include "world/items.h"

namespace test_support {

// construct_global_tables() and nothing else.
void reset_world();
// Puts a standing creature of the type into a slot: in the party and on the current layer for
// slots 0-7, with the type's set-up done. Its health is its maximum.
creature_record& make_creature(int16_t slot, int16_t type = 0, int16_t role = -1);
// make_creature, with a 64-unit footprint whose top-left corner is at (x, y) (world units), the
// attitude given and no target.
creature_record& place_creature(int16_t slot, int32_t x, int32_t y, int16_t attitude, int16_t type = 0);
// A constructed item of the type with the amount given.
item_record make_item(int16_t type, int16_t amount = 0);

}  // namespace test_support
