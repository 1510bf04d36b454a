/*
 * Runs small effects held in their own records, each stepped by tick_attached_effects once its 32
 * ms step is due. set_attached_effect stores angle, height and both speeds ten times over, so the
 * stepping works in tenths. An effect with motion 0 counts up to its lifetime, then ends by
 * setting kind -1 or, while repeats remain, starts over lower down. An effect with motion 1 keeps
 * steering its accelerations to stay between height and turning bounds.
 */
#include "world/attached_effects.h"

#include <algorithm>
#include <cstring>

#include "world/pass_clock.h"
#include "world/utilities.h"

namespace {

constexpr int16_t class0_kinds = 30;

using namespace effect_steps;

}  // namespace

// Kinds outside 0–29, and 26 to 29, have one frame; kind 15, for one, has 15.
int16_t small_effect_frame_count(int16_t kind) {
  if (kind < 0 || kind >= class0_kinds) return 1;
  if (kind <= 13) return 8;
  if (kind <= 17) return 15;
  if (kind <= 20) return 12;
  if (kind <= 24) return 6;
  if (kind == 25) return 12;
  return 1;
}

void init_attached_effect(attached_effect_record& e) {
  std::memset(&e, 0, sizeof e);
  e.kind = -1;
}

void set_attached_effect(attached_effect_record& e, int16_t kind, int16_t angle, int16_t height, int16_t turning_speed,
                         int16_t rise_speed, int16_t lifetime, int16_t count, int16_t repeats, int16_t motion,
                         int16_t turn_acceleration, int16_t rise_acceleration) {
  e.kind = kind;
  // Example: height 20 is stored as 200.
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
  e.start_time = loop_now;
  e.next_step_time = loop_now + 32;
}

void set_effect_flags(attached_effect_record& e, int16_t flags) { e.display_flags = flags; }

void remove_visual_effect(attached_effect_record& e) { e.kind = -1; }

void tick_attached_effects(attached_effect_record& e) {
  if (!record_in_use(e) || !time_reached(loop_now, e.next_step_time)) return;
  // The due time moves on from its old value, not from now, so the steps keep a 32 ms grid.
  e.next_step_time += 32;
  e.count = next_count(e.count);
  if (e.motion == 0 && e.count > e.lifetime) {
    if (e.repeats <= 0) {
      remove_visual_effect(e);
      return;
    }
    e.count = 0;
    // Takes back lifetime × rise_speed to pull the effect down for its next round: lifetime 10 at
    // rise speed 30 lowers it by 300.
    e.height = to16(e.height - int32_t{e.lifetime} * e.rise_speed);
    e.repeats = to16(e.repeats - 1);
  }
  // A negative count leaves speeds and place untouched this step.
  if (e.count < 0) return;
  if (e.motion == 1) {
    // A wanderer drifts up and down and turns to and fro inside its bounds.
    if (e.height <= 199)
      e.rise_acceleration = rnd(1, 2);
    else if (e.height > 250)
      e.rise_acceleration = to16(-rnd(1, 2));
    else if (e.rise_acceleration == 0)
      e.rise_acceleration = 2;
    if (e.height < 75 || e.height > 350) e.rise_speed = to16(e.rise_speed * 3 / 4);
    if (e.height < 20) e.rise_speed = to16(std::abs(e.rise_speed));
    if (e.height > 400) e.rise_speed = to16(-std::abs(e.rise_speed));
    if (e.turning_speed >= 51)
      e.turn_acceleration = to16(-rnd(1, 2));
    else if (e.turning_speed < -50)
      e.turn_acceleration = rnd(1, 2);
    else if (e.turn_acceleration == 0)
      e.turn_acceleration = 2;
  }
  // Accelerations change the speeds on every fourth step only.
  if (e.count % 4 == 0) {
    e.rise_speed = to16(e.rise_speed + e.rise_acceleration);
    e.turning_speed = to16(e.turning_speed + e.turn_acceleration);
  }
  e.height = to16(e.height + e.rise_speed);
  e.angle = wrap_angle(int32_t{e.angle} + e.turning_speed);
}
