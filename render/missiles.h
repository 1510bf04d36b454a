#pragma once
// Missiles in flight: arrows, bolts, thrown things and spell projectiles. The pool is saved raw
// with a game, so the record's layout is a file format.
#include <cstddef>
#include <cstdint>

#include "world/map_body.h"

struct missile_record {
  int16_t type;            // projectile type; -1 free
  int16_t homing_target;   // who-id flown at; -1 a fixed point
  int16_t frame;           // below 0: start delay in ticks still to wait; from 0 the frame
  int16_t tick;            // flight ticks so far
  int16_t unused_8;        // always -1
  uint8_t padding_10[2];
  int32_t target_x;        // world units
  int32_t target_y;
  int16_t direction;       // eight-way launch direction, or a signed angle for turning flights
  uint8_t padding_22[2];
  map_body body;
  uint32_t launch_time;    // clock time of the launch
  int32_t start_x;         // world units
  int32_t start_y;
  int16_t height;          // pixels above the ground
  int16_t height_change;   // extra height of the arc
  uint8_t unused_92[6];
  uint8_t padding_98[2];
};
static_assert(sizeof(missile_record) == 100);
static_assert(offsetof(missile_record, homing_target) == 2);
static_assert(offsetof(missile_record, frame) == 4);
static_assert(offsetof(missile_record, tick) == 6);
static_assert(offsetof(missile_record, unused_8) == 8);
static_assert(offsetof(missile_record, target_x) == 12);
static_assert(offsetof(missile_record, target_y) == 16);
static_assert(offsetof(missile_record, direction) == 20);
static_assert(offsetof(missile_record, body) == 24);
static_assert(offsetof(missile_record, launch_time) == 76);
static_assert(offsetof(missile_record, start_x) == 80);
static_assert(offsetof(missile_record, start_y) == 84);
static_assert(offsetof(missile_record, height) == 88);
static_assert(offsetof(missile_record, height_change) == 90);
static_assert(offsetof(missile_record, unused_92) == 92);

inline constexpr int missile_slots = 200;
extern missile_record missile_table[missile_slots];

// A free record: type -1, the unused word -1, everything else 0.
void init_missile(missile_record& m);
// Frees every missile (start of run, new game, zone entry).
void construct_missile_tables();
