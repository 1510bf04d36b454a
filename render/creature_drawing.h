#pragma once
// Drawing creatures on the map: the sprite chosen from the animation, facing and statuses,
// tinted by statuses and light, scaled and mirrored, with the selection plate, the attached
// effects and owned special effects around it and the health bar in combat; the light around a
// party member on dark layers, the hover and debug labels, and the talk window's portrait.
#include <cstdint>

#include "world/geometry.h"

// Modes of draw_creature.
constexpr int16_t creature_draw_normal = 0;      // the draw list
constexpr int16_t creature_draw_highlight = 1;   // under the mouse, again after the zone
constexpr int16_t creature_draw_bar_on_top = 2;  // the combat bar from the off-screen pass
constexpr int16_t creature_draw_bar = 3;         // the combat bar at the creature's depth

void draw_creature(int16_t slot, int16_t mode);
void draw_creature_light(int16_t slot);
void draw_creature_hover_label(int16_t slot);
// The same moved down by `lower` pixels from its place under the creature; and the box its lines
// take there (empty for a creature that draws none), so that the labels of creatures standing
// close can be stacked rather than written over one another.
void draw_creature_hover_label_lowered(int16_t slot, int16_t lower);
short_rect get_creature_hover_label_rect(int16_t slot, int16_t lower);
// Debug lines: "Num = %d" (when number is 0 or more), the action, the animation, the target.
void draw_creature_debug_label(int16_t slot, int16_t number);
// Whether the creature's picture, where the map draws it now, shows a pixel at the screen
// point (a see-through pixel of its cell does not count).
bool creature_shows_at(int16_t slot, int32_t x, int32_t y);
// The creature's standing picture framed inside the window (the talk window).
void draw_char_portrait(int16_t slot, const short_rect& window);

// The sheet, cell and mirror the drawer picks for a creature (exposed for tests).
struct creature_cell {
  int16_t sheet = 0;
  int16_t row = 0;
  int16_t column = 0;
  int16_t mirror = 0;
  uint8_t dying_faded = 0;  // dying without dying frames: faded out instead
};
creature_cell choose_creature_cell(int16_t slot);
