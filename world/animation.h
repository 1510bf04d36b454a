#pragma once
// Animation and fade states carried by every creature and map object. Both records sit inside
// records that are saved byte for byte, so their layouts are part of the save format.
#include <cstddef>
#include <cstdint>

// Which animation runs, on which frame and at what pace. Times are main-loop milliseconds.
struct anim_record {
  int16_t type;   // 0 idle, 1 walk, 3/4 attack, 5 death, 6 fading in, 7 hit, 8 one-shot
  int16_t ended;  // a one-shot animation (3, 8, 11) has ended
  int16_t frame;
  int16_t mode;  // 0 forward, 1 back and forth
  int16_t frame_count;
  int16_t finishing;  // an interrupted walk cycle is being brought to a standing frame
  int16_t finishing_frame;
  int16_t finishing_count;
  uint32_t finishing_next_time;
  int16_t sheet;  // sprite sheet or row the drawer uses
  uint8_t pad22[2];
  uint32_t start_time;
  int32_t step_ms;
  uint32_t next_step_time;  // 0xFFFFFFFE is always due
};
static_assert(sizeof(anim_record) == 36);
static_assert(offsetof(anim_record, ended) == 2);
static_assert(offsetof(anim_record, frame) == 4);
static_assert(offsetof(anim_record, mode) == 6);
static_assert(offsetof(anim_record, frame_count) == 8);
static_assert(offsetof(anim_record, finishing) == 10);
static_assert(offsetof(anim_record, finishing_frame) == 12);
static_assert(offsetof(anim_record, finishing_count) == 14);
static_assert(offsetof(anim_record, finishing_next_time) == 16);
static_assert(offsetof(anim_record, sheet) == 20);
static_assert(offsetof(anim_record, start_time) == 24);
static_assert(offsetof(anim_record, step_ms) == 28);
static_assert(offsetof(anim_record, next_step_time) == 32);

// A fade in or out over eight steps.
struct fade_record {
  int32_t kind;  // 0 none, 1 fade in, 2 fade out then move, 3 fade out then remove
  int16_t unused4;
  int16_t unused6;
  int16_t unused8;
  uint8_t pad10[2];
  uint32_t start_time;
  uint32_t step_ms;
  uint32_t next_step_time;
  int16_t steps_left;
  uint8_t pad26[2];
};
static_assert(sizeof(fade_record) == 28);
static_assert(offsetof(fade_record, unused4) == 4);
static_assert(offsetof(fade_record, unused8) == 8);
static_assert(offsetof(fade_record, start_time) == 12);
static_assert(offsetof(fade_record, step_ms) == 16);
static_assert(offsetof(fade_record, next_step_time) == 20);
static_assert(offsetof(fade_record, steps_left) == 24);

inline constexpr uint32_t anim_always_due = 0xFFFFFFFEu;

// Fresh record: idle, ended, 120 ms a frame, next step always due.
void init_anim(anim_record& a);
// Idle (type 0, 1000 frames, sheet 0, forward, 120 ms) started now.
void reset_anim_to_idle(anim_record& a);
bool anim_is_attack(const anim_record& a);
// Starts an animation; a walk interrupted mid-stride is handed to the finishing steps first.
void start_anim(anim_record& a, uint32_t start, int16_t type, int16_t count, int16_t sheet, int16_t mode,
                int32_t step_ms);
// Steps the animation at most one frame; true when a one-shot animation has just ended.
bool advance_anim(anim_record& a, uint32_t now);

void init_fade(fade_record& f);
void clear_fade(fade_record& f);
void start_fade(fade_record& f, int32_t kind, uint32_t step_ms);
// Steps the fade; true when it ended, with the ended code 0 (fade in), 1 (kind 2) or 2 (kind 3).
bool advance_fade(fade_record& f, int16_t& ended_code);
float get_fade_alpha(const fade_record& f);
