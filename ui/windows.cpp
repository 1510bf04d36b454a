// Window slots (see ui/windows.h).
#include "ui/hints.h"
#include "ui/windows.h"

#include "ui/events.h"
#include "ui/program_entry.h"
#include "world/stand_ins.h"

int16_t window_slot_kind[window_slot_count];
int16_t window_slot_visible[window_slot_count];
short_rect window_slot_rect[window_slot_count];

void init_window_slots() {
  for (int16_t i = 0; i < window_slot_count; ++i) {
    window_slot_kind[i] = -1;
    window_slot_visible[i] = 0;
    set_rect(window_slot_rect[i], -1, -1, -1, -1);
  }
  // Slots 0-8: the roster header and the eight party boxes; 10-13: the map header, the
  // minimap, the button bar and the message-log panel. Slot 9 stays free.
  for (int16_t i = 0; i <= 8; ++i) window_slot_kind[i] = i;
  window_slot_kind[10] = 10;
  window_slot_kind[11] = 11;
  window_slot_kind[12] = 15;
  window_slot_kind[13] = 16;
}

void open_window(int16_t kind, int16_t width, int16_t height, int16_t dx, int16_t dy) {
  for (int16_t i = first_modal_window_slot; i < window_slot_count; ++i) {
    if (window_slot_kind[i] != -1) continue;
    window_slot_kind[i] = kind;
    window_slot_visible[i] = 1;
    const int32_t left = (rect_width(window_rect) - width) / 2 + dx;
    const int32_t top = (rect_height(window_rect) - height) / 2 + dy;
    set_rect(window_slot_rect[i], static_cast<int16_t>(left), static_cast<int16_t>(top),
             static_cast<int16_t>(left + width), static_cast<int16_t>(top + height));
    return;
  }
}

void close_windows_of_kind(int16_t kind) {
  for (int16_t i = 0; i < window_slot_count; ++i) {
    if (window_slot_kind[i] != kind) continue;
    window_slot_kind[i] = -1;
    window_slot_visible[i] = 0;
  }
  clear_hints();
}

short_rect get_window_rect(int16_t kind) {
  for (int16_t i = 0; i < window_slot_count; ++i)
    if (window_slot_kind[i] == kind) return window_slot_rect[i];
  return short_rect{};
}

bool window_kind_open(int16_t kind) {
  for (int16_t k : window_slot_kind)
    if (k == kind) return true;
  return false;
}

bool mouse_in_rect(const short_rect& rect) {
  const point p = current_mouse_point();
  return point_in_rect(p.x, p.y, rect);
}

bool mouse_in_window_rect(point corner, const short_rect& rect) {
  short_rect r = rect;
  offset_rect(r, corner.x, corner.y);
  return mouse_in_rect(r);
}
