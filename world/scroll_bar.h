#pragma once
// A vertical scroll bar's state: where it stands, how many lines its list has and which one
// shows first. The message log moves its bar on every new line, so the state lives down here;
// drawing a bar and taking its clicks belong to the screens (ui/widgets.h).
#include <cstdint>

#include "world/geometry.h"

constexpr int16_t scroll_bar_width = 14;
// The arrows are the top and bottom 14 px of the bar; the track lies between them.
constexpr int16_t scroll_arrow_height = 14;

struct scroll_bar {
  uint8_t shown = 0;  // drawn and clicked only when 1
  short_rect bar{};
  short_rect up_arrow{};
  short_rect down_arrow{};
  int16_t visible_lines = 0;  // lines the list shows at once
  int16_t line_count = 0;     // lines the list has
  int16_t position = 0;       // first shown line, 0 .. count - visible
};

// Hidden, rectangles cleared, visible lines, count and position 0.
void init_scroll_bar(scroll_bar& s);
// Shows the bar at (left, top), height px high, over `count` lines of which `visible` show at
// once, at `position` (clamped). A negative count counts as 0 and fewer than one visible line
// as one, so that a page always moves forward.
void place_scroll_bar(scroll_bar& s, int16_t left, int16_t top, int16_t height, int16_t count, int16_t visible,
                      int16_t position);
// Moves the bar without touching its lines: 14 px wide, the arrows its top and bottom 14 px.
void place_scroll_bar_at(scroll_bar& s, int16_t left, int16_t top, int16_t height);
// Shown bars only: a new line count (negative counts as 0), the position clamped again.
void set_scroll_bar_count(scroll_bar& s, int16_t count);
// Shown bars only: 0 when the visible lines cover the count or the value is negative, else at
// most count - visible.
void set_scroll_bar_pos(scroll_bar& s, int32_t position);
// -1 for a hidden bar, 0 when the visible lines cover the count, else the position.
int16_t get_scroll_bar_pos(const scroll_bar& s);
// Whether the bar has more lines than it shows (its active faces and thumb are drawn).
bool scroll_bar_active(const scroll_bar& s);
// The highest position: lines less visible lines.
int32_t scroll_range(const scroll_bar& s);
