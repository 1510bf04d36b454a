/*
 * Keeps a bar's numbers consistent. Placing sets the rectangles and counts, then clamps the
 * position through set_scroll_bar_pos, and a new count clamps it again. On a hidden bar, count and
 * position changes do nothing.
 */
#include "world/scroll_bar.h"

#include <algorithm>

void init_scroll_bar(scroll_bar& s) { s = scroll_bar{}; }

void place_scroll_bar(scroll_bar& s, int16_t left, int16_t top, int16_t height, int16_t count, int16_t visible,
                      int16_t position) {
  s.shown = 1;
  place_scroll_bar_at(s, left, top, height);
  s.line_count = std::max<int16_t>(count, 0);
  s.visible_lines = std::max<int16_t>(visible, 1);
  s.position = 0;
  set_scroll_bar_pos(s, position);
}

void place_scroll_bar_at(scroll_bar& s, int16_t left, int16_t top, int16_t height) {
  // A negative height counts as 0. The sum is taken in 32 bits. For example, top 100 and height
  // 200 give a bar from 100 to 300, with the down arrow from 286 to 300.
  const int32_t bottom = top + std::max<int32_t>(height, 0);
  s.bar = corners(left, top, left + scroll_bar_width, bottom);
  s.up_arrow = corners(left, top, left + scroll_bar_width, top + scroll_arrow_height);
  s.down_arrow = corners(left, bottom - scroll_arrow_height, left + scroll_bar_width, bottom);
}

void set_scroll_bar_count(scroll_bar& s, int16_t count) {
  if (!s.shown) return;
  s.line_count = std::max<int16_t>(count, 0);
  set_scroll_bar_pos(s, s.position);
}

void set_scroll_bar_pos(scroll_bar& s, int32_t position) {
  if (!s.shown) return;
  if (!scroll_bar_active(s) || position < 0)
    s.position = 0;
  else
    s.position = static_cast<int16_t>(std::min(position, scroll_range(s)));
}

int16_t get_scroll_bar_pos(const scroll_bar& s) {
  if (!s.shown) return -1;
  if (!scroll_bar_active(s)) return 0;
  return s.position;
}

bool scroll_bar_active(const scroll_bar& s) { return s.line_count > s.visible_lines; }

int32_t scroll_range(const scroll_bar& s) { return s.line_count - s.visible_lines; }
