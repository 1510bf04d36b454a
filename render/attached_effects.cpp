/*
 * Fills, flags and clears the effect records attached to creatures. A kind of -1 marks a record as
 * holding no effect, both after init_attached_effect and after remove_visual_effect.
 */
#include "render/attached_effects.h"

#include <cstring>

#include "rules/main_loop.h"
#include "world/stand_ins.h"

void init_attached_effect(attached_effect_record& e) {
  std::memset(&e, 0, sizeof e);
  e.kind = -1;
}

void set_attached_effect(attached_effect_record& e, int16_t kind, int16_t angle, int16_t height,
                         int16_t turning_speed, int16_t rise_speed, int16_t lifetime,
                         int16_t count, int16_t repeats, int16_t motion,
                         int16_t turn_acceleration, int16_t rise_acceleration) {
  e.kind = kind;
  // Angle, height and both speeds are stored tenfold (an angle of 45 is kept as 450), so each must
  // lie within ±3276 to fit in 16 bits.
  e.angle = static_cast<int16_t>(angle * 10);
  e.height = static_cast<int16_t>(height * 10);
  e.turning_speed = static_cast<int16_t>(turning_speed * 10);
  e.rise_speed = static_cast<int16_t>(rise_speed * 10);
  e.lifetime = lifetime;
  e.count = count;
  e.repeats = repeats;
  e.motion = motion;
  e.turn_acceleration = turn_acceleration;
  e.rise_acceleration = rise_acceleration;
  // Timing starts at the main loop's current time, and the first step falls 32 units after it.
  e.start_time = loop_now;
  e.next_step_time = loop_now + 32;
}

void set_effect_flags(attached_effect_record& e, int16_t flags) { e.display_flags = flags; }

void remove_visual_effect(attached_effect_record& e) { e.kind = -1; }
