#pragma once
// Special effects and floating texts: animated spell flashes, speech bubbles and the numbers
// that rise over creatures. The pool is saved raw with a game, so the layout is a file format.
#include <cstddef>
#include <cstdint>

#include "world/map_body.h"

struct sfx_record {
  int16_t type;             // 0-255 an effect type; 1000 a bubble; 1001-1005 a text in colour 0-4; -1 free
  int16_t owner;            // who-id the effect belongs to; -1 none
  map_body body;
  char text[40];            // NUL-terminated text of a bubble or floating text
  uint32_t next_step_time;  // clock time of the next step
  int16_t count;            // step counter; negative = steps to wait; for effects the frame
  int16_t mode;             // 1 rises; 2 and 3 fall; 3 and 4 draw additively
  int16_t rise;             // pixels above the ground point
  int16_t unused_106;
  int16_t unused_108;
  int16_t unused_110;
};
static_assert(sizeof(sfx_record) == 112);
static_assert(offsetof(sfx_record, owner) == 2);
static_assert(offsetof(sfx_record, body) == 4);
static_assert(offsetof(sfx_record, text) == 56);
static_assert(offsetof(sfx_record, next_step_time) == 96);
static_assert(offsetof(sfx_record, count) == 100);
static_assert(offsetof(sfx_record, mode) == 102);
static_assert(offsetof(sfx_record, rise) == 104);
static_assert(offsetof(sfx_record, unused_110) == 110);

inline constexpr int sfx_slots = 500;
extern sfx_record sfx_table[sfx_slots];

// A free record: type and owner -1, everything else 0.
void init_sfx(sfx_record& s);
// Frees every effect (start of run, new game, zone entry).
void construct_sfx_tables();
