#pragma once
// Special effects and floating texts: animated spell flashes, speech bubbles and the numbers
// that rise over creatures. The pool is saved raw with a game, so the layout is a file format.
#include <cstddef>
#include <cstdint>

#include "world/map_body.h"

struct sfx_record {
  int16_t type;   // 0-255 an effect type; 1000 a bubble; 1001-1005 a text in colour 0-4; -1 free
  int16_t owner;  // who-id the effect belongs to; -1 none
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

inline bool record_in_use(const sfx_record& s) { return s.type >= 0; }
// The first free record of the pool, or null when all 500 are in use.
sfx_record* first_free_sfx();

// In use and not a bubble or floating text.
bool sfx_is_animation(const sfx_record& s);
// Fills the record (nothing when it is in use). Types 0-255 are effects at (x, y) in world
// units; 1000 a bubble; 1001-1005 a floating text. Texts are cut to 39 characters.
void make_sfx(sfx_record& s, int16_t type, int16_t owner, int32_t x, int32_t y, int16_t count, const char* text,
              int16_t rise, int16_t mode);
// One step when due: texts rise and end after 20 steps, effects run their frames, sound and
// area action.
void tick_sfx(sfx_record& s, uint32_t now);
// The screen box from the body, raised by the rise.
void place_sfx(sfx_record& s);
void remove_sfx(sfx_record& s);
void draw_sfx(sfx_record& s);
// Where a floating text's words stand this frame; an empty rectangle for anything else.
short_rect floating_text_rect(const sfx_record& s);
// Some floating text's words cross the rectangle.
bool rect_crosses_floating_text(const short_rect& r);
// Count effects of the type on a creature or map object (spread 0-3 places and raises them).
void run_sfx_on_who(int16_t who, int16_t sfx_type, int16_t count, int16_t spread);
void clear_sfx();
// An effect in use whose type acts on the creatures around it (combat waits for these).
bool sfx_actions_pending();
// Frees every record of the owner and type.
void remove_who_sfx(int16_t who, int16_t type);
// The effects of an owner that is gone stay where they are, owned by no one.
void disown_sfx(int16_t who);
// Floating "%d" over a present creature, colour 0-4.
void run_number_on_char(int16_t slot, int16_t number, int16_t colour);
// Floating text over a present creature; 40 characters or more are refused with a message.
void run_text_on_char(int16_t slot, const char* text, int16_t colour);
// "%s%d%s", or "%s%s" when the number is -1.
void run_num_text_on_char(int16_t slot, const char* prefix, int16_t number, const char* suffix, int16_t colour);
// Draws the animated effects owned by `who` that lie in front of the owner's world box (or,
// with in_front false, the others). True when any was drawn.
bool draw_owned_sfx(int16_t who, const int_rect& owner_box, bool in_front);
