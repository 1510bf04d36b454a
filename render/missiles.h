#pragma once
// Missiles in flight: arrows, bolts, thrown things and spell projectiles. The pool is saved raw
// with a game, so the record's layout is a file format.
#include <cstddef>
#include <cstdint>

#include "world/map_body.h"

struct missile_record {
  int16_t type;           // projectile type; -1 free
  int16_t homing_target;  // who-id flown at; -1 a fixed point
  int16_t frame;          // below 0: start delay in ticks still to wait; from 0 the frame
  int16_t tick;           // flight ticks so far
  int16_t unused_8;       // always -1
  uint8_t padding_10[2];
  int32_t target_x;  // world units
  int32_t target_y;
  int16_t direction;  // eight-way launch direction, or a signed angle for turning flights
  uint8_t padding_22[2];
  map_body body;
  uint32_t launch_time;  // clock time of the launch
  int32_t start_x;       // world units
  int32_t start_y;
  int16_t height;         // pixels above the ground
  int16_t height_change;  // extra height of the arc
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

// A pool record is in use while its first field (type or kind) is 0 or more.
inline bool record_in_use(const missile_record& m) { return m.type >= 0; }
// The first free record of the pool, or null when all 200 fly.
missile_record* first_free_missile();

void remove_missile(missile_record& m);
// The screen box from the body, raised by the height, the arc and 4 pixels.
void place_missile(missile_record& m);
// Fills the record (nothing when it is in use): a missile of the projectile type from the
// source body (or from beside the target point without one) toward (tx, ty), world units;
// homing is a who-id (-1 a fixed point), extra_height pixels, delay in 16-ms ticks.
void launch_missile(missile_record& m, int16_t type, int32_t tx, int32_t ty, const map_body* source, int16_t homing,
                    int16_t extra_height, int16_t delay);
// A trail missile shed by the missile in slot source_slot (trail types fly 3 or above).
void spawn_missile_trail(missile_record& m, int16_t source_slot, int16_t trail_type);
// One 16-ms flight tick.
void move_missile(missile_record& m);
void draw_missile(missile_record& m);
// Count missiles from the centre to points radius tiles away, within a quarter turn of the aim
// point when one is given. Also the impact spray of missiles.
void spray_missiles(point centre, int16_t type, int16_t count, int16_t radius, const point* aim);
// A missile circling out from the centre; turning 0 as rolled, 1 reversed, 2 at random.
void launch_spiral_missile(int32_t cx, int32_t cy, int16_t type, int16_t homing, int16_t radius, int16_t turning);
// Count missiles falling on random spots within radius tiles of the centre.
void rain_missiles(int32_t cx, int32_t cy, int16_t count, int16_t type, int16_t homing, int16_t radius);
// The eight-way direction (0 up, counter-clockwise) of a 64-direction index.
int16_t direction_to_eight(int16_t d);
