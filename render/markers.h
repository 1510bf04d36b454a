#pragma once
// Ground markers: the destination ring and the stains left on the floor. The pool is saved raw
// with a game, so the layout is a file format.
#include <cstddef>
#include <cstdint>

#include "world/map_body.h"

struct marker_record {
  int16_t type;       // -1 free; 2 destination ring; 10-16 stains
  int16_t owner;      // creature slot; -1 none
  map_body body;      // at the marked point, the owner's footprint
  int16_t lifetime;   // steps left; 0 for a stain means it stays
  uint8_t padding_58[2];
};
static_assert(sizeof(marker_record) == 60);
static_assert(offsetof(marker_record, owner) == 2);
static_assert(offsetof(marker_record, body) == 4);
static_assert(offsetof(marker_record, lifetime) == 56);

inline constexpr int marker_slots = 200;
extern marker_record marker_table[marker_slots];

// A free record: type and owner -1, everything else 0.
void init_marker(marker_record& m);
// Frees every marker (start of run, new game, zone entry).
void construct_marker_tables();
