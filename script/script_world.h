#pragma once
// What the script engine reads of the world: the message log, the utilities, the creature and
// map-object tables, and the slot ranges that every owner and argument is checked against.
#include <cstdint>

#include "world/map_body.h"

// Slot ranges of the creature and map-object tables.
inline bool creature_slot_in_range(int slot) { return slot >= 0 && slot < creature_slot_count; }
inline bool object_slot_in_range(int slot) { return slot >= 0 && slot < map_object_slot_count; }
