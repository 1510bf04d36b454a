/*
 * Drives the animation and fade records on main-loop milliseconds. start_anim sets an animation
 * going and, when a walk is cut off mid-stride, hands its old frame to a finishing pass.
 * advance_anim first runs that finishing pass, then steps the main animation when its step time
 * comes and reports when a one-shot ends. start_fade begins an eight-step fade that advance_fade
 * counts down and get_fade_alpha turns into an opacity.
 */
#include "world/animation.h"

#include <algorithm>
#include <cstring>

#include "world/pass_clock.h"
#include "world/attached_effects.h"
#include "world/settings.h"
#include "world/creatures.h"
#include "world/map_objects.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

void init_anim(anim_record& a) {
  std::memset(&a, 0, sizeof a);
  a.ended = 1;
  a.step_ms = 120;
  a.next_step_time = anim_always_due;
}

void reset_anim_to_idle(anim_record& a) { start_anim(a, loop_now, 0, 1000, 0, 0, 120); }

bool anim_is_attack(const anim_record& a) { return a.type == 3 || a.type == 4; }

void start_anim(anim_record& a, uint32_t start, int16_t type, int16_t count, int16_t sheet, int16_t mode,
                int32_t step_ms) {
  // A walk stopped mid-stride is eased to a standing frame rather than snapping.
  if (a.type == 1 && a.frame != 0 && a.frame != a.frame_count / 2) {
    // Example: a walk of 8 frames stopped on frame 3 is neither 0 nor 4, so frame 3 is kept for
    // the finishing steps, the first due 50 ms from now.
    a.finishing = 1;
    a.finishing_frame = a.frame;
    a.finishing_count = a.frame_count;
    a.finishing_next_time = loop_now + 50;
  }
  a.type = type;
  a.ended = 0;
  a.frame = 0;
  a.mode = mode;
  a.frame_count = count;
  a.sheet = sheet;
  a.start_time = start;
  a.step_ms = static_cast<int16_t>(step_ms);
  a.next_step_time = start + static_cast<uint32_t>(a.step_ms);
}

bool advance_anim(anim_record& a, uint32_t now) {
  if (a.finishing) {
    // Up to 51 finishing steps of 60 ms run in one call to catch up; while finishing is set the
    // main animation does not step at all.
    for (int i = 0; i < 51 && time_reached(now, a.finishing_next_time); ++i) {
      const int count = a.finishing_count;
      if (a.finishing_frame == 0 || a.finishing_frame == count / 2 || count < 2) {
        a.finishing = 0;
        return false;
      }
      const int h = count / 2;
      // Each step moves toward the nearer standing frame, 0 or count/2: with count 8, frame 3 goes
      // to 4, frame 7 wraps to 0, and frames 1 and 2 walk down to 0.
      if (a.finishing_frame % h > count / 4)
        a.finishing_frame = static_cast<int16_t>((a.finishing_frame + 1) % count);
      else
        a.finishing_frame = static_cast<int16_t>(a.finishing_frame - 1);
      a.finishing_next_time += 60;
      if (now < 1073741u && a.finishing_next_time > 2147483u) a.finishing_next_time = now + 60;
    }
    return false;
  }
  const int count = a.frame_count;
  // Back and forth plays 2 × count frames, so with count 4 the last frame is 7.
  const int last = a.mode == 1 ? 2 * count - 1 : count - 1;
  if ((a.type == 3 || a.type == 8) && a.frame == last) {
    a.ended = 1;
    return true;
  }
  if (a.type == 6 && a.frame >= 8) return true;
  // Type 11 ends on the first call after its frame has moved or its step time has come.
  if (a.type == 11 && (a.frame > 0 || time_reached(now, a.next_step_time))) {
    a.ended = 1;
    return true;
  }
  // A death or hit reaction that has run its course stays on its last frame.
  if ((a.type == 5 && a.frame >= count) || (a.type == 7 && a.frame >= 2 * count)) return false;
  if (!time_reached(now, a.next_step_time)) return false;
  a.frame = static_cast<int16_t>(a.frame + 1);
  // Death stops at count and hit at 2 × count: this returns true once, and later calls stop at the
  // check above.
  if ((a.type == 5 && a.frame == count) || (a.type == 7 && a.frame == 2 * count)) return true;
  // Frame counts come from data: a count below 1 counts as 1.
  const int span = std::max(1, a.mode == 1 ? 2 * count : count);
  // With count 0 the span is 1 and the frame stays 0.
  a.frame = static_cast<int16_t>(a.frame % span);
  a.next_step_time = now + static_cast<uint32_t>(a.step_ms);
  return false;
}

void init_fade(fade_record& f) { std::memset(&f, 0, sizeof f); }
void clear_fade(fade_record& f) { std::memset(&f, 0, sizeof f); }

void start_fade(fade_record& f, int32_t kind, uint32_t step_ms) {
  f.kind = kind;
  f.start_time = loop_now;
  f.steps_left = 8;
  f.step_ms = step_ms;
  f.next_step_time = loop_now + step_ms;
}

bool advance_fade(fade_record& f, int16_t& ended_code) {
  if (f.kind == 0) return false;
  const uint32_t now = loop_now;
  // A fade running 8000 ms or more ends at once with code 0, whatever its kind.
  if (now - f.start_time >= 8000u) {
    f.kind = 0;
    ended_code = 0;
    return true;
  }
  if (!time_reached(now, f.next_step_time)) return false;
  f.steps_left = static_cast<int16_t>(f.steps_left - 1);
  if (f.steps_left > 0) {
    f.next_step_time += f.step_ms;
    return false;
  }
  ended_code = static_cast<int16_t>(f.kind == 2 ? 1 : f.kind == 3 ? 2 : 0);
  f.kind = 0;
  return true;
}

float get_fade_alpha(const fade_record& f) {
  // Fading in rises by eighths: with 6 steps left the alpha is 0.25; kind 0 draws fully opaque.
  if (f.kind == 1) return static_cast<float>(8 - f.steps_left) / 8.0f;
  if (f.kind == 2 || f.kind == 3) return static_cast<float>(f.steps_left) / 8.0f;
  return 1.0f;
}
