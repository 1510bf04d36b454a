#pragma once
// Small sprites that circle or hover around a creature (sparkles, glows, status auras). Thirty
// of them live inside every creature and map object record and are saved raw with it.
#include <cstddef>
#include <cstdint>

#include "world/geometry.h"
#include "world/utilities.h"

// The step arithmetic shared by the effects stepped here and the particles the drawing steps:
// counts that start over, dice, 16-bit cuts and angles in tenths of a degree.
namespace effect_steps {
// Counts run from 0 to this and start over.
inline constexpr int16_t count_wrap = 30000;
inline int16_t to16(int64_t v) { return static_cast<int16_t>(v); }
inline int16_t rnd(int16_t low, int16_t high) { return get_ran(1, low, high); }
inline int16_t next_count(int16_t c) { return c >= count_wrap ? 0 : to16(c + 1); }
inline int16_t wrap_angle(int32_t a) { return to16(((a % 3600) + 3600) % 3600); }
}  // namespace effect_steps

struct attached_effect_record {
  int16_t kind;           // -1 free; kind / 1000 the class (0 small, 1 large, 2 ring)
  int16_t motion;         // 0 runs its lifetime and repeats, 1 wanders
  int16_t display_flags;  // 1 spin, 2 grow, 4 shrink, 8 fade out, 16 fade in
  int16_t angle;          // tenths of a degree 0-3599
  int16_t height;         // tenths of a pixel above the owner's ground point
  int16_t turn_acceleration;
  int16_t turning_speed;  // tenths of a degree per step
  int16_t rise_acceleration;
  int16_t rise_speed;  // tenths of a pixel per step
  int16_t lifetime;    // steps
  int16_t repeats;
  int16_t count;  // steps so far; negative = steps to wait before it shows
  uint32_t start_time;
  uint32_t next_step_time;  // next 32-ms step
};
static_assert(sizeof(attached_effect_record) == 32);
static_assert(offsetof(attached_effect_record, kind) == 0);
static_assert(offsetof(attached_effect_record, motion) == 2);
static_assert(offsetof(attached_effect_record, display_flags) == 4);
static_assert(offsetof(attached_effect_record, angle) == 6);
static_assert(offsetof(attached_effect_record, height) == 8);
static_assert(offsetof(attached_effect_record, turn_acceleration) == 10);
static_assert(offsetof(attached_effect_record, turning_speed) == 12);
static_assert(offsetof(attached_effect_record, rise_acceleration) == 14);
static_assert(offsetof(attached_effect_record, rise_speed) == 16);
static_assert(offsetof(attached_effect_record, lifetime) == 18);
static_assert(offsetof(attached_effect_record, repeats) == 20);
static_assert(offsetof(attached_effect_record, count) == 22);
static_assert(offsetof(attached_effect_record, start_time) == 24);
static_assert(offsetof(attached_effect_record, next_step_time) == 28);

inline constexpr int attached_effect_slots = 30;

// Frames of a small (class 0) sprite kind 0-29 on interface picture 134; 1 for others.
int16_t small_effect_frame_count(int16_t kind);

// A free record (kind -1, all else 0).
void init_attached_effect(attached_effect_record& e);
// Fills the record; angle, height and the two speeds are given in whole units and stored x 10.
void set_attached_effect(attached_effect_record& e, int16_t kind, int16_t angle, int16_t height, int16_t turning_speed,
                         int16_t rise_speed, int16_t lifetime, int16_t count, int16_t repeats, int16_t motion,
                         int16_t turn_acceleration, int16_t rise_acceleration);
void set_effect_flags(attached_effect_record& e, int16_t flags);
void remove_visual_effect(attached_effect_record& e);

inline bool record_in_use(const attached_effect_record& e) { return e.kind >= 0; }
// One 32-ms step when due: motion 0 runs its lifetime and repeats, motion 1 wanders.
void tick_attached_effects(attached_effect_record& e);
