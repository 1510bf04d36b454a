#pragma once
// Ground markers: the destination ring and the stains left on the floor. The pool is saved raw
// with a game, so the layout is a file format.
#include <cstddef>
#include <cstdint>

#include "world/map_body.h"

struct marker_record {
  int16_t type;      // -1 free; 2 destination ring; 10-16 stains
  int16_t owner;     // creature slot; -1 none
  map_body body;     // at the marked point, the owner's footprint
  int16_t lifetime;  // steps left; 0 for a stain means it stays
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

inline bool record_in_use(const marker_record& m) { return m.type >= 0; }
// The screen box from the body.
void place_marker(marker_record& m);
// Fills the record when it is free: at (x, y) on a square footprint of the box's width, a
// 64 x 44 ring for type 2, a stain (template 34's cell) for types 10-16; lifetime in steps.
void set_marker(marker_record& m, int16_t type, int32_t x, int32_t y, const int_rect& box, int16_t owner,
                int16_t lifetime);
// Frees the owner's markers, then sets one in the first free record.
void make_marker(int16_t type, int32_t x, int32_t y, const int_rect& box, int16_t owner, int16_t lifetime);
// A marker of the creature's size at (x, y), for a creature on the current layer.
void place_ground_marker(int16_t slot, int32_t x, int32_t y, int16_t type, int16_t lifetime);
void remove_char_markers(int16_t slot);
// One step of every marker: lifetimes run down, a destination ring at 0 is freed.
void update_ground_markers();
void draw_marker(marker_record& m);
// The destination ring's pulse: which of its four pictures shows (0-3).
int16_t marker_pulse_frame(const marker_record& m);
// The opacity a marker is drawn at.
float marker_alpha(const marker_record& m);
