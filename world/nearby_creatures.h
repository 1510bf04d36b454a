#pragma once
// Which creatures of the current layer stand near a point, without measuring every slot. The
// movement step asks this of every due object 31 times a second; with a full zone most of
// them have nobody near, and measuring all 230 creatures for each of 600 objects was most of
// the world tick.
#include <cstdint>

#include "world/map_body.h"

// A snapshot of the creatures on the current layer, bucketed by where they stand in squares of
// `nearby_bucket_units` world units. A snapshot goes stale as soon as anything may move a
// creature or change the layer (a script run); the owner takes a new one then.
// Taking one costs a clear of the bucket heads and one link per creature, so it can be taken
// again after every script run.
struct nearby_creatures {
  static constexpr int32_t bucket_units = 512;  // 2 tiles
  static constexpr int side = 64;               // 64 x 512 = the 32768 units of a zone
  int16_t head[side * side];                    // first creature slot of each bucket, -1 none
  int16_t next[creature_slot_count];            // the next slot in the same bucket, -1 none
  int32_t x[creature_slot_count];
  int32_t y[creature_slot_count];
  int16_t count = 0;
};

// Takes the snapshot: every creature for which `char_on_current_layer` holds.
void gather_nearby_creatures(nearby_creatures& n);

// Whether some creature of the snapshot stands within `units` world units of (x, y) by the
// game's approximate distance (`dist_approx`), the test of an object's "anyone within r tiles"
// search. The answer is the one a scan of every creature gives.
bool any_nearby_creature_within(const nearby_creatures& n, int32_t x, int32_t y, int32_t units);
