/*
 * Holds the window globals and works out, from the client size, the window rectangles, the game
 * area and the screen centre; it also answers where the mouse is. set_window_rects must run before
 * layout_game_area and update_screen_center, because both read window_rect. A mouse source set by
 * a test takes the place of the kit window for every mouse query.
 */
#include "world/game_window.h"

#include "kit/window.h"
#include "world/coordinates.h"
#include "world/settings.h"

uint8_t loop_active = 0;
kit::window* kit_window = nullptr;
short_rect window_rect;
short_rect window_inset_rect;
short_rect game_area_rect;

namespace {

int16_t to16(int32_t v) { return static_cast<int16_t>(v); }

point (*mouse_point_source)() = nullptr;

}  // namespace

void set_window_rects(int width, int height) {
  // short_rect is stored top, left, bottom, right, so this is {0, 0, height, width}; each side
  // keeps only its low 16 bits.
  window_rect = short_rect{0, 0, to16(height), to16(width)};
  window_inset_rect = window_rect;
  inset_rect(window_inset_rect, 5, 5);
}

void layout_game_area() {
  const int16_t size = settings.words[sw_game_area_size];
  if (size == 2) {
    game_area_rect = window_rect;
    return;
  }
  // Any other setting leaves game_area_rect as it was.
  if (size != 0 && size != 1) return;
  short_rect r;
  set_rect(r, 0, 0, to16(size == 0 ? 1600 : 1280), to16(size == 0 ? 1200 : 960));
  center_rect_in(r, window_rect);
  // A window shorter than the area widens it by the overflow on each side and cuts its bottom.
  // With size 0 in a 1920 by 1000 window, centring gives top -100, bottom 1100, left 160 and right
  // 1760; the overflow of 100 makes left 60 and right 1860, and the clamps set bottom to 1000 and
  // top to 0.
  if (r.bottom > window_rect.bottom) {
    const int32_t overflow = r.bottom - window_rect.bottom;
    r.right = to16(r.right + overflow);
    r.left = to16(r.left - overflow);
    r.bottom = window_rect.bottom;
  }
  if (r.top < window_rect.top) r.top = window_rect.top;
  if (r.left < window_rect.left) r.left = window_rect.left;
  if (r.right > window_rect.right) r.right = window_rect.right;
  game_area_rect = r;
}

void update_screen_center() {
  screen_center = point{(window_rect.left + window_rect.right) / 2, (window_rect.top + window_rect.bottom) / 2};
}

point current_mouse_point() {
  // A test's source takes precedence; with no source and no window the answer is (0, 0).
  if (mouse_point_source) return mouse_point_source();
  int x = 0, y = 0;
  if (kit_window) kit_window->mouse_position(x, y);
  return point{x, y};
}

void set_mouse_point_source(point (*source)()) { mouse_point_source = source; }

bool mouse_in_window() {
  return mouse_point_source != nullptr || kit_window == nullptr || kit_window->pointer_inside();
}

bool mouse_in_rect(const short_rect& rect) {
  const point p = current_mouse_point();
  return point_in_rect(p.x, p.y, rect);
}
